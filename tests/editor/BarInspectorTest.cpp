/*
 * Drives a BarInspector from three sides and checks what comes out. Calls to setSelectedBar choose
 * a bar silently, clicks on a tab also report through onBarSelected, and update hands over a
 * ScanSnapshot that feeds the tab dots and the readout. Results are read from component state,
 * from recorded text runs and from rendered pixels, so many expectations depend on the size the
 * fixture sets. Bars count from 0 in the calls but from 1 in parameter names, parameter IDs and
 * tab labels.
 */
#include "editor/BarInspector.h"
#include "editor/LookAndFeel.h"
#include "support/ComponentLookup.h"
#include "support/EditorImages.h"
#include "support/ParameterHost.h"
#include "support/ScreenPointer.h"
#include "support/SetParameter.h"
#include "support/Waiting.h"

// The bar inspector on the real parameter tree: which bar's controls it shows and when
// it makes them anew, its tabs and what they report, where everything lies at the size
// of the default window, and a knob that keeps its drag while the snapshots come in.

namespace
{

using vd::test::textOf;
using vd::test::captionFont;
using vd::test::childrenOf;
namespace colours = vd::ui::colours;
using vd::test::coloursNear;
using vd::ui::BarInspector;
using vd::ui::FeatureReadout;
using vd::ui::LookAndFeel;
using vd::ui::ParameterPanel;
using BarTab = BarInspector::BarTab;
using Rect = juce::Rectangle<int>;

/** The first run that draws `text` in `font`, or null. */
const vd::test::TextRun* runOf (const std::vector<vd::test::TextRun>& runs, const juce::Font& font, const juce::String& text)
{
    // Text is matched by its glyph numbers, so a run fits only when the whole of it equals `text`;
    // colour is left to the caller. The result points into `runs`, which is why callers keep that
    // vector in a local while they use it.
    const auto glyphs = vd::test::glyphsOf (font, text);

    for (const auto& run : runs)
        if (run.glyphs == glyphs && std::abs (run.font.getHeight() - font.getHeight()) < 0.01f)
            return &run;

    return nullptr;
}

/** The names of the parameters whose controls the panel shows, in panel order. */
juce::StringArray controlNames (ParameterPanel& panel)
{
    juce::StringArray names;

    // Children without a settable tooltip are skipped, so a control that lost this interface shows
    // up as a missing name.
    for (auto* child : panel.getChildren())
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (child))
            names.add (client->getTooltip());

    return names;
}

// `bar` counts from 0 while the names count from 1: 2 gives "Bar 3 On", "Bar 3 Mode" and so on.
// The order is part of the expectation, since string arrays compare element by element.
juce::StringArray namesOfBar (int bar)
{
    juce::StringArray names;

    for (const auto* label : { "On", "Mode", "Sweep", "Rate", "X", "Y", "Angle", "Length",
                               "Segments", "Threshold", "Channel", "Octave" })
        names.add ("Bar " + juce::String (bar + 1) + " " + label);

    return names;
}

// Compares exactly, with no colour tolerance, so both pictures must be rendered in the same way
// and at the same scale. The bounds come first because the loops read `b` at the coordinates of
// `a`.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// One flag per tab in child order. Comparing the whole list catches a second tab left on as well
// as the wrong one.
std::vector<bool> selectedTabs (BarInspector& inspector)
{
    std::vector<bool> states;

    for (auto* tab : childrenOf<BarTab> (inspector))
        states.push_back (tab->getToggleState());

    return states;
}

/** An inspector of the default window's size on the real parameter tree. */
class BarInspectorTest : public testing::Test
{
protected:
    BarInspectorTest()
    {
        inspector.setLookAndFeel (&lookAndFeel);
        inspector.setSize (404, 426);
        // Keeps the reports in order, so a test can tell a silent selection (an empty list) from a
        // repeated one ({ 2, 2 }).
        inspector.onBarSelected = [this] (int bar) { selections.push_back (bar); };
    }

    ~BarInspectorTest() override
    {
        inspector.setLookAndFeel (nullptr);
    }

    // The lookup lists are temporaries, but the references are to the components themselves and
    // outlive them. front() and the index rely on the inspector having a panel, a readout and four
    // tabs.
    ParameterPanel& panel()       { return *childrenOf<ParameterPanel> (inspector).front(); }
    FeatureReadout& readout()     { return *childrenOf<FeatureReadout> (inspector).front(); }
    BarTab& tab (int index)       { return *childrenOf<BarTab> (inspector)[(size_t) index]; }

    // Finds a control by its tooltip, which holds the parameter's name. Returns null when the name
    // is not in the panel or belongs to another widget type. The pointer is good until another bar
    // is selected, because the panel then deletes its controls.
    template <typename Widget>
    Widget* control (const juce::String& name)
    {
        for (auto* widget : childrenOf<Widget> (panel()))
            if (widget->getTooltip() == name)
                return widget;

        return nullptr;
    }

    // The order matters: members are destroyed from last to first, so the inspector goes before
    // the look and feel and the parameter state it refers to.
    vd::test::ParameterHost host;
    LookAndFeel lookAndFeel;
    BarInspector inspector { host.state };
    std::vector<int> selections;
};

//==============================================================================
// Which bar it shows

class BarInspectorSections : public BarInspectorTest, public testing::WithParamInterface<int> {};

// Runs once per bar and ties the panel's child order to the drawn titles, so a control that is
// created in the right order but laid out in the wrong section still fails.
TEST_P (BarInspectorSections, HoldTheBarsTwelveParametersInThreeStackedSections)
{
    const auto bar = GetParam();

    if (bar != 0)   // bar 1 is shown from construction
        inspector.setSelectedBar (bar);

    EXPECT_EQ (controlNames (panel()), namesOfBar (bar));

    // Under their titles: Scan, then Motion & shape, then Notes, one under another.
    const auto runs = textOf (panel());
    const auto* scan = runOf (runs, captionFont (9.0f), "SCAN");
    const auto* motion = runOf (runs, captionFont (9.0f), "MOTION & SHAPE");
    const auto* notes = runOf (runs, captionFont (9.0f), "NOTES");
    ASSERT_TRUE (scan != nullptr && motion != nullptr && notes != nullptr);

    // The last entry is no title but a bound far below the panel, so the third section can be
    // checked with `section + 1` like the other two.
    const auto titleTops = std::array<float, 4> { scan->positions.front().y, motion->positions.front().y,
                                                  notes->positions.front().y, 1.0e6f };
    // Splits the twelve by position: 0 to 2 are On, Mode and Sweep, 3 to 7 are Rate to Length, and
    // 8 to 11 are Segments to Octave. Adding a parameter to a section shifts these limits.
    const auto sectionOf = [] (int control) { return control < 3 ? 0 : control < 8 ? 1 : 2; };
    const auto widgets = panel().getChildren();
    // Together with the twelve names above, this shows that the panel has no children besides its
    // controls. The fixed indices further down need it too.
    ASSERT_EQ (widgets.size(), 12);

    for (int i = 0; i < widgets.size(); ++i)
    {
        const auto top = (float) widgets[i]->getY();
        const auto section = (size_t) sectionOf (i);
        EXPECT_GT (top, titleTops[section]) << i;
        EXPECT_LT (top, titleTops[section + 1]) << i;
    }

    // The first control of each section is the switch, a choice and a knob.
    EXPECT_NE (dynamic_cast<juce::ToggleButton*> (widgets[0]), nullptr);
    EXPECT_NE (dynamic_cast<juce::ComboBox*> (widgets[1]), nullptr);
    EXPECT_NE (dynamic_cast<juce::Slider*> (widgets[3]), nullptr);
    EXPECT_NE (dynamic_cast<juce::Slider*> (widgets[8]), nullptr);

    // One tab selected: the bar's.
    std::vector<bool> expected (4, false);
    expected[(size_t) bar] = true;
    EXPECT_EQ (selectedTabs (inspector), expected);
    EXPECT_TRUE (selections.empty()) << "choosing a bar from outside reports nothing";
}

// The suffix counts like the user-facing names, so parameter 2 runs as "bar3".
INSTANTIATE_TEST_SUITE_P (Bars, BarInspectorSections, testing::Values (0, 1, 2, 3),
                          [] (const auto& testCase) { return "bar" + std::to_string (testCase.param + 1); });

TEST_F (BarInspectorTest, ControlsAreMadeAnewOnlyForAnotherBar)
{
    // A SafePointer turns null when its component is deleted. That tells a kept control from a
    // rebuilt one, which a comparison of names could not do for the same bar.
    const juce::Component::SafePointer<juce::Slider> rate (control<juce::Slider> ("Bar 1 Rate"));
    ASSERT_NE (rate.getComponent(), nullptr);

    // The same bar again, and indices that name no bar: nothing changes.
    for (const auto bar : { 0, -1, 4, 17 })
    {
        // Valid indices are 0 to 3, so 4 is the first one past the end. After each call the old
        // slider, the names and the selected tab must all be as they were.
        inspector.setSelectedBar (bar);
        EXPECT_NE (rate.getComponent(), nullptr) << bar;
        EXPECT_EQ (controlNames (panel()), namesOfBar (0)) << bar;
        EXPECT_EQ (selectedTabs (inspector), (std::vector<bool> { true, false, false, false })) << bar;
    }

    inspector.setSelectedBar (1);
    // Null here means the slider of bar 1 was really destroyed, not just hidden.
    EXPECT_EQ (rate.getComponent(), nullptr);
    EXPECT_EQ (controlNames (panel()), namesOfBar (1));
    EXPECT_EQ (selectedTabs (inspector), (std::vector<bool> { false, true, false, false }));
    EXPECT_TRUE (selections.empty());
}

TEST_F (BarInspectorTest, ControlsFollowTheirBarsParameters)
{
    // Select first, look up second: pointers taken before the selection would refer to deleted
    // controls.
    inspector.setSelectedBar (2);
    auto* length = control<juce::Slider> ("Bar 3 Length");
    auto* mode = control<juce::ComboBox> ("Bar 3 Mode");
    ASSERT_TRUE (length != nullptr && mode != nullptr);

    // These two lines pin the defaults of bar 3, so they have to change along with the parameter's
    // defaults.
    EXPECT_NEAR (length->getValue(), 0.8, 1.0e-6);
    EXPECT_EQ (mode->getText(), "Edges");

    // First direction, from parameter to control: the slider has to follow without any call to the
    // inspector.
    vd::test::setParameter (host.state, "bar3_length", 1.2f);
    EXPECT_NEAR (length->getValue(), 1.2, 1.0e-4);

    // Second direction, from control to parameter. The synchronous notification lets the change
    // reach the parameter before the next line reads it; an asynchronous one would need the
    // message loop to run.
    mode->setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (host.state.getParameter ("bar3_mode"))->getIndex(), 4);
}

//==============================================================================
// Tabs

TEST_F (BarInspectorTest, TabsAreNamedAfterTheirBarsAndNeverToggleThemselves)
{
    for (int i = 0; i < 4; ++i)
    {
        // Component names have no space ("Bar1"), unlike the parameter names ("Bar 1 On").
        EXPECT_EQ (tab (i).getName(), "Bar" + juce::String (i + 1));
        // A tab that toggled itself would switch off when clicked a second time. The inspector
        // sets the toggle states instead, so the selected tab stays on.
        EXPECT_FALSE (tab (i).getClickingTogglesState());
        // No snapshot has arrived yet, so no bar counts as enabled, whatever the parameters say.
        EXPECT_FALSE (tab (i).isBarEnabled());
        EXPECT_EQ (tab (i).getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
}

TEST_F (BarInspectorTest, TabIndicatorsFollowTheSnapshot)
{
    vd::ScanSnapshot snapshot;
    snapshot.bars[0].enabled = true;
    snapshot.bars[3].enabled = true;
    // Bar 1 is selected and on, bar 4 is on but not selected, and bars 2 and 3 are off. This
    // covers both dot strengths and the case without a dot in one picture.
    inspector.update (snapshot);

    std::vector<bool> enabled;

    for (int i = 0; i < 4; ++i)
        enabled.push_back (tab (i).isBarEnabled());

    EXPECT_EQ (enabled, (std::vector<bool> { true, false, false, true }));

    // Tab 04 shows the dot and its number gives way to it; tab 02 neither.
    const auto image = vd::test::renderComponent (inspector, colours::window, 4.0f);
    const auto dotAt = [&] (int index)
    {
        // The dot's centre lies 9 px inside a right edge that is itself drawn half a pixel
        // inwards. Tab 04 spans x = 190 to 230 and y = 16 to 42, which gives (220.5, 29), or pixel
        // (882, 116) at four times the size.
        const auto b = tab (index).getBounds().toFloat();
        return image.getPixelAt ((int) ((b.getRight() - 0.5f - 9.0f) * 4.0f), (int) (b.getCentreY() * 4.0f));
    };

    // An unselected tab draws its dot with 60% accent, so the expected colour has to be blended
    // with the card beneath it.
    EXPECT_TRUE (coloursNear (dotAt (3), colours::card.overlaidWith (colours::accent.withAlpha (0.6f)), 3));
    EXPECT_TRUE (coloursNear (dotAt (0), colours::raised.overlaidWith (colours::accent), 3)) << "selected: the full accent";
    EXPECT_TRUE (coloursNear (dotAt (1), colours::card, 2));

    const auto runs = textOf (inspector);
    const auto font = LookAndFeel::font (12.0f, vd::ui::Weight::regular, 0.04f);
    const auto centreOf = [&] (const juce::String& text)
    {
        const auto* run = runOf (runs, font, text);
        // -1 stands for text that was not found. It lies far from each expected centre, so the
        // comparison fails without a null pointer being followed.
        return run == nullptr ? -1.0f : run->positions.front().x + juce::GlyphArrangement::getStringBounds (font, text).getWidth() / 2.0f;
    };

    // Centred in the tab (positions are the tab's own), or 7 px narrower with the dot.
    EXPECT_NEAR (centreOf ("04"), 20.0f - 3.5f, 0.6f);
    EXPECT_NEAR (centreOf ("02"), 20.0f, 0.6f);

    // And back.
    snapshot.bars[3].enabled = false;
    inspector.update (snapshot);
    EXPECT_FALSE (tab (3).isBarEnabled());
    // The text has to be recorded again, because `runs` still holds what was drawn before the
    // update.
    const auto runsAfter = textOf (inspector);
    const auto* centred = runOf (runsAfter, font, "04");
    ASSERT_NE (centred, nullptr);
    EXPECT_NEAR (centred->positions.front().x + juce::GlyphArrangement::getStringBounds (font, "04").getWidth() / 2.0f, 20.0f, 0.6f);
}

// One state of a tab and the colours expected for it. `fill` is already blended with the card
// behind the tab, so it can be compared with a rendered pixel directly.
struct TabLook
{
    bool selected, highlighted, enabled;
    juce::Colour fill, text;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of TabLook.
// Without it a failure would show the raw bytes of the struct.
void PrintTo (const TabLook& c, std::ostream* os)
{
    *os << (c.selected ? "selected" : "not selected") << (c.highlighted ? ", highlighted" : "") << (c.enabled ? ", bar on" : "");
}

class BarInspectorTabLooks : public testing::TestWithParam<TabLook> {};

// Paints a lone tab without an inspector or a pointer. The highlight is passed straight to
// paintButton, which makes hovered states testable without a screen.
TEST_P (BarInspectorTabLooks, FillTextAndDot)
{
    const auto& c = GetParam();
    BarTab barTab (1);
    barTab.setSize (40, 26);
    barTab.setToggleState (c.selected, juce::dontSendNotification);
    barTab.setBarEnabled (c.enabled);

    constexpr float scale = 4.0f;
    // 160 x 104 is the 40 x 26 tab at four times the size. The transform scales the drawing, so
    // the tab still paints in its own coordinates.
    const auto image = vd::test::paintImage (160, 104, colours::card, [&] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
        barTab.paintButton (g, c.highlighted, false);
    });

    // Beside the number, away from the rounded corners.
    EXPECT_TRUE (coloursNear (image.getPixelAt (4 * 4, 13 * 4), c.fill, 2));
    EXPECT_TRUE (coloursNear (image.getPixelAt (20 * 4, 3 * 4), c.fill, 2));

    // The same spot as in the inspector's picture: 39.5 - 9 = 30.5 px across and 13 px down, which
    // is pixel (122, 52).
    const auto dot = image.getPixelAt ((int) ((39.5f - 9.0f) * scale), 13 * 4);
    const auto accent = colours::accent.withAlpha (c.selected ? 1.0f : 0.6f);
    // With the bar off, the same pixel must show the bare fill, so a dot that is drawn regardless
    // fails here.
    EXPECT_TRUE (coloursNear (dot, c.enabled ? c.fill.overlaidWith (accent) : c.fill, 3));

    // A second pass, unscaled, records text instead of pixels. This checks the number's glyphs and
    // colour exactly, free of anti-aliasing.
    const juce::Image scratch (juce::Image::ARGB, 40, 26, true);
    vd::test::TextRecorder recorder (scratch);
    barTab.paintButton (recorder.graphics(), c.highlighted, false);
    // Exactly one run means that nothing but the number is written, and it must hold before index
    // 0 is read.
    ASSERT_EQ (recorder.runs().size(), 1u);
    EXPECT_EQ (recorder.runs()[0].glyphs, vd::test::glyphsOf (LookAndFeel::font (12.0f, vd::ui::Weight::regular, 0.04f), "02"));
    EXPECT_EQ (recorder.runs()[0].colour, c.text);
}

// Selection outranks the highlight: both selected rows expect the same fill and text, though one
// is highlighted. The bar's own state changes neither colour, just the dot.
INSTANTIATE_TEST_SUITE_P (States, BarInspectorTabLooks, testing::Values (
    TabLook { true, false, false, colours::card.overlaidWith (colours::raised), colours::textPrimary },
    TabLook { true, true, true, colours::card.overlaidWith (colours::raised), colours::textPrimary },
    TabLook { false, true, false, colours::card.overlaidWith (colours::raised.withAlpha (0.5f)), colours::textSecondary },
    TabLook { false, true, true, colours::card.overlaidWith (colours::raised.withAlpha (0.5f)), colours::textSecondary },
    TabLook { false, false, true, colours::card, colours::textTertiary },
    TabLook { false, false, false, colours::card, colours::textTertiary }));

//==============================================================================
// The readout

TEST_F (BarInspectorTest, TheReadoutShowsTheSelectedBar)
{
    vd::ScanSnapshot snapshot;

    for (int b = 0; b < 4; ++b)
    {
        auto& bar = snapshot.bars[(size_t) b];
        // Bar 2 alone is neither enabled nor valid, which gives the readout a case without usable
        // features.
        bar.enabled = bar.valid = b != 1;

        for (int f = 0; f < vd::kNumFeatures; ++f)
            bar.features[(size_t) f] = (float) ((b * 5 + f * 3) % 11) / 10.0f;
    }

    // Draws a separate readout of the same size from the snapshot's data. The test therefore
    // checks which bar's values reach the readout, not how they are drawn.
    const auto readoutOf = [&] (int bar)
    {
        FeatureReadout reference;
        reference.setSize (readout().getWidth(), readout().getHeight());
        reference.setFeatures (snapshot.bars[(size_t) bar].features, snapshot.bars[(size_t) bar].valid);
        return vd::test::renderComponent (reference, colours::card);
    };

    const auto shown = [&] { return vd::test::renderComponent (readout(), colours::card); };
    inspector.update (snapshot);
    EXPECT_TRUE (samePixels (shown(), readoutOf (0)));

    inspector.setSelectedBar (2);
    // Each comparison follows an update made after the selection, so nothing is claimed about the
    // readout between the two calls.
    inspector.update (snapshot);
    EXPECT_TRUE (samePixels (shown(), readoutOf (2)));
    // Guards the comparison itself: if all bars rendered alike, the matches above would prove
    // nothing.
    EXPECT_FALSE (samePixels (shown(), readoutOf (0)));

    inspector.setSelectedBar (1);   // not valid
    inspector.update (snapshot);
    EXPECT_TRUE (samePixels (shown(), readoutOf (1)));
}

//==============================================================================
// Layout and drawing

struct LayoutCase
{
    // The size given to the inspector; the rectangles below are the expected bounds in its
    // coordinates.
    int width, height;
    std::array<Rect, 4> tabs;
    Rect panel, readout;
};

// Names the size in failure messages in place of the struct's bytes.
void PrintTo (const LayoutCase& c, std::ostream* os)  { *os << c.width << " x " << c.height; }

class BarInspectorLayout : public BarInspectorTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P (BarInspectorLayout, PlacesTabsPanelAndReadout)
{
    const auto& c = GetParam();
    // For the 404 x 426 case the size does not change, so JUCE does not lay out again and the
    // fixture's first layout is what gets checked.
    inspector.setSize (c.width, c.height);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (tab (i).getBounds(), c.tabs[(size_t) i]) << "tab " << i;

    EXPECT_EQ (panel().getBounds(), c.panel);
    EXPECT_EQ (readout().getBounds(), c.readout);
}

// The content keeps 18 px at the sides and 16 px at the top and bottom. At 426 px the readout ends
// at 410 and starts at 338, and the panel ends 18 px above it at 320. At 150 px wide the content
// ends at x = 132, so the second tab keeps 30 of its 40 px and the next two start at 132 with no
// width.
INSTANTIATE_TEST_SUITE_P (Sizes, BarInspectorLayout, testing::Values (
    // The default window's inspector.
    LayoutCase { 404, 426, { Rect (58, 16, 40, 26), Rect (102, 16, 40, 26), Rect (146, 16, 40, 26), Rect (190, 16, 40, 26) },
                 Rect (18, 52, 368, 268), Rect (18, 338, 368, 72) },
    // Shorter: the readout keeps its height, the panel takes what is left.
    LayoutCase { 404, 200, { Rect (58, 16, 40, 26), Rect (102, 16, 40, 26), Rect (146, 16, 40, 26), Rect (190, 16, 40, 26) },
                 Rect (18, 52, 368, 42), Rect (18, 112, 368, 72) },
    // Narrower than the tabs: the last ones get what is left, down to nothing.
    LayoutCase { 150, 426, { Rect (58, 16, 40, 26), Rect (102, 16, 30, 26), Rect (132, 16, 0, 26), Rect (132, 16, 0, 26) },
                 Rect (18, 52, 114, 268), Rect (18, 338, 114, 72) },
    // Smaller than its margins: everything empty, nothing negative.
    LayoutCase { 30, 20, { Rect (18, 16, 0, 0), Rect (18, 16, 0, 0), Rect (18, 16, 0, 0), Rect (18, 16, 0, 0) },
                 Rect (18, 16, 0, 0), Rect (18, 16, 0, 0) }),
    [] (const auto& testCase) { return std::to_string (testCase.param.width) + "x" + std::to_string (testCase.param.height); });

TEST_F (BarInspectorTest, ACardWithACaptionAndAHairlineAboveTheReadout)
{
    const auto image = vd::test::renderComponent (inspector, colours::window);

    // The card, with rounded corners.
    EXPECT_EQ (image.getPixelAt (0, 0), colours::window);
    // The picture is 404 x 426, so this is its last pixel, in the corner opposite (0, 0).
    EXPECT_EQ (image.getPixelAt (403, 425), colours::window);
    EXPECT_EQ (image.getPixelAt (5, 200), colours::card);
    EXPECT_EQ (image.getPixelAt (398, 200), colours::card);

    // The separator: 1 px at y = 328, from x = 18 for 368 px.
    for (const auto x : { 18, 200, 385 })
    {
        EXPECT_EQ (image.getPixelAt (x, 328), colours::hairline) << x;
        EXPECT_EQ (image.getPixelAt (x, 327), colours::card) << x;
        EXPECT_EQ (image.getPixelAt (x, 329), colours::card) << x;
    }

    // One pixel beyond either end, so a line that runs to the card's edges fails.
    EXPECT_EQ (image.getPixelAt (17, 328), colours::card);
    EXPECT_EQ (image.getPixelAt (386, 328), colours::card);

    // "BAR" before the tabs.
    const auto runs = textOf (inspector);
    const auto* caption = runOf (runs, captionFont (9.0f), "BAR");
    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (caption->colour, colours::textSecondary.withMultipliedAlpha (0.7f));
    EXPECT_NEAR (caption->positions.front().x, 18.0f, 0.5f);
    // The text has to sit within the row of tabs, which spans y = 16 to 42.
    EXPECT_GT (caption->positions.front().y, 16.0f);
    EXPECT_LT (caption->positions.front().y, 42.0f);
}

// The pictures are saved for people to look at and are not compared here. The checks at the end
// run with bar 3 selected.
TEST_F (BarInspectorTest, ReferencePictures)
{
    vd::ScanSnapshot snapshot;
    snapshot.bars[0].enabled = snapshot.bars[0].valid = true;
    // Enabled but not valid, so the second picture has the dot of an active bar over a readout
    // without valid features.
    snapshot.bars[2].enabled = true;
    snapshot.bars[0].features = { 0.62f, 0.81f, 0.55f, 0.31f, 0.08f, 0.47f, 0.36f, 0.22f, 0.58f, 0.71f, 0.4f };
    inspector.update (snapshot);
    vd::test::saveEditorImage (vd::test::renderComponent (inspector, colours::window, 2.0f), "bar-inspector");

    inspector.setSelectedBar (2);
    inspector.update (snapshot);
    vd::test::saveEditorImage (vd::test::renderComponent (inspector, colours::window, 2.0f), "bar-inspector-bar3");

    // Every control inside the panel, and the panel's sections inside the inspector.
    for (auto* child : panel().getChildren())
        EXPECT_TRUE (panel().getLocalBounds().contains (child->getBounds())) << child->getBounds().toString();

    // The height the panel asks for at its width must fit the height it was given.
    EXPECT_LE (panel().getIdealSize (panel().getWidth()), panel().getHeight());
}

//==============================================================================
// With the pointer: suites named "OnScreen" show the inspector on the display and take turns.

/** What a host hears of one parameter: its gestures and the changes inside them. */
class HostView : private juce::AudioProcessorParameter::Listener
{
public:
    // Listens for the object's whole life. It has to be destroyed before the parameter, because
    // the destructor still calls it to unregister.
    explicit HostView (juce::AudioProcessorParameter& p) : parameter (p)   { parameter.addListener (this); }
    ~HostView() override                                                   { parameter.removeListener (this); }

    int begins = 0, ends = 0, changesInsideGestures = 0, changesOutsideGestures = 0;

private:
    // A gesture is open while there are more begins than ends. The conditional yields the counter
    // itself, so the increment acts on the chosen member.
    void parameterValueChanged (int, float) override       { ++(begins > ends ? changesInsideGestures : changesOutsideGestures); }
    void parameterGestureChanged (int, bool starting) override  { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
};

using BarInspectorOnScreen = BarInspectorTest;

// The suite uses the plain fixture under another name, which gives it the "OnScreen" in its title.
// Unlike setSelectedBar, a click must also reach onBarSelected.
TEST_F (BarInspectorOnScreen, ClickingATabSelectsItsBarAndReportsIt)
{
    vd::test::ScreenPointer pointer (inspector);
    // In the tab's own coordinates, (20, 13). The hover over tab 04 reuses it, which works because
    // the tabs are the same size.
    const auto centre = tab (2).getLocalBounds().getCentre().toFloat();

    pointer.click (tab (2), centre);
    EXPECT_EQ (selections, (std::vector<int> { 2 }));
    EXPECT_EQ (selectedTabs (inspector), (std::vector<bool> { false, false, true, false }));
    EXPECT_EQ (controlNames (panel()), namesOfBar (2));

    // Again: reported again, the controls stay.
    const juce::Component::SafePointer<juce::Component> firstControl (panel().getChildComponent (0));
    pointer.click (tab (2), centre);
    EXPECT_EQ (selections, (std::vector<int> { 2, 2 }));
    EXPECT_NE (firstControl.getComponent(), nullptr);
    EXPECT_EQ (selectedTabs (inspector), (std::vector<bool> { false, false, true, false }));

    pointer.click (tab (0), tab (0).getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (selections, (std::vector<int> { 2, 2, 0 }));
    EXPECT_EQ (firstControl.getComponent(), nullptr);
    EXPECT_EQ (controlNames (panel()), namesOfBar (0));

    // Under the pointer, an unselected tab's number brightens.
    ASSERT_TRUE (pointer.hover (tab (3), centre));
    const auto runs = textOf (inspector);
    const auto* hovered = runOf (runs, LookAndFeel::font (12.0f, vd::ui::Weight::regular, 0.04f), "04");
    ASSERT_NE (hovered, nullptr);
    EXPECT_EQ (hovered->colour, colours::textSecondary);
}

TEST_F (BarInspectorOnScreen, AKnobKeepsItsDragWhileSnapshotsArrive)
{
    auto* knob = control<juce::Slider> ("Bar 1 X");
    ASSERT_NE (knob, nullptr);
    // The raw `knob` would dangle if an update rebuilt the panel, so this pointer is checked
    // before the drag goes on.
    const juce::Component::SafePointer<juce::Slider> dragged (knob);
    auto& x = *host.state.getParameter ("bar1_x");
    // Normalised, from 0 to 1. The drag adds about 0.36, so the default must lie below roughly
    // 0.64 or the value would stop at 1 and miss the expected sum.
    const auto before = x.getValue();
    HostView hostView (x);

    vd::ScanSnapshot snapshot;
    snapshot.bars[0].enabled = snapshot.bars[0].valid = true;
    snapshot.bars[1].enabled = true;

    {
        vd::test::ScreenPointer pointer (inspector);
        const auto centre = knob->getLocalBounds().getCentre().toFloat();
        pointer.press (*knob, centre);
        pointer.dragTo (*knob, centre - juce::Point<float> (0.0f, 40.0f), 8);

        // The editor's timer ticks on through the drag; the canvas picks the same bar.
        for (int tick = 0; tick < 3; ++tick)
        {
            snapshot.bars[0].features[vd::kBrightness] = 0.2f * (float) tick;
            // The second bar goes on, off and on again, so tab repaints also happen during the
            // drag. Choosing bar 0 once more must leave the controls alone.
            snapshot.bars[1].enabled = tick % 2 == 0;
            inspector.update (snapshot);
            inspector.setSelectedBar (0);
            vd::test::pumpMessagesFor (20);
        }

        ASSERT_NE (dragged.getComponent(), nullptr);
        // Both targets are measured from the same centre, so the drag ends 80 px up, not 120.
        pointer.dragTo (*knob, centre - juce::Point<float> (0.0f, 80.0f), 8);
        pointer.release();
    }

    EXPECT_NE (dragged.getComponent(), nullptr);
    // A knob that was rebuilt or let go midway would end its gesture early or begin a second one.
    EXPECT_EQ (hostView.begins, 1);
    EXPECT_EQ (hostView.ends, 1);
    // At least one change from each half of the drag, before and after the snapshots.
    EXPECT_GE (hostView.changesInsideGestures, 2);
    EXPECT_EQ (hostView.changesOutsideGestures, 0);

    // The whole drag counts: 80 px of the 220 that sweep the range.
    EXPECT_NEAR (x.getValue(), before + 80.0f / 220.0f, 0.01f);
}

/** An inspector that notes which of its tabs and its readout were painted on the display. */
struct WatchedInspector : public BarInspector
{
    using BarInspector::BarInspector;

    // Repainting a child that is not opaque also repaints the parent beneath it, so the clip
    // region here reveals which children were due. Flags are only ever set in this method; the
    // test clears them.
    void paint (juce::Graphics& g) override
    {
        for (size_t i = 0; i < watched.size(); ++i)
            if (g.clipRegionIntersects (watched[i]))
                painted[i] = true;

        BarInspector::paint (g);
    }

    // The two lists run in parallel: paint uses one index for both, so `painted` must be as long
    // as `watched` before anything is drawn.
    std::vector<Rect> watched;
    std::vector<bool> painted;
};

TEST (BarInspectorRepaintsOnScreen, UpdatesRepaintTheReadoutAndOnlyTabsWhoseDotChanged)
{
    vd::test::ParameterHost host;
    LookAndFeel lookAndFeel;
    WatchedInspector inspector (host.state);
    inspector.setLookAndFeel (&lookAndFeel);
    inspector.setSize (404, 426);

    // Tabs 1 to 4, then the readout.
    for (auto* tab : childrenOf<BarTab> (inspector))
        inspector.watched.push_back (tab->getBounds());

    inspector.watched.push_back (childrenOf<FeatureReadout> (inspector).front()->getBounds());
    inspector.painted.assign (inspector.watched.size(), false);

    // Comes after the lists are filled, so the first paint on the display is recorded. The wait
    // below needs that full paint to be over before single updates are judged.
    vd::test::ScreenPointer pointer (inspector);
    const std::vector<bool> everything (5, true);
    ASSERT_TRUE (vd::test::waitUntil ([&] { return inspector.painted == everything; }));

    const std::vector<bool> nothing (5, false);

    // Whether an update from `before` to `after` repaints what `expected` says, and no more.
    const auto repaintsOf = [&] (const vd::ScanSnapshot& before, const vd::ScanSnapshot& after,
                                 const std::vector<bool>& expected)
    {
        auto painted = nothing;
        const auto passed = vd::test::passesOnSomeAttempt ([&]
        {
            // Applies the starting state and then waits for 150 ms without a paint, so leftovers
            // of this update are not counted against the next one.
            inspector.update (before);

            EXPECT_TRUE (vd::test::waitUntil ([&]
            {
                inspector.painted = nothing;
                vd::test::pumpMessagesFor (150);
                return inspector.painted == nothing;
            }));

            inspector.update (after);
            // The readout is the last entry and is expected to repaint on each update. The short
            // pump afterwards gives an unwanted tab repaint time to show up as well.
            vd::test::waitUntil ([&] { return inspector.painted.back(); }, 2000);
            vd::test::pumpMessagesFor (50);
            // Copied out of the attempt so that the failure message can show what the last one
            // painted.
            painted = inspector.painted;
            return painted == expected;
        });

        EXPECT_TRUE (passed) << testing::PrintToString (painted) << " painted, not " << testing::PrintToString (expected);
    };

    // Nothing changed but the features: the readout alone.
    vd::ScanSnapshot dark, red;
    red.bars[0].features[vd::kRed] = 0.5f;
    repaintsOf (dark, red, { false, false, false, false, true });

    // Bar 3 switched on: its tab too, and then not again while it stays on.
    auto thirdOn = red;
    thirdOn.bars[2].enabled = true;
    repaintsOf (red, thirdOn, { false, false, true, false, true });
    // Identical snapshots still repaint the readout, while the tab stays untouched because its dot
    // did not change.
    repaintsOf (thirdOn, thirdOn, { false, false, false, false, true });

    // There is no fixture here, so the look and feel is detached by hand before the locals are
    // destroyed.
    inspector.setLookAndFeel (nullptr);
}

} // namespace
