/*
 * Sets slot parameters or hands over scan snapshots, then reads the panel back in three ways: the
 * bounds and state of its child widgets, the glyph runs it paints, and the pixels of a rendered
 * image. Most tests share a fixture that holds a parameter host, a look and feel and one page of
 * 1200 x 292; the real-video test builds a full processor instead. Widgets are found by their
 * child index and meter numbers by font height and position, so the helpers at the top depend on
 * the panel's child order and on its 11 px meter text. Meters change through setMeter or update,
 * and expected values come from fixed numbers or from a MIDI generator given the same snapshot.
 */
#include "core/PluginProcessor.h"
#include "editor/CcMapPanel.h"
#include "editor/LookAndFeel.h"
#include "support/EditorImages.h"
#include "support/MidiEvents.h"
#include "support/ParameterHost.h"
#include "support/SetParameter.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <map>

// The controller map on the real parameter tree: where its widgets and meters lie and
// how a narrow page squeezes them, the widgets bound to their own slots, the meters
// as drawn, and meters that show what the real MIDI generator sends from the same
// snapshot of a real video.

namespace
{

using vd::test::textOf;
using vd::test::captionFont;
namespace colours = vd::ui::colours;
using vd::test::coloursNear;
using vd::ui::CcMapPanel;
using vd::ui::LookAndFeel;
using Rect = juce::Rectangle<int>;

// The height has to stay equal to the 11.0f that meterOf filters on. If the two part, the glyph
// comparisons fail although the page is right.
juce::Font meterFont()
{
    return LookAndFeel::font (11.0f);
}

/** One slot's widgets, in the order the page holds them. */
struct SlotWidgets
{
    // The page owns the widgets. A pointer is null when the child at that index is missing or of
    // another type.
    juce::ToggleButton* toggle;
    juce::ComboBox* bar;
    juce::ComboBox* feature;
    juce::Slider* number;
};

// Slots count from 0 here, and each takes four consecutive children: slot 5 uses children 20 to
// 23. A child added to the page before these, or between them, shifts the widgets that follow.
SlotWidgets widgetsOf (CcMapPanel& page, int slot)
{
    // getChildComponent gives null for an index out of range, and dynamic_cast passes null on, so
    // a changed order shows up as a null pointer and not as a wrong cast.
    const auto child = [&] (int k) { return page.getChildComponent (slot * 4 + k); };
    return { dynamic_cast<juce::ToggleButton*> (child (0)), dynamic_cast<juce::ComboBox*> (child (1)),
             dynamic_cast<juce::ComboBox*> (child (2)), dynamic_cast<juce::Slider*> (child (3)) };
}

/** What a meter shows: its number and the number's colour, as painted. */
struct MeterReading
{
    // Glyph indices of the font, not characters. They can be compared only with glyphs made from
    // the same font, as numberGlyphs does.
    std::vector<uint16_t> glyphs;
    juce::Colour colour;
    float left = 0.0f;       // where the number starts
};

// Paints the page and returns the first run that has the meter's font height and starts inside the
// slot's meter. With no such run the result has no glyphs, which differs from the glyphs of 0, so
// a missing number can't pass for an empty meter.
MeterReading meterOf (CcMapPanel& page, int slot)
{
    const auto meter = page.getMeterBounds (slot).toFloat();

    for (const auto& run : textOf (page))
    {
        const auto start = run.positions.front();

        // The height keeps out the 9 px headings. A run's position lies on its baseline, so the
        // point is moved up by 1 px to test a spot within the text's row.
        if (std::abs (run.font.getHeight() - 11.0f) < 0.01f && meter.contains (start.x, start.y - 1.0f))
            return { run.glyphs, run.colour, start.x };
    }

    return {};
}

// Shapes the number on its own, so a comparison also fails on extra characters such as a prefix or
// a decimal.
std::vector<uint16_t> numberGlyphs (int value)
{
    return vd::test::glyphsOf (meterFont(), juce::String (value));
}

// The order of the members matters: page is built on host.state and uses lookAndFeel, so it is
// declared last and destroyed first.
class CcMapPanelTest : public testing::Test
{
protected:
    CcMapPanelTest()
    {
        page.setLookAndFeel (&lookAndFeel);
        // The fixed meter positions in the tests below, such as x = 1006 for slot 6, hold for this
        // width. A test that needs another size sets it itself.
        page.setSize (1200, 292);
    }

    ~CcMapPanelTest() override
    {
        // A component doesn't own its look and feel, so the link is cut while both still exist.
        page.setLookAndFeel (nullptr);
    }

    vd::test::ParameterHost host;
    LookAndFeel lookAndFeel;
    CcMapPanel page { host.state };
};

//==============================================================================
// Layout

struct LayoutCase
{
    int width, height;
    // The left column starts at x = 4, so a piece in the right column lies secondColumn - 4
    // further right than its twin.
    int secondColumn;                    // x of the right column
    std::array<int, 5> xs, widths;       // toggle, bar, feature, number and meter in the left column
    // Two rows are enough to give the pitch; the test extends it to rows three and four.
    int firstRow, secondRow;             // y of slots 1 and 2 (and 5 and 6)
};

// GoogleTest picks this up by argument type and prints it when a case fails, in place of the
// struct's raw bytes.
void PrintTo (const LayoutCase& c, std::ostream* os)  { *os << c.width << " x " << c.height; }

class CcMapPanelLayout : public CcMapPanelTest, public testing::WithParamInterface<LayoutCase> {};

// Slots run down the left column and then down the right one: slot index 5 is column 1, row 1. The
// left column's numbers serve for both, moved by the shift.
TEST_P (CcMapPanelLayout, PlacesEveryRowInTwoColumns)
{
    const auto& c = GetParam();
    page.setSize (c.width, c.height);

    for (int slot = 0; slot < 8; ++slot)
    {
        const auto column = slot / 4;
        const auto row = slot % 4;
        // At 150 px high the pitch is 68 - 40 = 28, which puts the rows at 40, 68, 96 and 124. The
        // last one ends at 148, still on the page.
        const auto pitch = c.secondRow - c.firstRow;
        const auto y = c.firstRow + row * pitch;
        // At a width of 1200 this is 624 - 4 = 620, so the meter at 386 has its twin at 1006.
        const auto shift = column * (c.secondColumn - 4);
        const auto w = widgetsOf (page, slot);
        const std::array<Rect, 5> actual { w.toggle->getBounds(), w.bar->getBounds(), w.feature->getBounds(),
                                           w.number->getBounds(), page.getMeterBounds (slot) };

        for (size_t k = 0; k < actual.size(); ++k)
            EXPECT_EQ (actual[k], Rect (c.xs[k] + shift, y, c.widths[k], 24)) << "slot " << slot + 1 << ", piece " << k;
    }
}

// The expected widths follow from margins of 4 and the gap of 48. For 1200 a column is (1200 - 8 -
// 48) / 2 = 572 wide and ends at 576, which leaves 576 - 386 = 190 for the meter. For 756 it is
// 350 wide and ends at 354: no meter, and 354 - 306 = 48 for the number. For 40 the sum is
// negative and counts as 0, so the second column starts at 4 + 0 + 48 = 52. The generated names,
// such as 1200x292, hold just letters and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P (Sizes, CcMapPanelLayout, testing::Values (
    // Columns 572 wide 48 apart, a 24 px header band and rows 40 apart.
    LayoutCase { 1200, 292, 624, { 4, 82, 186, 306, 386 }, { 70, 96, 112, 64, 190 }, 46, 86 },
    // Taller: rows stay 40 apart. Shorter: they close up, the controls still 24 high.
    LayoutCase { 1200, 500, 624, { 4, 82, 186, 306, 386 }, { 70, 96, 112, 64, 190 }, 46, 86 },
    LayoutCase { 1200, 150, 624, { 4, 82, 186, 306, 386 }, { 70, 96, 112, 64, 190 }, 40, 68 },
    // Narrower: the meter gives way first...
    LayoutCase { 856, 292, 452, { 4, 82, 186, 306, 386 }, { 70, 96, 112, 64, 18 }, 46, 86 },
    LayoutCase { 820, 292, 434, { 4, 82, 186, 306, 386 }, { 70, 96, 112, 64, 0 }, 46, 86 },
    // ...then the number...
    LayoutCase { 756, 292, 402, { 4, 82, 186, 306, 354 }, { 70, 96, 112, 48, 0 }, 46, 86 },
    LayoutCase { 656, 292, 352, { 4, 82, 186, 304, 304 }, { 70, 96, 112, 0, 0 }, 46, 86 },
    // ...then the feature box.
    LayoutCase { 556, 292, 302, { 4, 82, 186, 254, 254 }, { 70, 96, 68, 0, 0 }, 46, 86 },
    // Narrower than the gap between the columns: nothing has any width.
    LayoutCase { 40, 292, 52, { 4, 4, 4, 4, 4 }, { 0, 0, 0, 0, 0 }, 46, 86 }),
    [] (const auto& testCase) { return std::to_string (testCase.param.width) + "x" + std::to_string (testCase.param.height); });

TEST_F (CcMapPanelTest, HeadingsStandOverTheirColumns)
{
    const auto runs = textOf (page);
    const char* const headings[] { "SLOT", "BAR", "FEATURE", "CONTROLLER", "VALUE" };
    const int xs[] { 4, 82, 186, 306, 386 };
    std::vector<float> found;

    for (const auto& run : runs)
        if (std::abs (run.font.getHeight() - 9.0f) < 0.01f)
            found.push_back (run.positions.front().x);

    // Five headings in each of two columns. Stopping here also keeps the indexing below within
    // runs, which has at least as many entries as found.
    ASSERT_EQ (found.size(), 10u);

    for (int column = 0; column < 2; ++column)
    {
        for (int i = 0; i < 5; ++i)
        {
            // This indexes the runs of the whole page, not the filtered ones, so the headings must
            // be painted before any other text, left column first.
            const auto& run = runs[(size_t) (column * 5 + i)];
            EXPECT_EQ (run.glyphs, vd::test::glyphsOf (captionFont (9.0f), headings[i])) << headings[i];
            EXPECT_EQ (run.colour, colours::textSecondary.withMultipliedAlpha (0.7f)) << headings[i];
            // The right column's headings are moved by the same 620 px as its widgets, 624 - 4.
            // Half a pixel is left for where the first glyph starts.
            EXPECT_NEAR (run.positions.front().x, (float) (xs[i] + column * 620), 0.5f) << headings[i];
            EXPECT_GT (run.positions.front().y, 14.0f);
            EXPECT_LT (run.positions.front().y, 26.0f);
        }
    }
}

//==============================================================================
// Widgets

TEST_F (CcMapPanelTest, EveryRowIsBoundToItsOwnSlot)
{
    // Distinct values for every slot, set as a host does.
    for (int slot = 0; slot < 8; ++slot)
    {
        // On for even indices and off for odd ones, so two neighbouring slots that are mixed up
        // can't agree.
        vd::test::setParameter (host.state, vd::pid::ccId (slot, "on"), slot % 2 == 0 ? 1.0f : 0.0f);
        // There are five targets for eight slots, so slots 6 to 8 repeat the first three. The
        // feature and the number still tell them apart.
        vd::test::setParameter (host.state, vd::pid::ccId (slot, "bar"), (float) (slot % 5));
        // Gives 2 to 9, inside the range of the eleven features.
        vd::test::setParameter (host.state, vd::pid::ccId (slot, "src"), (float) (slot + 2));
        vd::test::setParameter (host.state, vd::pid::ccId (slot, "num"), (float) (100 + slot));
    }

    for (int slot = 0; slot < 8; ++slot)
    {
        const auto w = widgetsOf (page, slot);
        // Stops before the pointers are used if the page's child order has changed.
        ASSERT_TRUE (w.toggle != nullptr && w.bar != nullptr && w.feature != nullptr && w.number != nullptr);

        EXPECT_EQ (w.toggle->getButtonText(), "CC " + juce::String (slot + 1));
        EXPECT_EQ (w.toggle->getToggleState(), slot % 2 == 0) << slot;
        EXPECT_EQ (w.bar->getText(), vd::choices::barTargets()[slot % 5]) << slot;
        EXPECT_EQ (w.feature->getText(), vd::choices::featureNames()[slot + 2]) << slot;
        EXPECT_EQ (w.number->getTextFromValue (w.number->getValue()), "CC " + juce::String (100 + slot)) << slot;
    }

    // And the other way: an edit on a widget reaches its slot's parameter.
    auto w = widgetsOf (page, 5);
    // Item ids start at 1, because a combo box uses 0 for no selection. Id 1 therefore means
    // parameter value 0, and id 5 below means 4. The synchronous notification lets the checks
    // follow without running the message loop.
    w.feature->setSelectedId (1, juce::sendNotificationSync);
    w.bar->setSelectedId (5, juce::sendNotificationSync);
    w.toggle->setToggleState (true, juce::sendNotificationSync);
    w.number->setValue (3.0, juce::sendNotificationSync);

    // Parameter names count from 1, so slot index 5 is cc6. The loop above left it at feature 7,
    // bar 0, off and number 105, so each of the four edits is a real change.
    EXPECT_EQ (host.get ("cc6_src"), 0.0f);
    EXPECT_EQ (host.get ("cc6_bar"), 4.0f);
    EXPECT_EQ (host.get ("cc6_on"), 1.0f);
    EXPECT_EQ (host.get ("cc6_num"), 3.0f);
    // Index 4 got 100 + 4 = 104 in the loop and index 6 got feature 6 + 2 = 8. An edit that landed
    // one slot off would overwrite such a value.
    EXPECT_EQ (host.get ("cc5_num"), 104.0f) << "its neighbours keep theirs";
    EXPECT_EQ (host.get ("cc7_src"), 8.0f);
}

TEST_F (CcMapPanelTest, WidgetsCarryTheChoicesAndTheNumberBar)
{
    // Nothing has been set on this host, so the selected texts checked below are slot 1's
    // defaults.
    const auto w = widgetsOf (page, 0);

    ASSERT_EQ (w.bar->getNumItems(), 5);
    EXPECT_EQ (w.bar->getItemText (4), "All Bars");
    // Ids are the item's index plus one, which the edits by id in the test above rely on.
    EXPECT_EQ (w.bar->getItemId (0), 1);
    EXPECT_EQ (w.bar->getText(), "All Bars");

    ASSERT_EQ (w.feature->getNumItems(), 11);
    EXPECT_EQ (w.feature->getItemText (0), "Brightness");
    EXPECT_EQ (w.feature->getItemText (10), "Activity");
    EXPECT_EQ (w.feature->getText(), "Hue");

    EXPECT_EQ (w.number->getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ (w.number->getTextBoxPosition(), juce::Slider::TextBoxLeft);
    EXPECT_EQ (w.number->getTooltip(), "MIDI controller number (drag or double-click to type)");
    EXPECT_DOUBLE_EQ (w.number->getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (w.number->getMaximum(), 127.0);
}

struct NumberCase
{
    float number;
    const char* text;
};

void PrintTo (const NumberCase& c, std::ostream* os)  { *os << c.number; }

class CcMapPanelNumbers : public CcMapPanelTest, public testing::WithParamInterface<NumberCase> {};

TEST_P (CcMapPanelNumbers, ShowAsCCAndTheNumber)
{
    // The number is checked twice: through the slider's conversion and in the label. The label
    // keeps the text of its last refresh, so it could be out of date while the conversion is
    // right.
    const auto& c = GetParam();
    vd::test::setParameter (host.state, "cc2_num", c.number);
    auto* number = widgetsOf (page, 1).number;

    EXPECT_EQ (number->getTextFromValue (number->getValue()), c.text);

    // The text the bar shows.
    auto* box = dynamic_cast<juce::Label*> (number->getChildComponent (0));
    // The slider's text box is expected as its first child and as a Label; a null here would be
    // used on the next line.
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), c.text);
}

// The lambda builds names such as cc74, since a GoogleTest name can't contain the space of "CC
// 74".
INSTANTIATE_TEST_SUITE_P (Numbers, CcMapPanelNumbers, testing::Values (
    NumberCase { 0.0f, "CC 0" },
    NumberCase { 74.0f, "CC 74" },
    NumberCase { 127.0f, "CC 127" }),
    [] (const auto& testCase) { return "cc" + std::to_string ((int) testCase.param.number); });

TEST_F (CcMapPanelTest, ATypedNumberIsReadWithOrWithoutItsPrefix)
{
    auto* number = widgetsOf (page, 2).number;
    auto* box = dynamic_cast<juce::Label*> (number->getChildComponent (0));
    ASSERT_NE (box, nullptr);

    struct Typed { const char* text; float number; };

    // No number equals the one before it, so a text that is ignored leaves the old value and
    // fails. " cc 42 " covers lower case and outer spaces, and "CC 300" is held at the top of the
    // range, 127.
    for (const auto& typed : { Typed { "CC 80", 80.0f }, Typed { "5", 5.0f }, Typed { " cc 42 ", 42.0f },
                               Typed { "CC 300", 127.0f }, Typed { "CC 74", 74.0f } })
    {
        // As the text box hands over an edit: its editor's text, then the return key.
        box->showEditor();
        // The label creates its editor in showEditor and drops it in hideEditor, so the pointer is
        // fetched anew for each text.
        auto* editor = box->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr) << typed.text;
        editor->setText (typed.text, false);
        // False means that the edit is kept and not discarded; this is the step that carries the
        // text to the parameter.
        box->hideEditor (false);

        EXPECT_EQ (host.get ("cc3_num"), typed.number) << typed.text;
        // The label is rewritten from the value and doesn't keep what was typed: "5" becomes "CC
        // 5".
        EXPECT_EQ (box->getText(), "CC " + juce::String ((int) typed.number)) << typed.text;
    }
}

//==============================================================================
// Meters

struct MeterCase
{
    // May be above 1. The number then goes on past 127 while the bar stays full.
    float value;
    bool active;
    int number;
    // Given apart from value because it stops at 1: a value of 1.4 fills 1.0.
    float filled;    // share of the bar the level covers
};

void PrintTo (const MeterCase& c, std::ostream* os)  { *os << c.value << (c.active ? " lit" : " dim"); }

class CcMapPanelMeters : public CcMapPanelTest, public testing::WithParamInterface<MeterCase> {};

// Reads the number from the painted text and the bar from pixels, since the bar leaves no glyphs
// to look for.
TEST_P (CcMapPanelMeters, ShowTheNumberAndALevel)
{
    const auto& c = GetParam();

    // Slot 6: the second row of the right column, meter (1006, 86, 190, 24): a number
    // 30 wide at its right and a bar of 190 - 30 - 6 = 154.
    page.setMeter (5, c.value, c.active);
    ASSERT_EQ (page.getMeterBounds (5), Rect (1006, 86, 190, 24));

    const auto reading = meterOf (page, 5);
    EXPECT_EQ (reading.glyphs, numberGlyphs (c.number));
    // The lit or dim state shows twice, in the number's colour and in the colour of the level.
    EXPECT_EQ (reading.colour, c.active ? colours::textSecondary : colours::textTertiary);
    const auto width = juce::GlyphArrangement::getStringBounds (meterFont(), juce::String (c.number)).getWidth();
    // The meter ends at 1006 + 190 = 1196. The start alone would not do, as it moves with the
    // number of digits.
    EXPECT_NEAR (reading.left + width, 1196.0f, 1.0f) << "right-aligned at the meter's end";

    // Four pixels to a unit make the 2 px track 8 pixels high and put the samples 0.75 beside the
    // level's end three pixels away from it, clear of the blended edge.
    constexpr float scale = 4.0f;
    const auto image = vd::test::renderComponent (page, colours::card, scale);
    // The row starts at 86 and is 24 high, so its middle is 98.
    const auto at = [&] (float x) { return image.getPixelAt ((int) (x * scale), (int) (98.0f * scale)); };
    // The level is painted over the track, so a half-transparent dim level takes on some of the
    // track's colour. The expected colour has to be mixed in the same way.
    const auto level = colours::track.overlaidWith (c.active ? colours::value : colours::textTertiary.withAlpha (0.5f));
    // Half a bar ends at 1006 + 77 = 1083.
    const auto end = 1006.0f + 154.0f * c.filled;

    // An empty bar has no level to sample: the point would fall left of the track.
    if (c.filled > 0.0f)
    {
        EXPECT_TRUE (coloursNear (at (end - 0.75f), level, 3));
    }

    // With a full bar the point past the end lies in the gap before the number, not on the track.
    if (c.filled < 1.0f)
    {
        EXPECT_TRUE (coloursNear (at (end + 0.75f), colours::track, 3));
    }

    EXPECT_TRUE (coloursNear (at (1006.0f + 154.0f + 2.0f), colours::card, 3)) << "the bar ends 6 px before the number";

    // The track is 2 px high, in the middle of the row.
    EXPECT_TRUE (coloursNear (image.getPixelAt ((int) (1100 * scale), (int) (96.5f * scale)), colours::card, 3));
    // With its middle at 98 the track covers 97 to 99, so the samples at 96.5 and 99.5 lie just
    // above and just below it. x = 1100 is well inside the bar, which runs from 1006 to 1160.
    EXPECT_TRUE (coloursNear (image.getPixelAt ((int) (1100 * scale), (int) (99.5f * scale)), colours::card, 3));
}

// The numbers are value * 127, rounded: 0.5 gives 63.5 and shows 64, 1.4 gives 177.8 and shows
// 178. The value 10 / 127 tests a short level, which ends about 12 px into the bar.
INSTANTIATE_TEST_SUITE_P (Values, CcMapPanelMeters, testing::Values (
    MeterCase { 0.5f, true, 64, 0.5f },
    MeterCase { 0.5f, false, 64, 0.5f },
    MeterCase { 1.0f, true, 127, 1.0f },
    MeterCase { 1.4f, true, 178, 1.0f },      // the level stops at the bar's end
    MeterCase { 0.0f, false, 0, 0.0f },
    MeterCase { 10.0f / 127.0f, true, 10, 10.0f / 127.0f }));

TEST_F (CcMapPanelTest, MetersStartEmptyAndDim)
{
    // No setMeter or update comes first, so this is the state that the page is built in.
    for (int slot = 0; slot < 8; ++slot)
    {
        const auto reading = meterOf (page, slot);
        EXPECT_EQ (reading.glyphs, numberGlyphs (0)) << slot;
        EXPECT_EQ (reading.colour, colours::textTertiary) << slot;
    }
}

//==============================================================================
// Meters from a real video, beside the real MIDI generator

/** The generator's controller messages for one snapshot, by controller number. */
std::map<int, int> controllersSentFor (VandrelProcessor& processor, const vd::ScanSnapshot& snapshot)
{
    // A new generator for each call, so nothing from an earlier snapshot can affect what is sent.
    vd::MidiGenerator generator;
    generator.prepare (48000.0);
    juce::MidiBuffer out;
    out.ensureSize (8192);

    vd::MidiGenerator::Context context;
    // The context holds a pointer, so the snapshot must live until both calls below are done. A
    // temporary passed as the argument lives that long.
    context.snapshot = &snapshot;
    context.newSnapshot = true;
    context.numSamples = 512;
    generator.process (context, processor.refs, out);
    generator.sendControllers (context, processor.refs, out);

    std::map<int, int> sent;

    // A later message for the same controller replaces an earlier one. Two slots on one number
    // would merge here, so the caller gives its slots different numbers.
    for (const auto& event : vd::test::eventsOf (out))
        if (event.kind == vd::test::MidiEvent::Controller)
            sent[event.number] = event.value;

    return sent;
}

TEST (CcMapPanelMeterValues, ShowWhatTheMidiGeneratorSendsFromTheSameSnapshot)
{
    // Declared before the page, which is bound to its parameters, so that it is destroyed after
    // it.
    VandrelProcessor processor;
    LookAndFeel lookAndFeel;
    CcMapPanel page (processor.apvts);
    page.setLookAndFeel (&lookAndFeel);
    page.setSize (1200, 292);

    // index counts from 0. bar 0 to 3 is a single bar and 4 means all bars; number is the key
    // under which a sent message is found again.
    struct Slot { int index; bool on; int bar; int feature; int number; };
    const Slot slots[] {
        { 0, true, 4, vd::kHue, 74 },               // all bars (the default)
        { 1, true, 4, vd::kBrightness, 11 },        // all bars (the default)
        { 2, true, 0, vd::kBrightness, 71 },        // bar 1's Brightness
        { 3, true, 1, vd::kMotion, 1 },             // bar 2, which is off
        { 4, false, 0, vd::kBrightness, 20 },       // switched off
        { 5, true, 0, vd::kRed, 21 },
    };

    for (const auto& s : slots)
    {
        vd::test::setParameter (processor.apvts, vd::pid::ccId (s.index, "on"), s.on ? 1.0f : 0.0f);
        vd::test::setParameter (processor.apvts, vd::pid::ccId (s.index, "bar"), (float) s.bar);
        vd::test::setParameter (processor.apvts, vd::pid::ccId (s.index, "src"), (float) s.feature);
        vd::test::setParameter (processor.apvts, vd::pid::ccId (s.index, "num"), (float) s.number);
    }

    juce::String error;
    ASSERT_TRUE (processor.loadVideo (vd::test::smallVideo(), error)) << error;

    // A pass over a frame in which bar 1 sees the picture, once its smoothing has settled
    // (a few dozen passes of 10 ms after the first frame).
    vd::ScanSnapshot snapshot;
    // 0 stands for no usable pass seen yet.
    uint64_t firstSerial = 0;
    ASSERT_TRUE (vd::test::waitUntil ([&]
    {
        processor.analyzer.copyGuiSnapshot (snapshot);

        // Remembers the first pass with a frame and a valid bar 1. Later passes are counted from
        // there, not from the loading of the video.
        if (firstSerial == 0 && snapshot.hasFrame && snapshot.bars[0].valid)
            firstSerial = snapshot.serial;

        // The frame and the bar are asked for again because they may have gone since the first
        // pass. With a first serial of 12 the wait ends at 43 at the earliest.
        return firstSerial > 0 && snapshot.serial > firstSerial + 30 && snapshot.hasFrame && snapshot.bars[0].valid;
    }));
    // The slot that reads bar 2 tests an invalid bar, so the test would mean nothing if this bar
    // were valid.
    ASSERT_FALSE (snapshot.bars[1].valid);

    // The page and the generator get the same local copy, so a pass that comes in between can't
    // make them differ.
    page.update (snapshot);
    const auto sent = controllersSentFor (processor, snapshot);

    // Sent slots: the meter shows the very value, lit.
    for (const auto number : { 74, 11, 71, 21 })
        ASSERT_EQ (sent.count (number), 1u) << "CC " << number;

    // Slots 7 and 8 stay at their defaults, and this count shows that they add no controller
    // number of their own.
    ASSERT_EQ (sent.size(), 4u) << "nothing for bar 2, nothing for the slot switched off";
    // Works out the value without the generator or the page, so that the two can't agree on a
    // wrong one. A feature of 0.5 gives 63.5, rounded to 64.
    const auto brightness = juce::jlimit (0, 127, (int) std::round (snapshot.bars[0].features[vd::kBrightness] * 127.0f));
    EXPECT_EQ (sent.at (71), brightness);
    // A dark picture would give a number near 0, which a meter that was never updated shows too.
    EXPECT_GT (brightness, 6);

    for (const auto& s : slots)
    {
        SCOPED_TRACE ("slot " + std::to_string (s.index + 1));
        const auto reading = meterOf (page, s.index);

        // Skips the slots that sent nothing; their meters are checked one by one below.
        if (sent.count (s.number) > 0)
        {
            EXPECT_EQ (reading.glyphs, numberGlyphs (sent.at (s.number)));
            EXPECT_EQ (reading.colour, colours::textSecondary);
        }
    }

    // Bar 2 is not valid: nothing to show yet, and dim.
    EXPECT_EQ (meterOf (page, 3).glyphs, numberGlyphs (0));
    EXPECT_EQ (meterOf (page, 3).colour, colours::textTertiary);

    // Switched off: the value it would send, dim.
    EXPECT_EQ (meterOf (page, 4).glyphs, numberGlyphs (brightness));
    // Slot 5 reads bar 1's Brightness as slot 3 does, so the same number is expected, here in the
    // dim colour.
    EXPECT_EQ (meterOf (page, 4).colour, colours::textTertiary);

    vd::test::saveEditorImage (vd::test::renderComponent (page, colours::card), "cc-map-from-video");

    // The picture goes: the generator sends nothing, so every controller keeps its value;
    // the meters keep theirs, dim.
    page.update (vd::ScanSnapshot {});
    // A default snapshot has no frame.
    EXPECT_TRUE (controllersSentFor (processor, vd::ScanSnapshot {}).empty());

    for (const auto& s : slots)
    {
        SCOPED_TRACE ("slot " + std::to_string (s.index + 1) + " without a frame");
        const auto reading = meterOf (page, s.index);
        EXPECT_EQ (reading.colour, colours::textTertiary);

        if (sent.count (s.number) > 0)
        {
            // Compares with the values sent before the picture went, so a meter that falls back to
            // 0 fails here.
            EXPECT_EQ (reading.glyphs, numberGlyphs (sent.at (s.number)));
        }
    }

    // Not reached when an ASSERT above returns early. The page is declared after the look and
    // feel, so it is destroyed first in that case too.
    page.setLookAndFeel (nullptr);
}

TEST (CcMapPanelMeterValues, AllBarsAreLitWhileAnyBarIsValid)
{
    // This test needs just parameters and a snapshot filled by hand, so no video is loaded and no
    // analysis runs.
    vd::test::ParameterHost host;
    CcMapPanel page (host.state);
    page.setSize (1200, 292);

    // Slot 1 reads all bars' Hue.
    vd::ScanSnapshot snapshot;
    snapshot.hasFrame = true;
    // 0.5 * 127 = 63.5 is shown as 64. The number comes through although no bar is valid; validity
    // decides the colour alone.
    snapshot.overall[vd::kHue] = 0.5f;
    page.update (snapshot);
    EXPECT_EQ (meterOf (page, 0).glyphs, numberGlyphs (64)) << "what the generator sends";
    EXPECT_EQ (meterOf (page, 0).colour, colours::textTertiary) << "no bar valid";

    // One valid bar is enough, whichever it is. The overall value is unchanged, so the new colour
    // can come only from this flag.
    snapshot.bars[3].valid = true;
    page.update (snapshot);
    EXPECT_EQ (meterOf (page, 0).colour, colours::textSecondary);

    // Switched off, it dims.
    host.set ("cc1_on", 0.0f);
    // The same snapshot again, so the dimming can come only from the switch.
    page.update (snapshot);
    EXPECT_EQ (meterOf (page, 0).colour, colours::textTertiary);
}

//==============================================================================
TEST_F (CcMapPanelTest, ReferencePicture)
{
    // Makes pictures to look at and expects nothing of them. The settings vary switches, bar and
    // number, so that the rows differ.
    vd::test::setParameter (host.state, "cc3_on", 1.0f);
    vd::test::setParameter (host.state, "cc6_on", 1.0f);
    vd::test::setParameter (host.state, "cc6_bar", 2.0f);
    vd::test::setParameter (host.state, "cc8_num", 0.0f);

    const float values[] { 0.62f, 0.25f, 0.8f, 0.1f, 0.45f, 1.0f, 0.0f, 0.33f };

    // Lights slots 1, 2, 3 and 6 directly, whatever the switches say, so both colours appear in
    // one picture.
    for (int slot = 0; slot < 8; ++slot)
        page.setMeter (slot, values[slot], slot < 3 || slot == 5);

    vd::test::saveEditorImage (vd::test::renderComponent (page, colours::card), "cc-map");
    vd::test::saveEditorImage (vd::test::renderComponent (page, colours::card, 2.0f), "cc-map-2x");

    // At 700 a column is (700 - 56) / 2 = 322 wide and ends at 326. The meter is gone and the
    // number has shrunk to 326 - 306 = 20.
    page.setSize (700, 292);
    vd::test::saveEditorImage (vd::test::renderComponent (page, colours::card), "cc-map-narrow");
}

} // namespace
