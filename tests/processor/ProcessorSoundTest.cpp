#include "core/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/Fixtures.h"
#include "support/SetParameter.h"
#include "support/Signals.h"
#include "support/TestPlayHead.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

namespace
{

using vd::test::peak;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

/** A stereo sine of 2 s at 220 Hz, as a WAV file. */
juce::File sineSample()
{
    return vd::test::makeFixture ("sine-220-stereo.wav",
                                  "-f lavfi -i sine=frequency=220:sample_rate=48000:duration=2 -ac 2 -c:a pcm_s16le");
}

class ProcessorSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (VandrelProcessor::isMidiEffectBuild)
            GTEST_SKIP() << "the MIDI effect makes no sound";

        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
        processor.granular.setRandomSeed (1234);
    }

    void set (const juce::String& id, float value)                { vd::test::setParameter (processor.apvts, id, value); }

    void loadSine()
    {
        juce::String error;
        ASSERT_TRUE (processor.loadSample (sineSample(), error)) << error;
    }

    /** Runs blocks without pacing; returns the loudest output sample seen. */
    float run (int blocks, std::function<void (int)> beforeBlock = {})
    {
        auto loudest = 0.0f;

        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            host.clear();
            playHead.setPlaying (elapsedBlocks * kBlock / kRate, 120.0, kRate);

            if (beforeBlock)
                beforeBlock (b);

            {
                vd::test::AllocationCounter counter;
                processor.processBlock (buffer, host);
                allocations += counter.allocations();
                frees += counter.deallocations();
                locks += counter.locks();
            }

            ++elapsedBlocks;

            for (const auto metadata : host)
                outputNoteOns += metadata.getMessage().isNoteOn() ? 1 : 0;

            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                EXPECT_TRUE (vd::test::allFinite (buffer.getReadPointer (c), kBlock));
                loudest = std::max (loudest, peak (buffer.getReadPointer (c), kBlock));
            }
        }

        return loudest;
    }

    /** Runs blocks paced in real time, so the analyser and decoder threads keep up. */
    float runInRealTime (double seconds, std::function<void (int)> beforeBlock = {})
    {
        const auto blocks = (int) (seconds * kRate / kBlock);
        auto loudest = 0.0f;

        vd::test::runInRealTime (kBlock * 1000.0 / kRate, [&] (int64_t index)
        {
            std::function<void (int)> step;

            if (beforeBlock)
                step = [&beforeBlock, index] (int) { beforeBlock ((int) index); };

            loudest = std::max (loudest, run (1, step));
            return index + 1 >= blocks;
        }, 60000);

        return loudest;
    }

    vd::test::TestPlayHead playHead;
    VandrelProcessor processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer host;
    int elapsedBlocks = 0;
    size_t allocations = 0, frees = 0, locks = 0;   // on the audio thread, over every block run
    int outputNoteOns = 0;                          // on the MIDI output, over every block run
};

/** The left output of a processor of its own, seeded like the fixture's and playing the
    sine sample, set up by `configure`, over `blocks` blocks without a play head. */
std::vector<float> renderOnItsOwn (const std::function<void (VandrelProcessor&)>& configure, int blocks)
{
    VandrelProcessor processor;
    processor.setRateAndBufferSizeDetails (kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);
    processor.granular.setRandomSeed (1234);

    juce::String error;
    EXPECT_TRUE (processor.loadSample (sineSample(), error)) << error;
    configure (processor);

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    std::vector<float> left;

    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
    }

    return left;
}

//==============================================================================
TEST_F (ProcessorSound, HostNotesPlayTheSample)
{
    loadSine();
    set ("gr_mode", 1.0f);    // notes only: no drone

    EXPECT_EQ (run (20), 0.0f) << "no note, no drone: silence";

    const auto loudest = run (60, [this] (int b) { if (b == 0) host.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10); });
    EXPECT_GT (loudest, 0.01f);
    EXPECT_LT (loudest, 1.0f) << "below 0 dBFS with the default settings";
}

TEST_F (ProcessorSound, WithoutNotesTheDronePlays)
{
    loadSine();
    const auto loudest = run (100);
    EXPECT_GT (loudest, 0.01f);
    EXPECT_LT (loudest, 1.0f);
}

TEST_F (ProcessorSound, GranularOffFallsSilentAfterTheRelease)
{
    loadSine();
    set ("dly_on", 0.0f);
    set ("rev_on", 0.0f);
    ASSERT_GT (run (50), 0.01f);

    set ("gr_on", 0.0f);
    run ((int) (0.7 * kRate / kBlock) + 2);   // release of 600 ms, then the last grains end
    EXPECT_LT (run (10), 1.0e-6f);
}

TEST_F (ProcessorSound, ThruOffStillPlaysTheEngine)
{
    loadSine();
    set ("gr_mode", 1.0f);
    set ("midi_thru", 0.0f);

    const auto loudest = run (60, [this] (int b) { if (b == 0) host.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 0); });
    EXPECT_GT (loudest, 0.01f);
}

TEST_F (ProcessorSound, GrainMidiHoldsTheHostsEventsFirst)
{
    run (1, [this] (int)
    {
        host.addEvent (juce::MidiMessage::noteOn (2, 50, 0.5f), 40);
        host.addEvent (juce::MidiMessage::noteOff (2, 50), 600);   // past the block: not for the grains
    });

    ASSERT_EQ (processor.grainMidi.getNumEvents(), 1);
    EXPECT_EQ ((*processor.grainMidi.begin()).samplePosition, 40);
}

TEST_F (ProcessorSound, EffectsRunInEveryBlock)
{
    // A plain delay of 4000 samples ("1/16T" at 120 bpm) at full mix: in every block the
    // output is the grains plus the grains of 4000 samples before. A twin processor with
    // the delay off gives the grains alone.
    const auto setUp = [] (bool delayOn)
    {
        return [delayOn] (VandrelProcessor& p)
        {
            for (const auto& [id, value] : { std::pair { "flt_on", 0.0f }, { "rev_on", 0.0f }, { "dly_div", 8.0f },
                                             { "dly_feedback", 0.0f }, { "dly_mix", 1.0f }, { "dly_pingpong", 0.0f } })
                vd::test::setParameter (p.apvts, id, value);

            vd::test::setParameter (p.apvts, "dly_on", delayOn ? 1.0f : 0.0f);
        };
    };

    constexpr int delay = 4000;
    const auto grains = renderOnItsOwn (setUp (false), 40);
    const auto echoed = renderOnItsOwn (setUp (true), 40);
    ASSERT_GT (peak (grains.data(), (int) grains.size()), 0.01f);

    for (size_t i = 0; i < grains.size(); ++i)
    {
        const auto echo = i >= (size_t) delay ? grains[i - (size_t) delay] : 0.0f;
        ASSERT_NEAR (echoed[i] - grains[i], echo, 1.0e-5f) << "block " << i / kBlock << ", sample " << i % kBlock;
    }
}

TEST_F (ProcessorSound, FilterSwitchAndTypeReachTheChain)
{
    // Grains of a 220 Hz sine, their level against the same grains unfiltered.
    struct Case { const char* name; float on, type, cutoff; float lowest, highest; };

    const Case cases[] {
        { "low-pass at 20 Hz",          1.0f, 0.0f, 20.0f,    0.0f, 0.05f },
        { "high-pass at 20 Hz",         1.0f, 1.0f, 20.0f,    0.9f, 1.1f },
        { "high-pass at 20 kHz",        1.0f, 1.0f, 20000.0f, 0.0f, 0.05f },
        { "band-pass at 220 Hz",        1.0f, 2.0f, 220.0f,   0.5f, 1.0f },
        { "band-pass at 5 kHz",         1.0f, 2.0f, 5000.0f,  0.0f, 0.1f },
        { "off, low-pass at 20 Hz",     0.0f, 0.0f, 20.0f,    1.0f, 1.0f },
    };

    const auto levelWith = [] (float on, float type, float cutoff)
    {
        const auto left = renderOnItsOwn ([=] (VandrelProcessor& p)
        {
            for (const auto& [id, value] : { std::pair { "dly_on", 0.0f }, { "rev_on", 0.0f }, { "flt_on", on },
                                             { "flt_type", type }, { "flt_cutoff", cutoff } })
                vd::test::setParameter (p.apvts, id, value);
        }, 60);

        // After the cutoff's glide from where the chain was prepared.
        return vd::test::rms (left.data() + 10 * kBlock, (int) left.size() - 10 * kBlock);
    };

    const auto unfiltered = levelWith (0.0f, 0.0f, 6000.0f);
    ASSERT_GT (unfiltered, 0.01);

    for (const auto& c : cases)
    {
        const auto ratio = levelWith (c.on, c.type, c.cutoff) / unfiltered;
        EXPECT_GE (ratio, c.lowest) << c.name;
        EXPECT_LE (ratio, c.highest) << c.name;
    }
}

TEST_F (ProcessorSound, OutputGainScalesTheWholeBlock)
{
    // Two processors with the same grains, one at 0 dB and one at the lowest gain.
    VandrelProcessor quiet;
    quiet.setRateAndBufferSizeDetails (kRate, kBlock);
    quiet.prepareToPlay (kRate, kBlock);
    quiet.granular.setRandomSeed (1234);
    juce::String error;
    ASSERT_TRUE (quiet.loadSample (sineSample(), error));
    auto* gain = quiet.apvts.getParameter ("out_gain");
    gain->setValueNotifyingHost (gain->convertTo0to1 (-48.0f));
    loadSine();

    juce::AudioBuffer<float> quietBuffer (2, kBlock);
    juce::MidiBuffer quietMidi;
    auto compared = 0;

    for (int b = 0; b < 40; ++b)
    {
        buffer.clear();
        quietBuffer.clear();
        processor.processBlock (buffer, host);
        quiet.processBlock (quietBuffer, quietMidi);

        for (int i = 0; i < kBlock; ++i)
        {
            if (std::abs (buffer.getSample (0, i)) > 1.0e-3f)
            {
                EXPECT_NEAR (quietBuffer.getSample (0, i) / buffer.getSample (0, i), std::pow (10.0f, -2.4f), 1.0e-5f);
                ++compared;
            }
        }
    }

    EXPECT_GT (compared, 1000);
}

TEST_F (ProcessorSound, SideChainInputBecomesGrainsAfterATenthOfASecond)
{
    set ("gr_source", 1.0f);    // live input
    set ("gr_size", 40.0f);
    set ("dly_on", 0.0f);
    set ("rev_on", 0.0f);
    const auto tone = vd::test::sine (330.0, kRate, kBlock * 40, 0.5f);
    auto sample = 0;
    const auto feed = [&] (int)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, tone.data() + sample, kBlock);

        sample += kBlock;
    };

    EXPECT_EQ (run (9, feed), 0.0f) << "less than 0.1 s recorded";
    EXPECT_GT (run (30, feed), 0.01f);
    EXPECT_GT (processor.granular.getLiveFilled(), (int) (0.1 * kRate));
}

TEST_F (ProcessorSound, WithoutInputChannelsTheLiveRingKeepsWhatItHad)
{
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (kRate, kBlock);
    ASSERT_EQ (processor.getTotalNumInputChannels(), 0);

    run (10, [this] (int) { buffer.applyGain (0.0f); buffer.setSample (0, 3, 0.9f); });
    EXPECT_EQ (processor.granular.getLiveFilled(), 0);
}

TEST_F (ProcessorSound, DisplayValuesFollowTheBlock)
{
    set ("gr_position", 0.8f);
    set ("gr_spray", 0.4f);
    set ("gr_size", 250.0f);
    set ("mod_position", 0.0f);
    set ("mod_size", 0.0f);
    loadSine();
    run (20);

    EXPECT_FLOAT_EQ (processor.displayPosition.load(), 0.8f);
    EXPECT_FLOAT_EQ (processor.displaySpray.load(), 0.4f);
    EXPECT_NEAR (processor.displaySizeMs.load(), 250.0f, 0.01f);
    EXPECT_GT (processor.activeGrainCount.load(), 0);

    const auto view = processor.grainView.take();
    EXPECT_TRUE (view.fresh);
    EXPECT_GT (view.value.count, 0);
    EXPECT_LE (view.value.count, vd::GranularEngine::kGrainViewSize);
}

//==============================================================================
// The whole instrument, as a host runs it: a sample, a video scanned by the analyser
// and decoder threads, and blocks paced in real time.
class ProcessorSoundVideoNotes : public ProcessorSound, public ::testing::WithParamInterface<bool> {};

TEST_P (ProcessorSoundVideoNotes, PlayTheSampleOnlyWhenFollowed)
{
    const auto follow = GetParam();
    loadSine();
    set ("gr_mode", 1.0f);    // notes only, so any sound comes from a note
    set ("gr_follow", follow ? 1.0f : 0.0f);
    juce::String error;
    ASSERT_TRUE (processor.loadVideo (vd::test::smallVideo(), error)) << error;

    const auto loudest = runInRealTime (2.0);
    EXPECT_GT (outputNoteOns, 0) << "the scan bar played notes on the MIDI output";

    if (follow)
    {
        EXPECT_GT (loudest, 0.01f) << "the scan bar's notes played grains";
        EXPECT_LT (loudest, 1.0f);
    }
    else
    {
        EXPECT_EQ (loudest, 0.0f) << "the scan bar's notes reached the grains";
    }
}

INSTANTIATE_TEST_SUITE_P (PlayVideoNotes, ProcessorSoundVideoNotes, ::testing::Bool(),
                          [] (const auto& row) { return row.param ? "On" : "Off"; });

// Switched off while the video holds notes, "Play Video Notes" lets go of them at once:
// their note-offs would never reach the grains again. A note the host holds plays on.
TEST_F (ProcessorSound, PlayVideoNotesOffLetsGoOfTheVideosHeldNotes)
{
    constexpr int hostNote = 20;    // below the video's lowest note
    loadSine();
    set ("gr_mode", 1.0f);          // notes only
    juce::String error;
    ASSERT_TRUE (processor.loadVideo (vd::test::smallVideo(), error)) << error;

    const auto heldNotes = [this]
    {
        std::vector<int> held;

        for (int i = 0; i < vd::GranularEngine::kNumNoteClouds; ++i)
            if (const auto& cloud = processor.granular.getNoteCloud (i); cloud.active && ! cloud.releasing)
                held.push_back (cloud.note);

        return held;
    };

    // Blocks in real time until a note of the video is held beside the host's.
    const auto videoHoldsANote = vd::test::runInRealTime (kBlock * 1000.0 / kRate, [&] (int64_t index)
    {
        run (1, [&] (int) { if (index == 0) host.addEvent (juce::MidiMessage::noteOn (16, hostNote, 0.8f), 0); });
        const auto held = heldNotes();
        return held.size() >= 2 && std::find (held.begin(), held.end(), hostNote) != held.end();
    }, 20000);
    ASSERT_TRUE (videoHoldsANote) << "the video never held a note";

    set ("gr_follow", 0.0f);
    const auto notesBefore = outputNoteOns;
    runInRealTime (0.5);

    EXPECT_EQ (heldNotes(), std::vector<int> { hostNote });
    EXPECT_GT (outputNoteOns, notesBefore) << "the video still plays notes on the MIDI output";
}

TEST_F (ProcessorSound, AtOnePositionTheHostsEventsReachTheGrainsBeforeTheVideos)
{
    // The video's controller messages all come at the start of a block; so does a host
    // note on a channel the video never uses.
    constexpr int hostChannel = 16;
    loadSine();
    juce::String error;
    ASSERT_TRUE (processor.loadVideo (vd::test::smallVideo(), error)) << error;

    auto sharedPositions = 0;

    const auto done = vd::test::runInRealTime (kBlock * 1000.0 / kRate, [&] (int64_t)
    {
        run (1, [this] (int) { host.addEvent (juce::MidiMessage::noteOn (hostChannel, 50, 0.5f), 0); });

        std::vector<int> channelsAtZero;

        for (const auto metadata : processor.grainMidi)
            if (metadata.samplePosition == 0)
                channelsAtZero.push_back (metadata.getMessage().getChannel());

        EXPECT_FALSE (channelsAtZero.empty());

        if (channelsAtZero.size() > 1)
        {
            ++sharedPositions;
            EXPECT_EQ (channelsAtZero.front(), hostChannel);
            EXPECT_EQ (std::count (channelsAtZero.begin(), channelsAtZero.end(), hostChannel), 1);
        }

        return sharedPositions >= 3;
    }, 20000);

    EXPECT_TRUE (done) << "the video sent nothing at the start of a block";
}

} // namespace

namespace
{

//==============================================================================
// Every feature on at once, with the analyser and decoder threads running: the audio
// thread never allocates, frees or locks (counted in plain builds), and ThreadSanitizer
// watches the hand-overs between the threads (this suite runs there too).
class ProcessorSoundThreads : public ProcessorSound {};

TEST_F (ProcessorSoundThreads, EveryFeatureOnStaysRealTimeSafe)
{
    loadSine();
    juce::String error;
    ASSERT_TRUE (processor.loadVideo (vd::test::smallVideo(), error)) << error;

    for (int bar = 0; bar < vd::kNumBars; ++bar)
    {
        set (vd::pid::barId (bar, "on"), 1.0f);
        set (vd::pid::barId (bar, "segments"), 64.0f);
    }

    for (int slot = 0; slot < vd::kNumCcSlots; ++slot)
        set (vd::pid::ccId (slot, "on"), 1.0f);

    set ("scan_width", 15.0f);
    set ("midi_trigger", 1.0f);
    set ("midi_maxpoly", 32.0f);
    set ("gr_density", 200.0f);
    set ("gr_size", 1000.0f);
    set ("rev_shimmer", 1.0f);
    set ("gr_pitch_rand", 12.0f);
    set ("gr_reverse", 0.5f);

    const auto tone = vd::test::sine (330.0, kRate, kBlock, 0.3f);

    const auto loudest = runInRealTime (2.0, [&] (int b)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, tone.data(), kBlock);

        if (b % 20 == 0)
            host.addEvent (juce::MidiMessage::noteOn (1, 48 + b % 24, 0.9f), b % kBlock);

        if (b == 100)
            set ("gr_source", 1.0f);    // live input from here on
    });

    EXPECT_GT (loudest, 0.0f);
    EXPECT_LT (loudest, 100.0f);

    if (vd::test::AllocationCounter::isAvailable())
    {
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (frees, 0u);
        EXPECT_EQ (locks, 0u);
    }
}

} // namespace
