/*
 * Fills the page with one row per controller slot and keeps the meter in each row in step with the
 * video. The constructor builds the rows and ties their widgets to the parameter tree; update()
 * then reads a slot's settings back from that tree, not from the widgets. The result goes to
 * setMeter(), which stores it in the row for paint() to draw. resized() places the widgets and
 * records the meter rectangles that paint() and setMeter() rely on.
 */
#include "editor/CcMapPanel.h"

#include "editor/LookAndFeel.h"
#include "sound/ControllerValue.h"

#include <iterator>

namespace vd::ui
{

namespace
{
    // Dividing a slot number by this gives its column and the remainder its row: slot 5 of 8 is in
    // column 1, row 1.
    constexpr int slotsPerColumn = kNumCcSlots / 2;
    constexpr float largestControllerValue = 127.0f;   // a meter's value is a fraction of it

    // Layout
    constexpr int sideMargin = 4;            // at each side of the two columns
    constexpr int columnGap = 48;
    constexpr int headerTop = 14;
    constexpr int headerBand = 24;
    constexpr int largestRowPitch = 40;
    constexpr int controlHeight = 24;
    constexpr int toggleWidth = 70;
    constexpr int barWidth = 96;
    constexpr int featureWidth = 112;
    constexpr int numberWidth = 64;
    constexpr int controlGap = 8;
    constexpr int meterGap = 16;             // between the number and the meter

    // Column headings stand over their control and the gap after it.
    constexpr float headingHeight = 12.0f;
    constexpr float headingSize = 9.0f;
    constexpr float headingAlpha = 0.7f;
    const char* const headings[] { "Slot", "Bar", "Feature", "Controller", "Value" };
    // One entry fewer than the headings, as the last heading takes what the column has left. The
    // widths must match the steps in resized().
    constexpr int headingWidths[] { toggleWidth + controlGap, barWidth + controlGap,
                                    featureWidth + controlGap, numberWidth + meterGap };

    // Meters
    constexpr float meterNumberWidth = 30.0f;
    constexpr float meterNumberGap = 6.0f;
    constexpr float meterTrackHeight = 2.0f;
    constexpr float meterCorner = 1.0f;
    constexpr float meterNumberSize = 11.0f;
    constexpr float dimLevelAlpha = 0.5f;

    const juce::String numberPrefix = "CC ";
    const juce::String numberTooltip = "MIDI controller number (drag or double-click to type)";

    /** A controller number as typed: the number alone, or as the slider shows it. */
    double numberFromText (const juce::String& text)
    {
        const auto word = numberPrefix.trim();
        auto number = text.trim();

        // "CC 74", "cc74" and "74" all come out as "74"; text with no leading digits converts to
        // 0.
        if (number.startsWithIgnoreCase (word))
            number = number.substring (word.length()).trim();

        return (double) number.getIntValue();
    }

    /** The first column's width: half of what the margins and the gap leave. */
    int columnWidth (int width)
    {
        // A width of 800 gives (800 - 8 - 48) / 2 = 372. A page too narrow for the margins and the
        // gap gives 0, not a negative width.
        return juce::jmax (0, (juce::jmax (width - 2 * sideMargin, 0) - columnGap) / 2);
    }
}

//==============================================================================
CcMapPanel::CcMapPanel (juce::AudioProcessorValueTreeState& stateToUse)
    : state (stateToUse)
{
    for (int m = 0; m < kNumCcSlots; ++m)
    {
        // Each Row sits on the heap because its attachments refer to its widgets; growing the
        // vector moves only the pointers.
        auto row = std::make_unique<Row>();
        row->toggle.setButtonText (numberPrefix + juce::String (m + 1));
        // Item ids start at 1 because a ComboBox uses 0 for nothing selected. The items must be in
        // place before the attachment is made, since it selects the item for the current parameter
        // value as it is created.
        row->bar.addItemList (choices::barTargets(), 1);
        row->feature.addItemList (choices::featureNames(), 1);

        auto& number = row->number;
        number.setSliderStyle (juce::Slider::LinearBar);
        number.setTextBoxStyle (juce::Slider::TextBoxLeft, false, number.getTextBoxWidth(), number.getTextBoxHeight());
        number.setTooltip (numberTooltip);
        number.setRepaintsOnMouseActivity (true);

        for (auto* widget : std::initializer_list<juce::Component*> { &row->toggle, &row->bar, &row->feature, &number })
            addAndMakeVisible (widget);

        using Tree = juce::AudioProcessorValueTreeState;
        row->onAttachment = std::make_unique<Tree::ButtonAttachment> (state, pid::ccId (m, "on"), row->toggle);
        row->barAttachment = std::make_unique<Tree::ComboBoxAttachment> (state, pid::ccId (m, "bar"), row->bar);
        row->srcAttachment = std::make_unique<Tree::ComboBoxAttachment> (state, pid::ccId (m, "src"), row->feature);
        row->numAttachment = std::make_unique<Tree::SliderAttachment> (state, pid::ccId (m, "num"), number);

        // After the attachment, which brings the parameter's own plain number. What the
        // slider shows can be typed back, with or without its prefix.
        number.textFromValueFunction = [] (double value) { return numberPrefix + juce::String ((int) value); };
        number.valueFromTextFunction = numberFromText;
        // The attachment has already set the slider's value, so the text must be rebuilt to show
        // the prefix.
        number.updateText();

        rows.push_back (std::move (row));
    }
}

CcMapPanel::~CcMapPanel() = default;

//==============================================================================
void CcMapPanel::update (const ScanSnapshot& snapshot)
{
    auto anyBarValid = false;

    for (const auto& bar : snapshot.bars)
        anyBarValid = anyBarValid || bar.valid;

    for (int m = 0; m < kNumCcSlots; ++m)
    {
        const auto on = readSwitch (state.getRawParameterValue (pid::ccId (m, "on")));
        const auto target = readInt (state.getRawParameterValue (pid::ccId (m, "bar")));
        const auto source = readInt (state.getRawParameterValue (pid::ccId (m, "src")));

        // The generator sends nothing without a frame, so the controller keeps its value.
        const auto reading = controllerValue (snapshot, target, source);
        const auto reads = snapshot.hasFrame && reading.sends;
        // A target from kNumBars up means all bars, which needs one valid bar; for a single bar,
        // whether it sends stands for its validity.
        const auto barValid = target >= kNumBars ? anyBarValid : reading.sends;
        const auto& row = *rows[(size_t) m];

        // A reading of 64 becomes 64 / 127, about 0.504. With nothing to read, the row's own value
        // goes back in, so only the lit state can change. A slot that is switched off still
        // follows its reading, but dimmed.
        setMeter (m, reads ? (float) reading.value / largestControllerValue : row.value, on && barValid);
    }
}

void CcMapPanel::setMeter (int slot, float value, bool active)
{
    if (! juce::isPositiveAndBelow (slot, (int) rows.size()))
        return;

    auto& row = *rows[(size_t) slot];

    // Exact comparison works because the same reading divides to the same float, which spares a
    // repaint on unchanged updates.
    if (juce::exactlyEqual (row.value, value) && row.active == active)
        return;

    row.value = value;
    row.active = active;
    repaint (row.meter);
}

juce::Rectangle<int> CcMapPanel::getMeterBounds (int slot) const
{
    return juce::isPositiveAndBelow (slot, (int) rows.size()) ? rows[(size_t) slot]->meter : juce::Rectangle<int>();
}

//==============================================================================
void CcMapPanel::resized()
{
    const auto k = columnWidth (getWidth());
    const auto h = juce::jmax (getHeight() - headerTop, 0);
    const auto band = juce::jmin (h, headerBand);
    // At a height of 150 the rows share 150 - 14 - 24 = 112 px, a pitch of 28; from a height of
    // 198 up the cap of 40 holds.
    const auto pitch = juce::jmin ((h - band) / slotsPerColumn, largestRowPitch);

    for (int m = 0; m < kNumCcSlots; ++m)
    {
        auto& row = *rows[(size_t) m];
        const auto column = m / slotsPerColumn;
        const auto x = sideMargin + column * (k + columnGap);
        // Centres the controls in their row: with a pitch of 40 the first row starts at 14 + 24 +
        // 8 = 46. The controls keep their height even when the pitch is smaller.
        const auto y = headerTop + band + (m % slotsPerColumn) * pitch + (pitch - controlHeight) / 2;

        // Each piece takes its width or what the column has left, so a narrow page
        // squeezes the meter first, then the number, then the feature box.
        juce::Rectangle<int> rest { x, y, k, controlHeight };
        const auto take = [&rest] (int width) { return rest.removeFromLeft (juce::jmin (width, rest.getWidth())); };

        row.toggle.setBounds (take (toggleWidth));
        take (controlGap);
        row.bar.setBounds (take (barWidth));
        take (controlGap);
        row.feature.setBounds (take (featureWidth));
        take (controlGap);
        row.number.setBounds (take (numberWidth));
        take (meterGap);
        // The pieces before the meter use 382 px, so a 500 px column leaves it 118 px and a column
        // of 382 px or less leaves it no width.
        row.meter = rest;
    }
}

void CcMapPanel::paint (juce::Graphics& g)
{
    const auto innerWidth = (float) juce::jmax (getWidth() - 2 * sideMargin, 0);
    const auto k = juce::jmax (0.0f, (innerWidth - (float) columnGap) * 0.5f);
    const auto h = (float) juce::jmax (getHeight() - headerTop, 0);
    const auto headingColour = colours::textSecondary.withMultipliedAlpha (headingAlpha);

    for (int column = 0; column < 2; ++column)
    {
        auto x = (float) sideMargin + (float) column * (k + (float) columnGap);
        auto remaining = k;

        for (size_t i = 0; i < std::size (headings); ++i)
        {
            const auto width = i < std::size (headingWidths) ? juce::jmin ((float) headingWidths[i], remaining) : remaining;
            LookAndFeel::drawCaps (g, headings[i], { x, (float) headerTop, width, juce::jmin (h, headingHeight) },
                                   juce::Justification::centredLeft, headingColour, headingSize);
            x += width;
            remaining -= width;
        }
    }

    for (const auto& row : rows)
    {
        const auto meter = row->meter.toFloat();
        // The number's room is reserved first, so the track length can go negative on a squeezed
        // meter; hence the clamps below. A 118 px meter leaves 118 - 30 - 6 = 82 px of track.
        const auto numberWidth = juce::jmin (meter.getWidth(), meterNumberWidth);
        const auto length = meter.getWidth() - numberWidth - meterNumberGap;
        const juce::Rectangle<float> track { meter.getX(), meter.getY() + (meter.getHeight() - meterTrackHeight) / 2.0f,
                                             juce::jmax (0.0f, length), meterTrackHeight };

        g.setColour (colours::track);
        g.fillRoundedRectangle (track, meterCorner);

        g.setColour (row->active ? colours::value : colours::textTertiary.withMultipliedAlpha (dimLevelAlpha));
        g.fillRoundedRectangle (track.withWidth (juce::jmax (0.0f, length * juce::jlimit (0.0f, 1.0f, row->value))), meterCorner);

        g.setFont (LookAndFeel::font (meterNumberSize));
        g.setColour (row->active ? colours::textSecondary : colours::textTertiary);
        // Multiplying back and rounding recovers the whole controller value, so 64 / 127 prints as
        // 64.
        g.drawText (juce::String (juce::roundToInt (row->value * largestControllerValue)),
                    meter.withTrimmedLeft (meter.getWidth() - numberWidth), juce::Justification::centredRight, false);
    }
}

} // namespace vd::ui
