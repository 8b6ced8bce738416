/*
 * Opens the real editor and compares it with what the running build should show: window limits,
 * child order, views, header, pages, tabs and where files go. The constant midiEffect picks the
 * expectation, so the same cases serve both programs. Tests get processor and editor together from
 * an EditorRig and look inside the editor through Access; those about opening and reopening the
 * window make the processor themselves and let it create the editor. The parameterised suites keep
 * their inputs and expected results in case tables.
 */
#include "support/ComponentLookup.h"
#include "support/EditorRig.h"
#include "support/Fixtures.h"
#include "support/VideoFixtures.h"

#include <algorithm>
#include <climits>

// The window each deliverable opens: the instrument's with both views, the MIDI effect's
// with the Video view alone (no view switch, no sample chip, no granular pages). These
// tests run in both test programs and expect what their build should show.

namespace
{

using vd::test::Access;
using vd::test::EditorRig;

// Tested with a plain if, so both branches are compiled in both programs, and code that runs in
// one build must still compile in the other.
constexpr auto midiEffect = VandrelProcessor::isMidiEffectBuild;

// Makes a 0.3 second sine at 22050 samples a second, which is 6615 samples of 16-bit PCM: a real
// audio file that the instrument can take as its sample.
juce::File tone()
{
    return vd::test::makeFixture ("editor-tone.wav", "-f lavfi -i sine=frequency=330:sample_rate=22050:duration=0.3 -c:a pcm_s16le");
}

// Written on first use, then reused. Its type is one that neither build loads, so a drop of it
// must change nothing.
juce::File textFile()
{
    const auto file = vd::test::fixturesFolder().getChildFile ("editor-notes.txt");

    if (! file.existsAsFile())
        file.replaceWithText ("not a video\n");

    return file;
}

//==============================================================================
TEST (EditorWindow, TheProcessorOpensItResizableAt1200By800)
{
    VandrelProcessor processor;
    // Created by the processor itself, as for a host. Declared after the processor, so the editor
    // is deleted first.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    auto* shell = dynamic_cast<VandrelEditor*> (editor.get());
    ASSERT_NE (shell, nullptr);
    EXPECT_EQ (shell->getBounds(), juce::Rectangle<int> (0, 0, 1200, 800));
    EXPECT_TRUE (shell->isResizable());

    auto* limits = shell->getConstrainer();
    ASSERT_NE (limits, nullptr);
    // The least height equals the opening height, so the window can grow taller than it opens but
    // not shorter, while its width may shrink by 100.
    EXPECT_EQ (limits->getMinimumWidth(), 1100);
    EXPECT_EQ (limits->getMinimumHeight(), 800);
    EXPECT_EQ (limits->getMaximumWidth(), 2000);
    EXPECT_EQ (limits->getMaximumHeight(), 1400);

    // The corner resizer is there for hosts that do not resize windows themselves.
    auto corners = 0;

    for (auto* child : shell->getChildren())
        corners += dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr ? 1 : 0;

    EXPECT_EQ (corners, 1);

    EXPECT_TRUE (Access::isTicking (*shell));
    // Integer division: 1000 / 30 gives 33 ms.
    EXPECT_EQ (Access::tickInterval (*shell), 1000 / 30);
    EXPECT_NE (dynamic_cast<vd::ui::LookAndFeel*> (&shell->getLookAndFeel()), nullptr) << "the editor's own look is installed on it";
}

TEST (EditorWindow, ChildrenInTheirOrder)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // Children are compared by pointer and in order, which in JUCE is also the painting order,
    // back to front. The instrument puts two ahead of the six shared ones and two behind them.
    std::vector<juce::Component*> expected;

    if (! midiEffect)
        expected = { &Access::viewSwitch (e), &rig.sampleChip() };

    // The list type is spelled out because pointers to different component classes give no single
    // type to deduce.
    for (auto* c : std::initializer_list<juce::Component*> { &rig.videoChip(), &rig.removeChip(), &rig.presetChip(),
                                                             &Access::canvas (e), &Access::inspector (e), &Access::scanTabs (e) })
        expected.push_back (c);

    if (! midiEffect)
    {
        expected.push_back (Access::hero (e));
        expected.push_back (&Access::granularTabs (e));
    }

    // Beside them only the tooltip window and the corner resizer.
    std::vector<juce::Component*> ours;

    for (auto* child : e.getChildren())
        if (dynamic_cast<juce::TooltipWindow*> (child) == nullptr && dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
            ours.push_back (child);

    EXPECT_EQ (ours, expected);
    // Counts the two helpers as well: 10 + 2 = 12 children in the instrument, 6 + 2 = 8 in the
    // MIDI effect.
    EXPECT_EQ (e.getNumChildComponents(), (int) expected.size() + 2);

    // The tooltip window belongs to the editor and wears its look.
    const auto tooltips = vd::test::childrenOf<juce::TooltipWindow> (e);
    ASSERT_EQ (tooltips.size(), 1u);
    EXPECT_EQ (&tooltips.front()->getLookAndFeel(), &e.getLookAndFeel());

    if (midiEffect)
    {
        // The switch, the sample chip and the granular tabs exist in this build too, but the first
        // two have no parent and the tabs are empty; the hero and the grains page are null.
        EXPECT_EQ (Access::viewSwitch (e).getParentComponent(), nullptr);
        EXPECT_EQ (rig.sampleChip().getParentComponent(), nullptr);
        EXPECT_EQ (Access::hero (e), nullptr);
        EXPECT_EQ (Access::grainsPage (e), nullptr);
        EXPECT_EQ (Access::granularTabs (e).getNumTabs(), 0);
    }
}

//==============================================================================
struct ViewCase
{
    int asked;
    int instrumentView;
};

void PrintTo (const ViewCase& c, std::ostream* os)    { *os << "setView (" << c.asked << ")"; }

class EditorViews : public testing::TestWithParam<ViewCase> {};

TEST_P (EditorViews, AreLimitedToTheViewsTheBuildHas)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto expected = midiEffect ? 0 : GetParam().instrumentView;

    // From the other view, so that every case changes something.
    e.setView (1 - expected);
    // Values out of range end at the nearest view: in the instrument 5 and INT_MAX give 1, -1 and
    // INT_MIN give 0.
    e.setView (GetParam().asked);

    // The view is held in three places that must agree: the editor, the processor, which outlives
    // it, and the switch.
    EXPECT_EQ (Access::view (e), expected);
    EXPECT_EQ (rig.processor.editorView, expected);
    EXPECT_EQ (Access::viewSwitch (e).getSelected(), expected);

    const auto videoShown = expected == 0;
    EXPECT_EQ (Access::canvas (e).isVisible(), videoShown);
    EXPECT_EQ (Access::inspector (e).isVisible(), videoShown);
    EXPECT_EQ (Access::scanTabs (e).isVisible(), videoShown);

    if (auto* hero = Access::hero (e))
    {
        EXPECT_EQ (hero->isVisible(), ! videoShown);
        EXPECT_EQ (Access::granularTabs (e).isVisible(), ! videoShown);
    }

    // The view shown is the one laid out.
    const auto upper = juce::Rectangle<int> (14, 56, 1172, 426);

    // The union is the smallest rectangle around both, so a gap between canvas and inspector does
    // not matter. With 14 pixels left free on each side, 1200 - 28 = 1172.
    if (videoShown)
        EXPECT_EQ (Access::canvas (e).getBounds().getUnion (Access::inspector (e).getBounds()), upper);
    else
        EXPECT_EQ (Access::hero (e)->getBounds(), upper);
}

INSTANTIATE_TEST_SUITE_P (Asked, EditorViews, testing::Values (
    ViewCase { 0, 0 },
    ViewCase { 1, 1 },
    ViewCase { 5, 1 },
    ViewCase { -1, 0 },
    ViewCase { INT_MIN, 0 },
    ViewCase { INT_MAX, 1 }),
    [] (const auto& testCase)
    {
        const auto v = testCase.param.asked;
        // Test names may hold no minus sign, so -1 becomes "Minus1". std::abs (INT_MIN) would
        // overflow, so that case is negated as unsigned and gives 2147483648.
        return (v < 0 ? "Minus" : "") + std::to_string (v == INT_MIN ? 0u - (unsigned) v : (unsigned) std::abs (v));
    });

TEST (EditorViewChoice, LastsAsLongAsTheProcessor)
{
    VandrelProcessor processor;
    const auto expected = midiEffect ? 0 : 1;

    {
        // The inner scope deletes the first editor, so the view read below must have been kept by
        // the processor.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        dynamic_cast<VandrelEditor&> (*editor).setView (1);
    }

    EXPECT_EQ (processor.editorView, expected);

    std::unique_ptr<juce::AudioProcessorEditor> reopened (processor.createEditorIfNeeded());
    auto& e = dynamic_cast<VandrelEditor&> (*reopened);
    EXPECT_EQ (Access::view (e), expected);
    EXPECT_EQ (Access::viewSwitch (e).getSelected(), expected);

    // A click on the granular view's video picture asks for the Video view.
    if (auto* hero = Access::hero (e))
    {
        // Calling an empty std::function throws, so the callback is checked first.
        ASSERT_TRUE (hero->onOpenVideoView != nullptr);
        hero->onOpenVideoView();
        EXPECT_EQ (Access::view (e), 0);
        EXPECT_EQ (processor.editorView, 0);
    }

    // The switch changes the view through its callback.
    if (! midiEffect)
    {
        // The hero's callback left view 0, so this is a real change; sendNotification makes the
        // switch run its callback.
        Access::viewSwitch (e).setSelected (1, juce::sendNotification);
        EXPECT_EQ (Access::view (e), 1);
    }
}

//==============================================================================
TEST (EditorHeaderOfTheBuild, NameSubtitleAndChips)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto runs = rig.text();

    const auto subtitle = juce::String (midiEffect ? "Video scanner  /  MIDI" : "Video scanner  /  Granular").toUpperCase();
    // The run is looked up by font as well as by text, so a change of size, weight or spacing in
    // the header fails here.
    const auto name = vd::ui::LookAndFeel::font (19.0f, vd::ui::Weight::regular, 0.01f);

    EXPECT_NE (vd::test::findRun (runs, name, "Vandrel"), nullptr);
    EXPECT_NE (vd::test::findRun (runs, vd::test::captionFont (8.0f), subtitle), nullptr) << subtitle;

    // Without the view switch the video chip follows the title zone at once.
    if (midiEffect)
    {
        EXPECT_EQ (rig.videoChip().getX(), 14 + 236);
        EXPECT_FALSE (Access::viewSwitch (e).isVisible());
        EXPECT_FALSE (rig.sampleChip().isVisible());

        // A sample named in a restored state changes nothing in the header.
        rig.nameSample ("loop.wav");
        e.refreshHeader();
        EXPECT_TRUE (rig.sampleChip().getTitle().isEmpty());
    }
    else
    {
        EXPECT_EQ (rig.videoChip().getX(), Access::viewSwitch (e).getRight() + 28);
        EXPECT_TRUE (rig.sampleChip().isVisible());
        EXPECT_EQ (rig.sampleChip().getTitle(), "Load sample");
    }

    EXPECT_EQ (rig.presetChip().getTitle(), "Presets");
    // At the opening width of 1200 the chip's right edge falls at 994.
    EXPECT_EQ (rig.presetChip().getRight(), 1200 - 14 - 192);

    // What the pointer is told over each chip.
    EXPECT_EQ (rig.videoChip().getTooltip(), "Load a video (or drop one on the stage)");
    EXPECT_EQ (rig.removeChip().getTooltip(), "Remove the video");
    EXPECT_EQ (rig.sampleChip().getTooltip(), "Load the granular source sample");
    EXPECT_EQ (rig.presetChip().getTooltip(), "Save the sound as a preset, or load one");
}

//==============================================================================
/** The tooltips of a page's controls in order: each is its parameter's full name. */
juce::StringArray controlNames (vd::ui::ParameterPage& page)
{
    juce::StringArray names;

    // Children that cannot carry a tooltip are skipped. A control whose tooltip was left empty
    // still adds an empty name and so breaks the comparison.
    for (auto* child : page.panel.getChildren())
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (child))
            names.add (client->getTooltip());

    return names;
}

juce::StringArray namesOf (juce::AudioProcessorValueTreeState& state, const juce::StringArray& ids)
{
    juce::StringArray names;

    // The limit of 1000 characters keeps long names whole. Each id must name a parameter of the
    // state.
    for (const auto& id : ids)
        names.add (state.getParameter (id)->getName (1000));

    return names;
}

struct PageCase
{
    const char* tab;
    // One of the Access getters; it returns null where the build has no such page.
    vd::ui::ParameterPage* (*page) (VandrelEditor&);
    juce::StringArray titles;
    juce::StringArray ids;
};

void PrintTo (const PageCase& c, std::ostream* os)    { *os << c.tab; }

class EditorPages : public testing::TestWithParam<PageCase> {};

TEST_P (EditorPages, HoldTheirSectionsAndParametersInOrder)
{
    const auto& c = GetParam();
    EditorRig rig;
    auto* page = c.page (*rig.editor);

    // The tab's title decides here which page both builds have, so a renamed tab must be changed
    // here and in the case table.
    if (midiEffect && juce::String (c.tab) != "Scan & MIDI")
    {
        EXPECT_EQ (page, nullptr) << "the MIDI effect has no granular pages";
        return;
    }

    ASSERT_NE (page, nullptr);
    EXPECT_EQ (controlNames (*page), namesOf (rig.processor.apvts, c.ids));

    // Section titles are drawn in capitals, the arrows as they stand.
    page->panel.setSize (2000, 260);
    const auto runs = vd::test::textOf (page->panel);

    // Drawn text is held as glyph numbers, which depend on the font, so each title is converted
    // with the font of the run it is compared with.
    for (const auto& title : c.titles)
        EXPECT_TRUE (std::any_of (runs.begin(), runs.end(),
                                  [&] (const auto& run) { return run.glyphs == vd::test::glyphsOf (run.font, title.toUpperCase()); }))
            << title;
}

const juce::String arrow = juce::String::fromUTF8 (" \xe2\x86\x92 ");

// The test's name keeps only the letters of the tab: "Scan & MIDI" runs as "ScanMIDI".
INSTANTIATE_TEST_SUITE_P (Tabs, EditorPages, testing::Values (
    PageCase { "Scan & MIDI", &Access::scanPage,
               { "Video", "Scan", "Pitch", "Trigger", "Velocity" },
               { "video_sync", "video_speed", "video_offset", "video_loop", "video_play",
                 "scan_width", "scan_smooth", "scan_hysteresis",
                 "midi_on", "midi_root", "midi_scale", "midi_pitch_src", "midi_low", "midi_high",
                 "midi_trigger", "midi_grid", "midi_gate", "midi_maxpoly", "midi_thru",
                 "midi_vel_src", "midi_vel_min", "midi_vel_max" } },
    PageCase { "Grains", &Access::grainsPage,
               { "Engine", "Grains", "Envelope", "Output" },
               { "gr_on", "gr_source", "gr_mode", "gr_follow", "gr_gain",
                 "gr_size", "gr_density", "gr_position", "gr_spray", "gr_pitch", "gr_pitch_rand", "gr_pan_spread", "gr_reverse",
                 "gr_attack", "gr_release", "out_gain" } },
    PageCase { "Modulation", &Access::modulationPage,
               { "Source", "Motion" + arrow + "Grains", "Colour" + arrow + "Tone & Space" },
               { "mod_bar", "mod_density", "mod_size", "mod_position", "mod_pan", "mod_pitch",
                 "mod_cutoff", "mod_reso", "mod_delay", "mod_reverb" } },
    PageCase { "Effects", &Access::effectsPage,
               { "Filter", "Delay", "Reverb" },
               { "flt_on", "flt_type", "flt_cutoff", "flt_reso", "dly_on", "dly_div", "dly_pingpong", "dly_feedback", "dly_mix",
                 "rev_on", "rev_size", "rev_damp", "rev_mix", "rev_shimmer" } }),
    [] (const auto& testCase) { return juce::String (testCase.param.tab).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString(); });

TEST (EditorTabs, EachViewsTabsInTheirCard)
{
    EditorRig rig;
    auto& e = *rig.editor;

    auto& scan = Access::scanTabs (e);
    EXPECT_EQ (scan.getTabNames(), juce::StringArray ({ "Scan & MIDI", "CC Map" }));
    EXPECT_EQ (scan.getTabbedButtonBar().getOrientation(), juce::TabbedButtonBar::TabsAtTop);
    EXPECT_EQ (scan.getTabBarDepth(), 34);
    EXPECT_EQ (scan.getTabContentComponent (0), Access::scanPage (e));
    EXPECT_EQ (scan.getTabContentComponent (1), Access::ccPage (e));
    EXPECT_EQ (scan.getTabBackgroundColour (0), juce::Colours::transparentBlack);

    if (! midiEffect)
    {
        auto& granular = Access::granularTabs (e);
        EXPECT_EQ (granular.getTabNames(), juce::StringArray ({ "Grains", "Modulation", "Effects" }));
        EXPECT_EQ (granular.getTabBarDepth(), 34);
        EXPECT_EQ (granular.getTabContentComponent (2), Access::effectsPage (e));
    }
}

//==============================================================================
// Files reach the processor by their type, and the MIDI effect takes videos only.

enum class Loaded
{
    nothing,
    video,
    sample
};

struct RouteCase
{
    const char* name;
    // A function and not a file, so that the fixture is made when its test runs, not when the
    // table is built.
    juce::File (*file)();
    // False drops the file on the canvas; true drops it on the granular view or, without one,
    // hands it to loadFile.
    bool asSource;
    Loaded instrument;
    Loaded midi;
};

void PrintTo (const RouteCase& c, std::ostream* os)    { *os << c.name; }

class EditorFileRoutes : public testing::TestWithParam<RouteCase> {};

TEST_P (EditorFileRoutes, GoWhereTheBuildTakesThem)
{
    const auto& c = GetParam();
    EditorRig rig;
    auto& e = *rig.editor;
    const auto file = c.file();

    // Static, so that the observer can use it without a capture. The cases share it, so each one
    // clears it first.
    static std::vector<juce::String> shown;
    shown.clear();
    VandrelEditor::errorObserver = [] (const juce::String& message) { shown.push_back (message); };

    // Through the real drop targets: the canvas loads a file as what it is, the granular
    // view as the granular source. The MIDI effect has no granular view: its editor is
    // asked directly.
    if (! c.asSource)
        Access::canvas (e).filesDropped ({ file.getFullPathName() }, 10, 10);
    else if (auto* hero = Access::hero (e))
        hero->filesDropped ({ file.getFullPathName() }, 10, 10);
    else
        e.loadFile (file, true);

    // The observer is static and would otherwise go on hearing the editors of later tests.
    VandrelEditor::errorObserver = nullptr;

    const auto expected = midiEffect ? c.midi : c.instrument;
    EXPECT_EQ (rig.processor.decoder.getInfo().valid, expected == Loaded::video);
    EXPECT_EQ (rig.processor.getVideoFile(), expected == Loaded::video ? file : juce::File());
    EXPECT_EQ (rig.processor.getSampleName(), expected == Loaded::sample ? file.getFileName() : juce::String());
    EXPECT_EQ (shown, std::vector<juce::String>()) << "no message";

    // What a drop leaves alone, a dialog calls unsupported.
    EXPECT_EQ (VandrelEditor::canLoad (file), expected != Loaded::nothing);

    // The header follows at once.
    EXPECT_EQ (rig.videoChip().getTitle(), expected == Loaded::video ? file.getFileNameWithoutExtension() : "Load video");

    if (! midiEffect)
    {
        EXPECT_EQ (rig.sampleChip().getTitle(), expected == Loaded::sample ? file.getFileNameWithoutExtension() : "Load sample");
    }
}

// The small video as source shows the difference: the instrument takes it as a sample and its
// decoder stays empty, while the MIDI effect, which has no granular view, opens it as a video.
INSTANTIATE_TEST_SUITE_P (Files, EditorFileRoutes, testing::ValuesIn (std::vector<RouteCase> {
    { "VideoOnTheCanvas", vd::test::smallVideo, false, Loaded::video, Loaded::video },
    { "AudioOnTheCanvas", tone, false, Loaded::sample, Loaded::nothing },
    { "TextOnTheCanvas", textFile, false, Loaded::nothing, Loaded::nothing },
    { "VideoAsSource", vd::test::smallVideo, true, Loaded::sample, Loaded::video },
    { "AudioAsSource", tone, true, Loaded::sample, Loaded::nothing },
    { "TextAsSource", textFile, true, Loaded::nothing, Loaded::nothing } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

} // namespace
