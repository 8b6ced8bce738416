/*
 * Draws a bar's features in a fixed grid, using the values that setFeatures() last stored. paint()
 * asks cellBounds() for the place of each caption and track, so the geometry is worked out afresh
 * from the current size and there is no layout step to keep in order. The valid flag decides
 * whether the stored values are shown at all; without it the tracks stay bare.
 */
#include "editor/FeatureReadout.h"

#include "editor/LookAndFeel.h"

namespace vd::ui
{

namespace
{
    constexpr int columns = 3;
    constexpr int rows = 4;
    constexpr float columnGap = 16.0f;
    constexpr float labelShare = 0.56f;      // of a cell's width
    constexpr float titleHeight = 12.0f;
    constexpr float titleGap = 10.0f;        // between the title and the grid
    constexpr float titleSize = 9.0f;
    constexpr float titleAlpha = 0.7f;
    constexpr float labelSize = 7.75f;
    constexpr float trackHeight = 2.0f;
    constexpr float trackCorner = 1.0f;
    constexpr float levelAlpha = 0.85f;
    constexpr float dotDiameter = 5.0f;
    constexpr float swatchHeight = 6.0f;
    constexpr float swatchCorner = 3.0f;
    constexpr float hueDotSaturation = 0.45f;
    constexpr float hueDotBrightness = 0.88f;
    // With 11 features this is index 11, which lands in column 2, row 3, the last cell of the
    // grid. One more feature would push the swatch outside it.
    constexpr int swatchCell = kNumFeatures;  // the cell after the last feature
}

FeatureReadout::FeatureReadout() = default;
FeatureReadout::~FeatureReadout() = default;

void FeatureReadout::setFeatures (const Features& values, bool isValid)
{
    features = values;
    valid = isValid;
    repaint();
}

FeatureReadout::Cell FeatureReadout::cellBounds (int index) const
{
    auto area = getLocalBounds().toFloat();
    area.removeFromTop (juce::jmin (area.getHeight(), titleHeight));
    area.removeFromTop (juce::jmin (area.getHeight(), titleGap));

    // In a 392 x 142 component the title and its gap leave 120 px of height, so cells are (392 -
    // 32) / 3 = 120 px wide and 30 px high. Index 5 is column 1, row 1, at x = 136, y = 52. A
    // width below that of the gaps gives empty cells.
    const auto cellWidth = juce::jmax (0.0f, (area.getWidth() - (float) (columns - 1) * columnGap) / (float) columns);
    const auto cellHeight = area.getHeight() / (float) rows;
    const auto cellX = area.getX() + (float) (index / rows) * (cellWidth + columnGap);
    const auto cellY = area.getY() + (float) (index % rows) * cellHeight;

    const auto labelWidth = juce::jmin (cellWidth, labelShare * cellWidth);
    const auto trackWidth = cellWidth - labelWidth;

    return { { cellX, cellY, labelWidth, cellHeight },
             { cellX + labelWidth, cellY + (cellHeight - trackHeight) / 2.0f, trackWidth, trackHeight } };
}

void FeatureReadout::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    LookAndFeel::drawCaps (g, "Readout", bounds.withHeight (juce::jmin (bounds.getHeight(), titleHeight)),
                           juce::Justification::centredLeft, colours::textSecondary.withMultipliedAlpha (titleAlpha),
                           titleSize);

    const auto& names = choices::featureNames();

    for (int i = 0; i < kNumFeatures; ++i)
    {
        const auto cell = cellBounds (i);
        const auto track = cell.track;
        // An invalid bar counts as 0 here, so its level fills have no width and the bare track
        // shows.
        const auto v = valid ? juce::jlimit (0.0f, 1.0f, features[(size_t) i]) : 0.0f;

        LookAndFeel::drawCaps (g, names[i], cell.label, juce::Justification::centredLeft, colours::textTertiary, labelSize);

        g.setColour (colours::track);
        g.fillRoundedRectangle (track, trackCorner);

        if (i == kHue || i == kCentroid)
        {
            // Where along the track the feature lies; the ends are the ends, Hue does not wrap.
            if (valid)
            {
                g.setColour (i == kHue ? juce::Colour::fromHSV (v, hueDotSaturation, hueDotBrightness, 1.0f)
                                       : colours::value);
                // A value of 0.25 on a 52.8 px track puts the dot's centre 13.2 px from the left
                // end. At 0 and 1 half of the dot reaches past the track.
                g.fillEllipse (juce::Rectangle<float> (dotDiameter, dotDiameter)
                                   .withCentre ({ track.getX() + v * track.getWidth(), track.getY() + trackHeight / 2.0f }));
            }
        }
        else
        {
            g.setColour (colours::value.withMultipliedAlpha (levelAlpha));
            g.fillRoundedRectangle (track.withWidth (juce::jmax (0.0f, v * track.getWidth())), trackCorner);
        }
    }

    const auto cell = cellBounds (swatchCell);
    LookAndFeel::drawCaps (g, "Colour", cell.label, juce::Justification::centredLeft, colours::textTertiary, labelSize);

    g.setColour (valid ? juce::Colour::fromFloatRGBA (features[kRed], features[kGreen], features[kBlue], 1.0f)
                       : colours::track);
    // The swatch is taller than the track, so it is placed by the caption's centre, which is also
    // the track's midline.
    g.fillRoundedRectangle ({ cell.track.getX(), cell.label.getCentreY() - swatchHeight / 2.0f,
                              cell.track.getWidth(), swatchHeight }, swatchCorner);
}

} // namespace vd::ui
