/*
 * Builds parameter widgets grouped in titled sections and flows them into rows, with the sections
 * stacked or side by side. createControl() picks a knob, toggle or combo box from the parameter's
 * type and binds it to the state. place() works out the geometry without touching a widget, so
 * getIdealSize() can measure with the same code that layout() applies. paint() then draws titles,
 * dividers and captions from the bounds layout() stored. addSection() lays out within the current
 * size, so the owner has to resize the panel when the ideal size changes.
 */
#include "editor/ParameterPanel.h"

#include "editor/LookAndFeel.h"
#include "editor/ParameterLabel.h"

namespace vd::ui
{

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // Knobs
    constexpr float knobStartAngle = 1.25f * pi;     // clockwise from the top
    // 495 degrees, or 135 past a full turn: the knob sweeps 270 degrees from lower left over the
    // top to lower right. The end has to stay above the start, hence the value beyond 2 pi.
    constexpr float knobEndAngle = 2.75f * pi;
    constexpr int knobDragDistance = 220;            // pixels of drag for the whole range
    constexpr int nameLength = 64;                   // longest parameter name asked for

    // Cells and sections
    constexpr int stackedHeaderHeight = 20;
    constexpr int sideBySideHeaderHeight = 24;
    constexpr int cellGap = 8;
    constexpr int stackedSectionGap = 6;
    constexpr int columnMargin = 4;                  // before the first and after the last column
    constexpr int columnGap = 40;
    constexpr int widgetHeight = 24;                 // combo boxes and toggles
    constexpr int toggleCaptionRoom = 34;            // dot and padding beside a toggle's caption
    constexpr int toggleExtraWidth = 10;             // a toggle is at least this wider than a knob
    constexpr int lastRow = 999;                     // controls past this row stay in it
    constexpr int widenStep = 4;
    constexpr int maxWidenings = 400;
    // Equals widenStep times maxWidenings, the width the search has already reached when it gives
    // up, so the three belong together.
    constexpr int givenUpWidening = 1600;

    // Captions
    constexpr float titleSize = 9.0f;
    constexpr float titleHeight = 12.0f;
    constexpr float titleRightRoom = 20.0f;
    constexpr float titleAlpha = 0.7f;
    constexpr float knobLabelSize = 8.5f;
    constexpr float toggleLabelSize = 8.75f;
    constexpr float labelSmallestSize = 7.0f;
    constexpr float labelShrinkStep = 0.25f;
    constexpr int labelOverhang = 6;                 // a label may reach this far past its cell
    constexpr int labelGap = 2;                      // between widget band and label
    constexpr int labelHeight = 12;

    // Dividers between columns, in the middle of their gap
    constexpr int dividerTop = 2;
    constexpr int dividerShortening = 8;

    int roundedCaptionWidth (const juce::String& text, float size)
    {
        return (int) std::ceil (LookAndFeel::capsWidth (text, size));
    }

    /** The caption size at which a control's label fits `room`, in steps down to the
        smallest size, which is used whether it fits or not. */
    float labelSizeFor (const juce::String& label, float room)
    {
        // Sizes from 8.5 down to 7.25 are measured in turn; 7 is returned unmeasured, which ends
        // the loop even for a caption that cannot fit.
        auto size = knobLabelSize;

        while (LookAndFeel::capsWidth (label, size) > room)
        {
            size -= labelShrinkStep;

            if (size <= labelSmallestSize)
                return labelSmallestSize;
        }

        return size;
    }

    /** Fills rows left to right up to `limit`: where each cell goes, as (x, row). A
        control opens a new row when it would pass the limit, while `mayWrap (row)`. */
    template <typename MayWrap>
    std::vector<juce::Point<int>> fillRows (const std::vector<int>& widths, int limit, MayWrap mayWrap)
    {
        std::vector<juce::Point<int>> spots;
        int x = 0, row = 0;

        for (const auto width : widths)
        {
            // The test on x keeps a cell wider than the limit from leaving an empty row before it:
            // it starts a row and runs past the edge. The gap after a cell does not count. With
            // widths 50, 50, 50 and a limit of 110, the second cell ends at 108 and stays at (58,
            // 0); the third would end at 166 and goes to (0, 1).
            if (x > 0 && x + width > limit && mayWrap (row))
            {
                ++row;
                x = 0;
            }

            spots.push_back ({ x, row });
            x += width + cellGap;
        }

        return spots;
    }

    // Gives the index of the last row, one less than the rows used, because rows open one at a
    // time. No cells also give 0.
    int wrapsOf (const std::vector<int>& widths, int limit)
    {
        const auto spots = fillRows (widths, limit, [] (int row) { return row < lastRow; });
        return spots.empty() ? 0 : spots.back().y;
    }
}

//==============================================================================
ParameterPanel::ParameterPanel (juce::AudioProcessorValueTreeState& stateToUse, Orientation orientationToUse, bool compact)
    : state (stateToUse),
      orientation (orientationToUse),
      metrics (compact ? compactMetrics : normalMetrics),
      headerHeight (orientationToUse == Orientation::stacked ? stackedHeaderHeight : sideBySideHeaderHeight)
{
}

ParameterPanel::~ParameterPanel() = default;

// An id the state does not know is skipped, but the section is kept even if that leaves it without
// controls, and its title still takes up room.
void ParameterPanel::addSection (const juce::String& title, const juce::StringArray& parameterIds)
{
    auto section = std::make_unique<Section>();
    section->title = title;

    for (const auto& id : parameterIds)
        if (auto control = createControl (id))
            section->controls.push_back (std::move (control));

    sections.push_back (std::move (section));
    resized();
    repaint();
}

void ParameterPanel::clearSections()
{
    // Destroying the widgets also takes them out of this component, so they need no separate
    // removal. The panel keeps its size.
    sections.clear();
    repaint();
}

int ParameterPanel::getIdealSize (int size) const
{
    // The argument is the width when stacked and the height when side by side, and the result is
    // the other dimension. The zero stands in for the one place() ignores.
    return orientation == Orientation::stacked ? place (size, 0).extent : place (0, size).extent;
}

//==============================================================================
std::unique_ptr<ParameterPanel::Control> ParameterPanel::createControl (const juce::String& parameterId)
{
    auto* parameter = state.getParameter (parameterId);

    if (parameter == nullptr)
        return nullptr;

    auto control = std::make_unique<Control>();
    // The full name is kept for the tooltip, since the short label may have lost the prefix that
    // tells two controls apart.
    const auto name = parameter->getName (nameLength);
    control->label = shortParameterLabel (name);

    // The type decides the widget: whatever is neither a bool nor a choice parameter, such as a
    // float or an int, falls through to the knob.
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
    {
        control->kind = Control::Kind::toggle;
        control->toggle = std::make_unique<juce::ToggleButton> (control->label);
        control->toggle->setTooltip (name);
        addAndMakeVisible (*control->toggle);
        control->buttonAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            state, parameterId, *control->toggle);
    }
    else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        control->kind = Control::Kind::combo;
        control->comboBox = std::make_unique<juce::ComboBox>();
        // The items go in before the attachment is made, because the attachment selects the
        // current choice at once and needs the list to select from. Ids start at 1, as a combo box
        // reserves 0 for no selection.
        control->comboBox->addItemList (choice->choices, 1);
        control->comboBox->setTooltip (name);
        // The box's own label and button take the pointer: hear them too, so the
        // caption lights while any part of the box is under it.
        control->comboBox->addMouseListener (this, true);
        addAndMakeVisible (*control->comboBox);
        control->comboBoxAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            state, parameterId, *control->comboBox);
    }
    else
    {
        control->kind = Control::Kind::knob;
        control->slider = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        auto& slider = *control->slider;
        slider.setRotaryParameters (knobStartAngle, knobEndAngle, true);
        slider.setRepaintsOnMouseActivity (true);
        slider.setVelocityBasedMode (false);
        slider.setMouseDragSensitivity (knobDragDistance);
        slider.setTooltip (name);
        // The slider repaints itself on hover, but its caption is painted by the panel, so the
        // panel has to hear the pointer too.
        slider.addMouseListener (this, false);
        addAndMakeVisible (slider);
        // The attachment works in the parameter's own units, while getDefaultValue() is normalised
        // from 0 to 1; the return value set below is converted for that reason.
        control->sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            state, parameterId, slider);

        // After the attachment, which gives the slider the parameter's range.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);
    }

    return control;
}

int ParameterPanel::widthOf (const Control& control) const
{
    switch (control.kind)
    {
        case Control::Kind::combo:
            return metrics.comboWidth;

        case Control::Kind::toggle:
            // The caption sits inside the toggle, so its width and the dot's room set the cell,
            // with a minimum a little above a knob's.
            return juce::jmax (roundedCaptionWidth (control.label, toggleLabelSize) + toggleCaptionRoom,
                               metrics.knobCell + toggleExtraWidth);

        case Control::Kind::knob:
        default:
            // The caption is measured at full size here, so a knob's cell grows to hold it and its
            // label needs no shrinking later.
            return juce::jmax (roundedCaptionWidth (control.label, knobLabelSize) + labelOverhang, metrics.knobCell);
    }
}

//==============================================================================
ParameterPanel::Placement ParameterPanel::place (int width, int height) const
{
    return orientation == Orientation::stacked ? placeStacked (width) : placeSideBySide (height);
}

ParameterPanel::Placement ParameterPanel::placeStacked (int width) const
{
    Placement placement;
    // A width below one knob cell, such as 0 before the panel is sized, still gives the rows a
    // usable limit.
    const auto limit = juce::jmax (metrics.knobCell, width);
    int top = 0;

    for (const auto& section : sections)
    {
        std::vector<int> widths;

        for (const auto& control : section->controls)
            widths.push_back (widthOf (*control));

        const auto spots = fillRows (widths, limit, [] (int row) { return row < lastRow; });

        for (size_t i = 0; i < spots.size(); ++i)
            placement.cells.push_back ({ spots[i].x, top + headerHeight + spots[i].y * metrics.rowHeight,
                                         widths[i], metrics.rowHeight });

        // A section without controls still takes the height of one row.
        const auto rows = spots.empty() ? 1 : spots.back().y + 1;
        const auto sectionHeight = headerHeight + rows * metrics.rowHeight;
        placement.sectionBounds.push_back ({ 0, top, width, sectionHeight });
        top += sectionHeight + stackedSectionGap;
    }

    // Takes off the gap added after the last section; with no sections that would give -6, so the
    // result is held at 0.
    placement.extent = juce::jmax (0, top - stackedSectionGap);
    return placement;
}

ParameterPanel::Placement ParameterPanel::placeSideBySide (int height) const
{
    Placement placement;
    auto rowsPerColumn = (height - headerHeight) / metrics.rowHeight;

    // A height too small for even one row, where the division gives zero or less, still counts as
    // one row.
    if (rowsPerColumn < 2)
        rowsPerColumn = 1;

    int left = columnMargin;

    for (const auto& section : sections)
    {
        std::vector<int> widths;
        auto columnWidth = metrics.knobCell;

        for (const auto& control : section->controls)
        {
            widths.push_back (widthOf (*control));
            columnWidth = juce::jmax (columnWidth, widths.back());
        }

        // The narrowest column, in steps, whose controls fit in the rows there are.
        if (! widths.empty())
        {
            const auto startWidth = columnWidth;
            int widenings = 0;

            // wrapsOf() is one less than the rows needed, so reaching rowsPerColumn means one row
            // too many. Four controls of 50 px with two rows and a start at 50 need 108 px for two
            // side by side; steps of 4 stop at 110, where one wrap is left. The cap on widenings
            // ends the search for a very long section.
            while (wrapsOf (widths, columnWidth) >= rowsPerColumn)
            {
                if (++widenings > maxWidenings)
                {
                    columnWidth = startWidth + givenUpWidening;
                    break;
                }

                columnWidth += widenStep;
            }
        }

        // The last row takes whatever remains.
        const auto spots = fillRows (widths, columnWidth, [&] (int row) { return row < rowsPerColumn - 1; });
        // Measured from the placed cells rather than taken from columnWidth: the rows may fall
        // short of the column, and the last row may run past it when the search gave up.
        int contentWidth = 0;

        for (size_t i = 0; i < spots.size(); ++i)
        {
            placement.cells.push_back ({ left + spots[i].x, headerHeight + spots[i].y * metrics.rowHeight,
                                         widths[i], metrics.rowHeight });
            contentWidth = juce::jmax (contentWidth, spots[i].x + widths[i]);
        }

        // A title wider than its controls sets the width, so it does not run into the next column.
        const auto sectionWidth = juce::jmax (roundedCaptionWidth (section->title, titleSize), contentWidth);
        placement.sectionBounds.push_back ({ left, 0, sectionWidth, height });
        left += sectionWidth + columnGap;
    }

    // Swaps the gap after the last column for the right margin: one section of 100 px leaves left
    // at 144, and the extent is 108. Without sections the sum is -32, held at 0.
    placement.extent = juce::jmax (0, left - columnGap + columnMargin);
    return placement;
}

int ParameterPanel::layout (int width, int height, bool apply)
{
    const auto placement = place (width, height);

    if (apply)
    {
        // The cells form one flat list across sections, so this walk has to follow the same order
        // of sections and controls as place().
        size_t cellIndex = 0;

        for (size_t s = 0; s < sections.size(); ++s)
        {
            auto& section = *sections[s];
            section.bounds = placement.sectionBounds[s];

            for (auto& control : section.controls)
            {
                const auto cell = control->cell = placement.cells[cellIndex++];
                const auto k = metrics.knobSize;

                if (control->slider != nullptr)
                    control->slider->setBounds (cell.getX() + (cell.getWidth() - k) / 2, cell.getY(), k, k);

                // Boxes and toggles are centred on the height of a knob, which lines them up with
                // knobs in the same row: a 40 px knob puts the band 8 px below the cell's top.
                const juce::Rectangle<int> band { cell.getX(), cell.getY() + (k - widgetHeight) / 2,
                                                  cell.getWidth(), widgetHeight };

                if (control->comboBox != nullptr)
                    control->comboBox->setBounds (band);

                if (control->toggle != nullptr)
                    control->toggle->setBounds (band);
            }
        }
    }

    return placement.extent;
}

void ParameterPanel::resized()
{
    layout (getWidth(), getHeight(), true);
}

//==============================================================================
void ParameterPanel::paint (juce::Graphics& g)
{
    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto& section = *sections[i];
        const auto b = section.bounds;

        LookAndFeel::drawCaps (g, section.title,
                               { (float) b.getX(), (float) b.getY(), (float) b.getWidth() + titleRightRoom, titleHeight },
                               juce::Justification::centredLeft, colours::textSecondary.withMultipliedAlpha (titleAlpha),
                               titleSize);

        // The line goes only between neighbours, so the last column has none after it.
        if (orientation == Orientation::sideBySide && i + 1 < sections.size())
        {
            g.setColour (colours::hairline);
            g.fillRect (b.getRight() + columnGap / 2, b.getY() + dividerTop, 1, b.getHeight() - dividerShortening);
        }

        // A toggle draws its own caption; knobs and boxes have theirs beneath.
        for (const auto& control : section.controls)
        {
            if (control->kind == Control::Kind::toggle)
                continue;

            const auto cell = control->cell;
            // With toggles skipped above, a control without a slider has a combo box, which the
            // second branch relies on. Passing true counts the box's child components as part of
            // it.
            const auto lit = control->slider != nullptr ? control->slider->isMouseOverOrDragging()
                                                        : control->comboBox->isMouseOver (true);
            const juce::Rectangle<int> area { cell.getX() - labelOverhang, cell.getY() + metrics.knobSize + labelGap,
                                              cell.getWidth() + 2 * labelOverhang, labelHeight };

            // Only a combo box's caption can shrink here: its cell has a fixed width, whereas a
            // knob's cell was sized from its caption.
            LookAndFeel::drawCaps (g, control->label, area.toFloat(), juce::Justification::centredTop,
                                   lit ? colours::textSecondary : colours::textTertiary,
                                   labelSizeFor (control->label, (float) area.getWidth()));
        }
    }
}

// Called for the panel itself and for the knobs and boxes it listens to. Each call only requests a
// repaint; paint() reads the hover state afresh. The one on mouse up lets a caption dim after a
// drag that ended outside its knob.
void ParameterPanel::mouseEnter (const juce::MouseEvent&) { repaint(); }
void ParameterPanel::mouseExit (const juce::MouseEvent&)  { repaint(); }
void ParameterPanel::mouseUp (const juce::MouseEvent&)    { repaint(); }

} // namespace vd::ui
