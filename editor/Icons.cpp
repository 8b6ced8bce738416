/*
 * Draws the editor's line icons as stroked paths. Each builder returns an outline laid out in
 * fixed pixel offsets around a centre point, and drawIcon() picks one by enum value, then sets the
 * colour and strokes it once with a single width and rounded ends. Nothing is filled or scaled, so
 * a new icon has to be built to the same size as the others to match them.
 */
#include "editor/Icons.h"

namespace vd::ui
{

namespace
{
    constexpr float iconStroke = 1.2f;

    void addLine (juce::Path& path, float x0, float y0, float x1, float y1)
    {
        path.startNewSubPath (x0, y0);
        path.lineTo (x1, y1);
    }

    juce::Path videoIcon (float cx, float cy)
    {
        juce::Path path;
        path.addRoundedRectangle (cx - 7.0f, cy - 5.0f, 14.0f, 10.0f, 2.5f);
        path.addTriangle (cx - 1.6f, cy - 2.4f, cx - 1.6f, cy + 2.4f, cx + 2.6f, cy);
        return path;
    }

    juce::Path waveformIcon (float cx, float cy)
    {
        constexpr float spacing = 2.8f;
        constexpr float halfHeights[] = { 2.1f, 4.5f, 6.0f, 3.6f, 1.8f };

        juce::Path path;

        for (int i = 0; i < 5; ++i)
        {
            // The middle bar (i = 2) sits on cx and the others step out by 2.8 px, so the five run
            // from cx - 5.6 to cx + 5.6. The loop bound has to match the number of entries in
            // halfHeights.
            const auto x = cx + (float) (i - 2) * spacing;
            addLine (path, x, cy - halfHeights[i], x, cy + halfHeights[i]);
        }

        return path;
    }

    juce::Path closeIcon (float cx, float cy)
    {
        constexpr float arm = 3.2f;

        juce::Path path;
        addLine (path, cx - arm, cy - arm, cx + arm, cy + arm);
        addLine (path, cx + arm, cy - arm, cx - arm, cy + arm);
        return path;
    }

    juce::Path stackIcon (float cx, float cy)
    {
        juce::Path path;
        path.addRoundedRectangle (cx - 6.5f, cy - 1.5f, 13.0f, 8.0f, 2.0f);
        addLine (path, cx - 4.5f, cy - 3.5f, cx + 4.5f, cy - 3.5f);
        addLine (path, cx - 2.5f, cy - 6.0f, cx + 2.5f, cy - 6.0f);
        return path;
    }
}

void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto cx = area.getCentreX();
    const auto cy = area.getCentreY();
    juce::Path path;

    switch (icon)
    {
        case Icon::video:    path = videoIcon (cx, cy); break;
        case Icon::waveform: path = waveformIcon (cx, cy); break;
        case Icon::close:    path = closeIcon (cx, cy); break;
        case Icon::stack:    path = stackIcon (cx, cy); break;
        default:             return;
    }

    g.setColour (colour);
    g.strokePath (path, { iconStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
}

} // namespace vd::ui
