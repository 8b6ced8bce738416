// Renders the header mark, assets/icon-mark.png: a dark tile holding a picture, crossed
// by a scan line with the few points it has lit. Run once after changing the drawing,
// then commit the PNG:  cmake --build build --target icon-mark

#include "editor/Colours.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
    namespace colours = vd::ui::colours;

    constexpr int markSize = 128;
    constexpr float tileCorner = 28.0f;
    constexpr float pictureInset = 16.0f;
    constexpr float pictureCorner = 13.0f;
    constexpr float lineWidth = 7.0f;
    constexpr float handleDiameter = 16.0f;
    constexpr float dotDiameter = 13.0f;
    constexpr float glowDiameter = 21.0f;
    constexpr float glowAlpha = 0.18f;

    void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
    {
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    }

    juce::Image renderMark()
    {
        juce::Image image (juce::Image::ARGB, markSize, markSize, true);
        juce::Graphics g (image);

        const auto tile = juce::Rectangle<float> ((float) markSize, (float) markSize);
        g.setColour (colours::raised);
        g.fillRoundedRectangle (tile, tileCorner);

        const auto picture = tile.reduced (pictureInset);
        g.setColour (colours::stage);
        g.fillRoundedRectangle (picture, pictureCorner);

        // The scan bar rises across the picture from lower left to upper right.
        const juce::Line<float> bar { picture.getX() + 8.0f, picture.getBottom() - 26.0f,
                                      picture.getRight() - 8.0f, picture.getY() + 26.0f };

        g.setColour (colours::accent);
        juce::Path line;
        line.startNewSubPath (bar.getStart());
        line.lineTo (bar.getEnd());
        g.strokePath (line, { lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
        fillCircle (g, bar.getStart(), handleDiameter);
        fillCircle (g, bar.getEnd(), handleDiameter);

        // The points along it that see something light up.
        for (const auto t : { 0.27f, 0.5f, 0.73f })
        {
            const auto p = bar.getPointAlongLineProportionally (t);
            g.setColour (colours::value.withAlpha (glowAlpha));
            fillCircle (g, p, glowDiameter);
            g.setColour (colours::value);
            fillCircle (g, p, dotDiameter);
        }

        return image;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output.png>\n";
        return 2;
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (renderMark(), stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
