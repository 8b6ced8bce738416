#include "editor/LookAndFeel.h"
#include "editor/ParameterLabel.h"
#include "editor/ParameterPanel.h"
#include "support/ComponentLookup.h"
#include "support/EditorImages.h"
#include "support/ParameterHost.h"
#include "support/ScreenPointer.h"
#include "support/TreeHost.h"
#include "support/Waiting.h"

#include <map>

// Panels of controls on the real parameter tree: where the layout puts every widget in
// both directions, what the panel draws around them, and how its captions follow the
// pointer. Pictures of whole panels go to editor-images/ for people to compare.

namespace
{

using vd::test::textOf;
using vd::test::captionFont;
using vd::test::widgetNamed;
namespace colours = vd::ui::colours;
using vd::test::coloursNear;
using vd::ui::LookAndFeel;
using vd::ui::ParameterPanel;
using Orientation = ParameterPanel::Orientation;

// Five knobs whose captions are narrower than the smallest knob cell in both metrics.
const juce::StringArray fiveKnobs { "bar1_x", "bar1_y", "bar1_angle", "bar1_length", "bar1_rate" };

/** A caption's width as the layout measures it: in capitals, rounded up. */
int captionWidth (const juce::String& text, float size)
{
    return (int) std::ceil (juce::GlyphArrangement::getStringBounds (captionFont (size), text.toUpperCase()).getWidth());
}

std::vector<juce::Rectangle<int>> widgetBounds (const juce::Component& panel)
{
    std::vector<juce::Rectangle<int>> bounds;

    for (auto* child : panel.getChildren())
        bounds.push_back (child->getBounds());

    return bounds;
}

/** The run that draws `caption` in capitals at `size`, or null. */
const vd::test::TextRun* captionRun (const std::vector<vd::test::TextRun>& runs, const juce::String& caption, float size)
{
    const auto glyphs = vd::test::glyphsOf (captionFont (size), caption.toUpperCase());

    for (const auto& run : runs)
        if (run.glyphs == glyphs && std::abs (run.font.getHeight() - size) < 0.01f)
            return &run;

    return nullptr;
}

class ParameterPanelLayout : public testing::Test
{
protected:
    vd::test::ParameterHost host;
};

//==============================================================================
// Side by side: columns for a height

struct ColumnCase
{
    int height;
    int idealWidth;
    std::vector<juce::Point<int>> knobs;   // top left of each knob
};

void PrintTo (const ColumnCase& c, std::ostream* os)    { *os << "height " << c.height; }

class ParameterPanelColumns : public ParameterPanelLayout, public testing::WithParamInterface<ColumnCase> {};

TEST_P (ParameterPanelColumns, RowsPerColumnFollowTheHeight)
{
    const auto& c = GetParam();
    ParameterPanel panel (host.state, Orientation::sideBySide, false);
    panel.addSection ("Bar", fiveKnobs);

    EXPECT_EQ (panel.getIdealSize (c.height), c.idealWidth);

    panel.setSize (c.idealWidth, c.height);
    const auto bounds = widgetBounds (panel);
    ASSERT_EQ (bounds.size(), c.knobs.size());

    // Knobs are 48 px squares centred at the top of their 62 px cells.
    for (size_t i = 0; i < bounds.size(); ++i)
        EXPECT_EQ (bounds[i], juce::Rectangle<int> (c.knobs[i].x, c.knobs[i].y, 48, 48)) << "knob " << i;
}

INSTANTIATE_TEST_SUITE_P (Heights, ParameterPanelColumns, testing::Values (
    // (200 - 24) / 66 = 2 rows: the column widens from 62 until three knobs share a
    // row (62 + 8 + 62 + 8 + 62 = 202) and holds 3 + 2.
    ColumnCase { 200, 4 + 202 + 4, { { 11, 24 }, { 81, 24 }, { 151, 24 }, { 11, 90 }, { 81, 90 } } },
    ColumnCase { 156, 4 + 202 + 4, { { 11, 24 }, { 81, 24 }, { 151, 24 }, { 11, 90 }, { 81, 90 } } },
    // One row: every knob in it.
    ColumnCase { 155, 4 + 342 + 4, { { 11, 24 }, { 81, 24 }, { 151, 24 }, { 221, 24 }, { 291, 24 } } },
    ColumnCase { 100, 4 + 342 + 4, { { 11, 24 }, { 81, 24 }, { 151, 24 }, { 221, 24 }, { 291, 24 } } },
    ColumnCase { 0, 4 + 342 + 4, { { 11, 24 }, { 81, 24 }, { 151, 24 }, { 221, 24 }, { 291, 24 } } },
    // Four rows: the first width that needs fewer than four (two knobs a row) is taken.
    ColumnCase { 300, 4 + 132 + 4, { { 11, 24 }, { 81, 24 }, { 11, 90 }, { 81, 90 }, { 11, 156 } } }),
    [] (const auto& testCase) { return "height" + std::to_string (testCase.param.height); });

TEST_F (ParameterPanelLayout, ColumnsFollowEachOtherWithFortyPixelsBetween)
{
    ParameterPanel panel (host.state, Orientation::sideBySide, false);
    panel.addSection ("Bar", fiveKnobs);
    panel.addSection ("Scale", { "midi_scale" });
    panel.addSection ("Gate", { "midi_gate" });

    EXPECT_EQ (panel.getIdealSize (200), 4 + 202 + 40 + 116 + 40 + 62 + 4);

    panel.setSize (panel.getIdealSize (200), 200);
    const auto bounds = widgetBounds (panel);
    ASSERT_EQ (bounds.size(), 7u);
    EXPECT_EQ (bounds[5], juce::Rectangle<int> (4 + 202 + 40, 24 + 12, 116, 24)) << "combo box, centred on the knob band";
    EXPECT_EQ (bounds[6], juce::Rectangle<int> (4 + 202 + 40 + 116 + 40 + 7, 24, 48, 48)) << "knob";
}

TEST_F (ParameterPanelLayout, AColumnIsAtLeastAsWideAsItsTitle)
{
    const juce::String title = "Everything the scan bar does";
    ParameterPanel panel (host.state, Orientation::sideBySide, false);
    panel.addSection (title, { "bar1_x" });
    ASSERT_GT (captionWidth (title, 9.0f), 62);

    EXPECT_EQ (panel.getIdealSize (200), 4 + captionWidth (title, 9.0f) + 4);
}

TEST_F (ParameterPanelLayout, OneRowPerColumnNeverOpensASecondRow)
{
    // 28 knobs need 28 x 62 + 27 x 8 = 1952 px in one row, more than the search for a
    // width may add (1600 px): it gives up, and the row still holds them all.
    juce::StringArray ids;

    for (int bar = 0; bar < 4; ++bar)
        for (const auto* suffix : { "x", "y", "angle", "length", "rate", "channel", "octave" })
            ids.add (vd::pid::barId (bar, suffix));

    ParameterPanel panel (host.state, Orientation::sideBySide, false);
    panel.addSection ("Bars", ids);

    EXPECT_EQ (panel.getIdealSize (100), 4 + 1952 + 4);

    panel.setSize (panel.getIdealSize (100), 100);
    const auto bounds = widgetBounds (panel);
    ASSERT_EQ (bounds.size(), 28u);

    for (size_t i = 0; i < bounds.size(); ++i)
        EXPECT_EQ (bounds[i].getPosition(), juce::Point<int> (4 + 7 + 70 * (int) i, 24)) << "knob " << i;
}

//==============================================================================
// Cells by kind

struct CellCase
{
    const char* id;
    bool compact;
    int cellWidth;   // 0: the width that the caption needs, worked out in the test
};

void PrintTo (const CellCase& c, std::ostream* os)      { *os << c.id << (c.compact ? " compact" : " normal"); }

class ParameterPanelCells : public ParameterPanelLayout, public testing::WithParamInterface<CellCase> {};

TEST_P (ParameterPanelCells, EachKindTakesItsCell)
{
    const auto& c = GetParam();
    ParameterPanel panel (host.state, Orientation::stacked, c.compact);
    panel.addSection ("Cell", { c.id });
    panel.setSize (400, panel.getIdealSize (400));

    auto* parameter = host.state.getParameter (c.id);
    auto* widget = panel.getChildComponent (0);
    ASSERT_NE (widget, nullptr);

    const auto knobCell = c.compact ? 54 : 62;
    const auto knobSize = c.compact ? 44 : 48;
    const auto label = vd::ui::shortParameterLabel (parameter->getName (64));
    auto cellWidth = c.cellWidth;

    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
    {
        if (cellWidth == 0)
            cellWidth = juce::jmax (captionWidth (label, 8.75f) + 34, knobCell + 10);

        // Toggles and combo boxes fill their cell, 24 high, centred on the knob band.
        EXPECT_NE (dynamic_cast<juce::ToggleButton*> (widget), nullptr);
        EXPECT_EQ (widget->getBounds(), juce::Rectangle<int> (0, 20 + (knobSize - 24) / 2, cellWidth, 24));
    }
    else if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
    {
        EXPECT_NE (dynamic_cast<juce::ComboBox*> (widget), nullptr);
        EXPECT_EQ (widget->getBounds(), juce::Rectangle<int> (0, 20 + (knobSize - 24) / 2, cellWidth, 24));
    }
    else
    {
        if (cellWidth == 0)
            cellWidth = juce::jmax (captionWidth (label, 8.5f) + 6, knobCell);

        EXPECT_NE (dynamic_cast<juce::Slider*> (widget), nullptr);
        EXPECT_EQ (widget->getBounds(), juce::Rectangle<int> ((cellWidth - knobSize) / 2, 20, knobSize, knobSize));
    }
}

INSTANTIATE_TEST_SUITE_P (Kinds, ParameterPanelCells, testing::Values (
    CellCase { "midi_on", false, 0 },        // "MIDI Out": its caption and the dot
    CellCase { "bar1_on", false, 72 },       // "On": the smallest toggle, a knob cell + 10
    CellCase { "bar1_on", true, 64 },
    CellCase { "midi_scale", false, 116 },
    CellCase { "midi_scale", true, 98 },
    CellCase { "bar1_x", false, 62 },
    CellCase { "bar1_x", true, 54 },
    CellCase { "mod_density", false, 0 },    // "Activity → Density": wider than a knob cell
    CellCase { "mod_density", true, 0 }),
    [] (const auto& testCase)
    {
        return juce::String (testCase.param.id).removeCharacters ("_").toStdString() + (testCase.param.compact ? "Compact" : "Normal");
    });

//==============================================================================
// Stacked: sections for a width

struct StackCase
{
    bool compact;
    int width;
    int idealHeight;
    std::vector<juce::Point<int>> knobs;
};

void PrintTo (const StackCase& c, std::ostream* os)     { *os << (c.compact ? "compact, width " : "normal, width ") << c.width; }

class ParameterPanelStacks : public ParameterPanelLayout, public testing::WithParamInterface<StackCase> {};

TEST_P (ParameterPanelStacks, RowsWrapAtTheWidth)
{
    const auto& c = GetParam();
    ParameterPanel panel (host.state, Orientation::stacked, c.compact);
    panel.addSection ("Bar", fiveKnobs);

    EXPECT_EQ (panel.getIdealSize (c.width), c.idealHeight);

    panel.setSize (c.width, c.idealHeight);
    const auto bounds = widgetBounds (panel);
    ASSERT_EQ (bounds.size(), c.knobs.size());
    const auto knob = c.compact ? 44 : 48;

    for (size_t i = 0; i < bounds.size(); ++i)
        EXPECT_EQ (bounds[i], juce::Rectangle<int> (c.knobs[i].x, c.knobs[i].y, knob, knob)) << "knob " << i;
}

INSTANTIATE_TEST_SUITE_P (Widths, ParameterPanelStacks, testing::Values (
    // Compact cells of 54: the fifth knob would end at 4 x 62 + 54 = 302 > 300, so it
    // opens a second row: 20 + 2 x 62 = 144 high.
    StackCase { true, 300, 144, { { 5, 20 }, { 67, 20 }, { 129, 20 }, { 191, 20 }, { 5, 82 } } },
    StackCase { true, 302, 82, { { 5, 20 }, { 67, 20 }, { 129, 20 }, { 191, 20 }, { 253, 20 } } },
    StackCase { false, 300, 20 + 2 * 66, { { 7, 20 }, { 77, 20 }, { 147, 20 }, { 217, 20 }, { 7, 86 } } },
    // Narrower than a cell: one knob a row.
    StackCase { true, 10, 20 + 5 * 62, { { 5, 20 }, { 5, 82 }, { 5, 144 }, { 5, 206 }, { 5, 268 } } }),
    [] (const auto& testCase) { return (testCase.param.compact ? "compact" : "normal") + std::to_string (testCase.param.width); });

TEST_F (ParameterPanelLayout, StackedSectionsAreSixPixelsApart)
{
    ParameterPanel panel (host.state, Orientation::stacked, true);
    panel.addSection ("Bar", fiveKnobs);
    panel.addSection ("Nothing known", { "no_such_id", "bar9_x" });   // still one row
    panel.addSection ("Scale", { "midi_scale" });

    EXPECT_EQ (panel.getIdealSize (300), 144 + 6 + 82 + 6 + 82);

    panel.setSize (300, panel.getIdealSize (300));
    const auto bounds = widgetBounds (panel);
    ASSERT_EQ (bounds.size(), 6u);
    EXPECT_EQ (bounds[5], juce::Rectangle<int> (0, 144 + 6 + 82 + 6 + 20 + 10, 98, 24));
}

TEST_F (ParameterPanelLayout, WithoutSectionsNothingIsNeeded)
{
    for (const auto orientation : { Orientation::sideBySide, Orientation::stacked })
    {
        ParameterPanel panel (host.state, orientation, false);

        for (const auto size : { 0, 100, 1000 })
            EXPECT_EQ (panel.getIdealSize (size), 0) << size;

        panel.addSection ("Bar", fiveKnobs);
        EXPECT_GT (panel.getIdealSize (200), 0);

        panel.clearSections();
        EXPECT_EQ (panel.getIdealSize (200), 0);
        EXPECT_EQ (panel.getNumChildComponents(), 0) << "the widgets go with their sections";
    }
}

TEST_F (ParameterPanelLayout, IdsThatNameNoParameterAreSkipped)
{
    const juce::String title = "Unknown";
    ParameterPanel panel (host.state, Orientation::sideBySide, false);
    panel.addSection (title, { "nothing", "bar0_x", "" });

    EXPECT_EQ (panel.getNumChildComponents(), 0);
    EXPECT_EQ (panel.getIdealSize (200), 4 + captionWidth (title, 9.0f) + 4) << "a section without controls is its title";

    panel.addSection ("Bar", { "nothing", "bar1_x", "bar1_y" });
    EXPECT_EQ (panel.getNumChildComponents(), 2);
}

TEST_F (ParameterPanelLayout, ControlsAreChosenByKindAndNamedInFull)
{
    ParameterPanel panel (host.state, Orientation::sideBySide, false);
    panel.addSection ("Mixed", { "midi_on", "midi_scale", "midi_low", "gr_size", "cc3_num" });

    auto* toggle = widgetNamed<juce::ToggleButton> (panel, "MIDI Out");
    auto* combo = widgetNamed<juce::ComboBox> (panel, "Scale");
    auto* note = widgetNamed<juce::Slider> (panel, "Lowest Note");
    auto* size = widgetNamed<juce::Slider> (panel, "Grain Size");
    auto* number = widgetNamed<juce::Slider> (panel, "CC 3 Number");
    ASSERT_TRUE (toggle != nullptr && combo != nullptr && note != nullptr && size != nullptr && number != nullptr);

    EXPECT_EQ (toggle->getButtonText(), "MIDI Out");

    // The choices in order, item ids from 1, the stored choice selected.
    ASSERT_EQ (combo->getNumItems(), 19);
    EXPECT_EQ (combo->getItemText (0), "Chromatic");
    EXPECT_EQ (combo->getItemId (0), 1);
    EXPECT_EQ (combo->getItemText (18), "In-Sen");
    EXPECT_EQ (combo->getSelectedId(), 12) << "Minor Pentatonic";

    // Knobs: the ring of the look, dragged 220 px for the whole range, the parameter's
    // own range and text, and a return to the default.
    for (auto* knob : { note, size, number })
    {
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FLOAT_EQ (knob->getRotaryParameters().startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
        EXPECT_FLOAT_EQ (knob->getRotaryParameters().endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
        EXPECT_TRUE (knob->getRotaryParameters().stopAtEnd);
        EXPECT_EQ (knob->getMouseDragSensitivity(), 220);
        EXPECT_FALSE (knob->getVelocityBasedMode());
        EXPECT_TRUE (knob->isDoubleClickReturnEnabled());
    }

    EXPECT_EQ (note->getTextFromValue (note->getValue()), "C2");
    EXPECT_DOUBLE_EQ (note->getDoubleClickReturnValue(), 48.0);
    EXPECT_EQ (size->getTextFromValue (size->getValue()), "120 ms");
    EXPECT_NEAR (size->getDoubleClickReturnValue(), 120.0, 1.0e-3);
    EXPECT_NEAR (size->getMaximum(), 1000.0, 1.0e-6);
    EXPECT_DOUBLE_EQ (number->getDoubleClickReturnValue(), 71.0);
}

//==============================================================================
// Painting

class ParameterPanelPainting : public ParameterPanelLayout
{
protected:
    LookAndFeel lookAndFeel;

    juce::Image render (juce::Component& component, float scale = 1.0f)
    {
        component.setLookAndFeel (&lookAndFeel);
        return vd::test::renderComponent (component, colours::window, scale);
    }
};

TEST_F (ParameterPanelPainting, TitlesAndCaptionsInCapitals)
{
    ParameterPanel panel (host.state, Orientation::sideBySide, false);
    panel.setLookAndFeel (&lookAndFeel);
    panel.addSection ("Motion & shape", fiveKnobs);
    panel.addSection ("Notes", { "midi_on", "midi_scale" });
    panel.setSize (panel.getIdealSize (200), 200);
    const auto runs = textOf (panel);

    // Section titles: 9 px capitals in the secondary text colour at 0.7.
    for (const auto* title : { "Motion & shape", "Notes" })
    {
        const auto* run = captionRun (runs, title, 9.0f);
        ASSERT_NE (run, nullptr) << title;
        EXPECT_EQ (run->colour, colours::textSecondary.withMultipliedAlpha (0.7f)) << title;
        EXPECT_LT (run->positions.front().y, 12.0f) << title;
    }

    // Knob and box captions: 8.5 px, dim at rest, centred under their widget.
    for (const auto* caption : { "X", "Angle", "Rate", "Scale" })
    {
        const auto* run = captionRun (runs, caption, 8.5f);
        ASSERT_NE (run, nullptr) << caption;
        EXPECT_EQ (run->colour, colours::textTertiary) << caption;
    }

    auto* angle = widgetNamed<juce::Slider> (panel, "Bar 1 Angle");
    const auto* angleRun = captionRun (runs, "Angle", 8.5f);
    const auto width = juce::GlyphArrangement::getStringBounds (captionFont (8.5f), "ANGLE").getWidth();
    EXPECT_NEAR (angleRun->positions.front().x + width / 2.0f, (float) angle->getBounds().getCentreX(), 1.5f);
    EXPECT_GT (angleRun->positions.front().y, (float) angle->getBottom() + 2.0f);
    EXPECT_LT (angleRun->positions.front().y, (float) angle->getBottom() + 2.0f + 12.0f);

    // A toggle's caption is its own (8.75 px, lit when on); the panel adds none.
    EXPECT_NE (captionRun (runs, "MIDI Out", 8.75f), nullptr);
    EXPECT_EQ (captionRun (runs, "MIDI Out", 8.5f), nullptr);
}

TEST_F (ParameterPanelPainting, AHairlineDividesNeighbouringColumns)
{
    ParameterPanel panel (host.state, Orientation::sideBySide, false);
    panel.addSection ("Bar", fiveKnobs);        // 4..206
    panel.addSection ("Scale", { "midi_scale" }); // 246..362
    panel.setSize (500, 200);
    const auto image = render (panel);
    vd::test::saveEditorImage (image, "parameter-panel-dividers");

    // In the middle of the 40 px gap, from 2 px below the top to 8 px above the bottom.
    for (const auto y : { 2, 100, 193 })
    {
        EXPECT_EQ (image.getPixelAt (226, y), colours::hairline) << y;
        EXPECT_EQ (image.getPixelAt (225, y), colours::window) << y;
        EXPECT_EQ (image.getPixelAt (227, y), colours::window) << y;
    }

    EXPECT_EQ (image.getPixelAt (226, 1), colours::window);
    EXPECT_EQ (image.getPixelAt (226, 194), colours::window);

    // None after the last column, and none between stacked sections.
    for (int y = 0; y < 200; ++y)
        EXPECT_EQ (image.getPixelAt (382, y), colours::window) << y;

    ParameterPanel stacked (host.state, Orientation::stacked, true);
    stacked.addSection ("Bar", fiveKnobs);
    stacked.addSection ("Scale", { "midi_scale" });
    stacked.setSize (300, stacked.getIdealSize (300));
    const auto stackedImage = render (stacked);

    for (int x = 0; x < stackedImage.getWidth(); ++x)
        EXPECT_LT (vd::test::countPixelsNear (stackedImage, { x, 0, 1, stackedImage.getHeight() }, colours::hairline, 0), 20) << x;
}

TEST_F (ParameterPanelPainting, LongCaptionsShrinkInQuarterSteps)
{
    // Choices whose captions are wider than a combo cell and its 6 px margins.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "short", 1 }, "Mode",
                                                              juce::StringArray { "A", "B" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "longer", 1 }, "Velocity From Which Bar",
                                                              juce::StringArray { "A", "B" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "longest", 1 },
                                                              "A choice whose caption can never fit its box",
                                                              juce::StringArray { "A", "B" }, 0));
    vd::test::TreeHost tree (std::move (layout));

    ParameterPanel panel (tree.state, Orientation::stacked, true);
    panel.setLookAndFeel (&lookAndFeel);
    panel.addSection ("Choices", { "short", "longer", "longest" });
    panel.setSize (98, panel.getIdealSize (98));
    const auto runs = textOf (panel);
    const auto room = 98.0f + 12.0f;

    // A caption too wide even at the smallest size is cut at the box's edge: its run
    // holds the glyphs that fit.
    const auto sizeOf = [&] (const juce::String& caption)
    {
        for (const auto& run : runs)
        {
            const auto whole = vd::test::glyphsOf (captionFont (run.font.getHeight()), caption.toUpperCase());

            if (run.glyphs.size() > 1 && run.glyphs.size() <= whole.size()
                && std::equal (run.glyphs.begin(), run.glyphs.end(), whole.begin()))
                return run.font.getHeight();
        }

        return 0.0f;
    };

    EXPECT_FLOAT_EQ (sizeOf ("Mode"), 8.5f);

    // The largest quarter step below 8.5 at which it fits.
    const auto longer = sizeOf ("Velocity From Which Bar");
    ASSERT_GT (juce::GlyphArrangement::getStringBounds (captionFont (8.5f), "VELOCITY FROM WHICH BAR").getWidth(), room);
    EXPECT_LT (longer, 8.5f);
    EXPECT_GT (longer, 7.0f);
    EXPECT_FLOAT_EQ (std::fmod (8.5f - longer, 0.25f), 0.0f);
    EXPECT_LE (juce::GlyphArrangement::getStringBounds (captionFont (longer), "VELOCITY FROM WHICH BAR").getWidth(), room);
    EXPECT_GT (juce::GlyphArrangement::getStringBounds (captionFont (longer + 0.25f), "VELOCITY FROM WHICH BAR").getWidth(), room);

    // Never below 7, fitting or not.
    EXPECT_FLOAT_EQ (sizeOf ("A choice whose caption can never fit its box"), 7.0f);
}

/** Tests that show the panel on the display and move its pointer; they take turns. */
class ParameterPanelOnScreen : public ParameterPanelPainting {};

TEST_F (ParameterPanelOnScreen, CaptionsLightWhileTheirWidgetIsUnderThePointer)
{
    ParameterPanel panel (host.state, Orientation::sideBySide, false);
    panel.setLookAndFeel (&lookAndFeel);
    panel.addSection ("Bar", fiveKnobs);
    panel.addSection ("Notes", { "midi_scale" });
    panel.setSize (panel.getIdealSize (200), 200);

    auto* angle = widgetNamed<juce::Slider> (panel, "Bar 1 Angle");
    auto* scale = widgetNamed<juce::ComboBox> (panel, "Scale");
    vd::test::ScreenPointer pointer (panel);

    const auto captionColours = [&]
    {
        const auto runs = textOf (panel);
        std::map<juce::String, juce::Colour> result;

        for (const auto* caption : { "X", "Angle", "Scale" })
            if (const auto* run = captionRun (runs, caption, 8.5f))
                result[caption] = run->colour;

        return result;
    };

    ASSERT_TRUE (pointer.hover (*angle, { 24.0f, 24.0f }));
    auto lit = captionColours();
    EXPECT_EQ (lit["Angle"], colours::textSecondary);
    EXPECT_EQ (lit["X"], colours::textTertiary);
    EXPECT_EQ (lit["Scale"], colours::textTertiary);

    // Over the box's text, the box's caption lights.
    ASSERT_TRUE (pointer.hover (*scale, { 30.0f, 12.0f }));
    lit = captionColours();
    EXPECT_EQ (lit["Scale"], colours::textSecondary);
    EXPECT_EQ (lit["Angle"], colours::textTertiary);

    ASSERT_TRUE (pointer.leave());
    lit = captionColours();
    EXPECT_EQ (lit["Scale"], colours::textTertiary);
}

/** A panel that notes which part of it was painted on the display. */
struct WatchedPanel : public ParameterPanel
{
    using ParameterPanel::ParameterPanel;

    void paint (juce::Graphics& g) override
    {
        painted = painted.getUnion (g.getClipBounds());
        ParameterPanel::paint (g);
    }

    juce::Rectangle<int> painted;
};

TEST_F (ParameterPanelOnScreen, ThePointerEnteringOrLeavingAWidgetRepaintsThePanel)
{
    // A caption lies outside its widget: the widget repainting itself would leave it stale.
    WatchedPanel panel (host.state, Orientation::sideBySide, false);
    panel.setLookAndFeel (&lookAndFeel);
    panel.addSection ("Bar", fiveKnobs);
    panel.setSize (panel.getIdealSize (200), 200);

    auto* angle = widgetNamed<juce::Slider> (panel, "Bar 1 Angle");
    vd::test::ScreenPointer pointer (panel);
    const auto whole = panel.getLocalBounds();

    ASSERT_TRUE (vd::test::waitUntil ([&] { return panel.painted == whole; }));

    panel.painted = {};
    ASSERT_TRUE (pointer.hover (*angle, { 24.0f, 24.0f }));
    EXPECT_TRUE (vd::test::waitUntil ([&] { return panel.painted == whole; })) << "entering";

    panel.painted = {};
    ASSERT_TRUE (pointer.leave());
    EXPECT_TRUE (vd::test::waitUntil ([&] { return panel.painted == whole; })) << "leaving";

    // The end of a drag, for a caption that was lit while dragging.
    panel.painted = {};
    pointer.press (*angle, { 24.0f, 24.0f });
    pointer.dragTo (*angle, { 24.0f, 10.0f });
    vd::test::pumpMessagesFor (50);
    panel.painted = {};
    pointer.release();
    EXPECT_TRUE (vd::test::waitUntil ([&] { return panel.painted == whole; })) << "releasing";
}

//==============================================================================
// Pictures for people

TEST_F (ParameterPanelPainting, ReferencePictures)
{
    // The columns of the scan page at its usual height, and the bar inspector's
    // stacked compact sections at its usual width.
    ParameterPanel columns (host.state, Orientation::sideBySide, false);
    columns.addSection ("Video", { "video_sync", "video_speed", "video_offset", "video_loop", "video_play" });
    columns.addSection ("Scan", { "scan_width", "scan_smooth", "scan_hysteresis" });
    columns.addSection ("Pitch", { "midi_on", "midi_root", "midi_scale", "midi_pitch_src", "midi_low", "midi_high" });
    columns.addSection ("Trigger", { "midi_trigger", "midi_grid", "midi_gate", "midi_maxpoly", "midi_thru" });
    columns.addSection ("Velocity", { "midi_vel_src", "midi_vel_min", "midi_vel_max" });
    columns.setSize (columns.getIdealSize (226), 226);
    const auto columnsImage = render (columns, 2.0f);
    vd::test::saveEditorImage (columnsImage, "parameter-panel-scan-and-midi");

    ParameterPanel stack (host.state, Orientation::stacked, true);
    stack.addSection ("Scan", { "bar1_on", "bar1_mode", "bar1_sweep" });
    stack.addSection ("Motion & shape", { "bar1_rate", "bar1_x", "bar1_y", "bar1_angle", "bar1_length" });
    stack.addSection ("Notes", { "bar1_segments", "bar1_threshold", "bar1_channel", "bar1_octave" });
    stack.setSize (368, stack.getIdealSize (368));
    const auto stackImage = render (stack, 2.0f);
    vd::test::saveEditorImage (stackImage, "parameter-panel-bar-inspector");

    // A widget for every parameter, all inside the panels.
    EXPECT_EQ (columns.getNumChildComponents(), 22);
    EXPECT_EQ (stack.getNumChildComponents(), 12);

    for (auto* panel : { &columns, &stack })
        for (auto* child : panel->getChildren())
            EXPECT_TRUE (panel->getLocalBounds().contains (child->getBounds())) << child->getBounds().toString();
}

} // namespace
