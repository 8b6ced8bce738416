/*
 * Loads the built VST3 and LV2 bundles through JUCE's hosting classes and checks them from the
 * host's side: description, parameters, MIDI, state and editor. For each test the fixture scans
 * one bundle, keeps its description and creates an instance from it, which the test body then
 * drives or inspects. The state test creates a second instance from the same format and
 * description and compares the two saved states. The parameter checks first drop what the wrappers
 * add. Both suites take their formats from one table.
 */
#include "support/Waiting.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

namespace
{

struct Format
{
    // Ends the test's name and also picks the branch in Publishes142Parameters, where a name other
    // than "VST3" is checked by the LV2 rules.
    const char* name;
    // A factory, so that the format object is made in SetUp, for one test at a time, and not while
    // the static table is being filled.
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> make;
    const char* path;
};

const Format formats[] = {
    { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, VANDREL_MIDI_VST3 },
    { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, VANDREL_MIDI_LV2 },
};

class HostedMidiEffect : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        format = GetParam().make();
        const juce::File bundle (GetParam().path);
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, with
        // instance null.
        ASSERT_TRUE (bundle.exists()) << bundle.getFullPathName();

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, bundle.getFullPathName());
        ASSERT_EQ (found.size(), 1);
        // A copy, because found deletes its descriptions when SetUp returns, and the state test
        // needs this one again for its second instance.
        description = *found[0];

        juce::String error;
        instance = format->createInstanceFromDescription (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    // Declared before instance and so destroyed after it: the format outlives the plug-in it
    // created.
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_P (HostedMidiEffect, DescribesAMidiEffect)
{
    EXPECT_EQ (description.name, "Vandrel MIDI");
    EXPECT_EQ (instance->getName(), "Vandrel MIDI");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());
    EXPECT_EQ (instance->getBusCount (true), 0);
    EXPECT_EQ (instance->getBusCount (false), 0);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 0);
}

// Beside our 142 parameters each wrapper adds its own: a bypass switch in both, and in
// VST3 the non-automatable controllers through which hosts send MIDI CCs.
bool isWrapperParameter (juce::AudioProcessorParameter& p)
{
    return p.getName (100) == "Bypass" || (p.getName (100).startsWith ("MIDI CC ") && ! p.isAutomatable());
}

TEST_P (HostedMidiEffect, Publishes142Parameters)
{
    juce::Array<juce::AudioProcessorParameter*> ours;

    for (auto* p : instance->getParameters())
        if (! isWrapperParameter (*p))
            ours.add (p);

    // Fatal, because the VST3 branch below indexes ours up to 141.
    ASSERT_EQ (ours.size(), 142);

    for (auto* p : ours)
        EXPECT_TRUE (p->isAutomatable()) << p->getName (100);

    const auto idOf = [] (juce::AudioProcessorParameter* p)
    {
        return dynamic_cast<juce::HostedAudioProcessorParameter*> (p)->getParameterID();
    };

    if (juce::String (GetParam().name) == "VST3")
    {
        // VST3 keeps the host order of the layout; ids are numbers derived from ours.
        const std::pair<int, const char*> names[] = {
            { 0, "Video Sync" }, { 8, "Bar 1 On" }, { 55, "Bar 4 Octave" }, { 56, "MIDI Out" },
            { 70, "CC 1 On" }, { 101, "CC 8 Number" }, { 102, "Granular On" }, { 141, "Output" },
        };

        for (const auto& [index, name] : names)
            EXPECT_EQ (ours[index]->getName (100), name) << index;

        // In a linear range 0 dB lies 48 dB above the bottom of a span of 60 dB, and 48 / 60 =
        // 0.8.
        EXPECT_NEAR (ours[141]->getDefaultValue(), 0.8f, 1.0e-6f);   // 0 dB of -48..12
    }
    else
    {
        // LV2 names every parameter by a URI that ends in our id.
        juce::StringArray ids;

        for (auto* p : ours)
            ids.add (idOf (p).fromLastOccurrenceOf (":", false, false));

        // Granular, modulation and reverb ids are expected too: the MIDI effect publishes these
        // parameters although its editor has no pages for them.
        for (const auto* id : { "video_sync", "bar1_on", "bar4_octave", "midi_thru", "cc1_on", "cc8_num",
                                "gr_gain", "mod_pitch", "rev_shimmer", "out_gain" })
            EXPECT_TRUE (ids.contains (id)) << id;

        for (auto* p : ours)
            EXPECT_TRUE (idOf (p).contains ("urn:vandrel:vandrel-midi:")) << idOf (p);
    }
}

TEST_P (HostedMidiEffect, RunsBlocksAndPassesMidiThrough)
{
    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (0, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    bool sawNote = false;

    for (int block = 0; block < 8; ++block)
    {
        // The plug-in writes its output into the same buffer, so what one block left must go
        // before the next, or it would come back as input.
        midi.clear();

        // Two empty blocks run first, and sample 100 lies inside the block's 512. The note counts
        // in whichever block it comes out, whatever its velocity or position.
        if (block == 2)
            midi.addEvent (juce::MidiMessage::noteOn (5, 62, (juce::uint8) 99), 100);

        instance->processBlock (buffer, midi);

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            if (message.isNoteOn() && message.getChannel() == 5 && message.getNoteNumber() == 62)
                sawNote = true;
        }
    }

    EXPECT_TRUE (sawNote) << "MIDI Thru is on by default";
}

// Some formats (LV2) pass parameter changes to the plug-in only while blocks run.
void runBlocks (juce::AudioPluginInstance& plugin, int count)
{
    plugin.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (0, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < count; ++block)
        plugin.processBlock (buffer, midi);
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

TEST_P (HostedMidiEffect, StateRestoresIntoAFreshInstance)
{
    runBlocks (*instance, 1);
    const auto defaults = stateOf (*instance);

    for (auto* p : instance->getParameters())
    {
        if (isWrapperParameter (*p))
            continue;

        p->beginChangeGesture();
        p->setValueNotifyingHost (0.375f);
        p->endChangeGesture();
    }

    runBlocks (*instance, 2);
    const auto saved = stateOf (*instance);
    ASSERT_GT (saved.getSize(), 0u);
    // Without this check a plug-in that saved no parameter change would pass: both instances would
    // write their defaults and compare equal.
    EXPECT_NE (saved, defaults);

    juce::String error;
    auto fresh = format->createInstanceFromDescription (description, 48000.0, 512, error);
    ASSERT_NE (fresh, nullptr) << error;
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());
    runBlocks (*fresh, 2);

    // Saved again, the restored instance gives back exactly what it was given.
    EXPECT_EQ (stateOf (*fresh), saved);

    // Continuous parameters hold the value exactly; stepped ones snap to their steps.
    auto checked = 0;

    for (auto* p : fresh->getParameters())
    {
        if (juce::StringArray { "Video Speed", "Bar 1 X", "Bar 3 Rate", "Grain Size", "Cutoff", "Shimmer" }.contains (p->getName (100)))
        {
            EXPECT_NEAR (p->getValue(), 0.375f, 1.0e-4f) << p->getName (100);
            ++checked;
        }
    }

    // A renamed parameter would drop out of the list above unnoticed; the count turns that into a
    // failure.
    EXPECT_EQ (checked, 6);

    // TearDown releases only the fixture's own instance.
    fresh->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedMidiEffect, ::testing::ValuesIn (formats),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// The plug-in's own window, opened by the host on the display (suites named "OnScreen"
// take turns with the other windows of the tests).
using HostedMidiEffectOnScreen = HostedMidiEffect;

TEST_P (HostedMidiEffectOnScreen, OpensItsEditorAtItsOwnSize)
{
    ASSERT_TRUE (instance->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // The host's window around the plug-in's view, as a DAW shows it.
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);

    // The result is kept and not asserted, so that after a timeout the message below still shows
    // the size that was reached.
    const auto settled = vd::test::waitUntil ([&] { return editor->getWidth() == 1200 && editor->getHeight() == 800; });

    EXPECT_TRUE (settled) << editor->getWidth() << " x " << editor->getHeight();
    EXPECT_EQ (instance->getActiveEditor(), editor.get());

    editor->removeFromDesktop();
    editor.reset();
    vd::test::pumpMessagesFor (50);
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
}

// GoogleTest registers suites by the name written in TEST_P, so the alias needs an instantiation
// of its own although the fixture class is the same.
INSTANTIATE_TEST_SUITE_P (Formats, HostedMidiEffectOnScreen, ::testing::ValuesIn (formats),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
