#include "editor/Colours.h"
#include "editor/LookAndFeel.h"
#include "editor/VideoCanvas.h"

#include <cmath>

// How the video canvas paints itself: the stage, the frame or the empty state, the bars
// and the outline of a file drag. Everything is recomputed from the canvas's state on
// every paint; nothing is cached.

namespace vd::ui
{

namespace
{
    // Stage
    constexpr float stageCorner = 10.0f;
    constexpr float frameShade = 0.14f;           // black over the frame, so the bars stand out

    // Outline while a file drag hovers: a soft wide band and a crisp line over it
    constexpr float dropBandInset = 3.0f;
    constexpr float dropBandCorner = 8.0f;
    constexpr float dropBandThickness = 5.0f;
    constexpr float dropBandAlpha = 0.12f;
    constexpr float dropLineInset = 1.0f;
    constexpr float dropLineCorner = 9.0f;
    constexpr float dropLineThickness = 1.0f;
    constexpr float dropLineAlpha = 0.8f;

    // Empty state: a small screen with a play sign over two lines of text, about the centre
    constexpr float screenLeft = -19.0f, screenTop = -43.0f, screenWidth = 38.0f, screenHeight = 26.0f;
    constexpr float screenCorner = 5.0f;
    constexpr float glyphStroke = 1.2f;
    constexpr float playLeft = -3.5f, playTop = -34.5f, playBottom = -25.5f, playTipX = 4.5f, playTipY = -30.0f;
    constexpr float promptTop = -4.0f, promptHeight = 20.0f, promptSize = 14.0f;
    constexpr float formatsTop = 22.0f, formatsHeight = 12.0f;
    constexpr float captionSize = 8.5f;

    // Emphasis: how strongly a bar shows
    constexpr float selectedEmphasis = 1.0f;
    constexpr float hoveredEmphasis = 0.8f;
    constexpr float restingEmphasis = 0.55f;

    // Trail
    constexpr int trailNewestSkipped = 2;          // the two newest positions are never used
    constexpr float trailShortestMove = 3.0f;      // px, both ends together
    constexpr float trailSameDirection = 0.03f;    // radians
    constexpr float trailAlpha = 0.11f;

    // Line strokes: alpha and width, widest first
    struct Stroke
    {
        float alpha, width;
    };

    constexpr Stroke selectedStrokes[] { { 0.035f, 16.0f }, { 0.07f, 8.0f }, { 0.16f, 3.5f }, { 0.95f, 1.25f } };
    constexpr Stroke restingGlowStroke { 0.06f, 5.0f };      // alpha × emphasis
    constexpr float restingLineWidth = 1.0f;
    constexpr float restingLineAlpha = 0.35f;                // × emphasis, plus the floor below
    constexpr float restingLineFloor = 0.25f;

    // Segment dots
    constexpr float litGlowAlpha = 0.5f;
    constexpr float selectedGlowRadius = 12.0f;
    constexpr float restingGlowRadius = 8.0f;
    constexpr float litDotDiameter = 4.2f;
    constexpr float litDotBrighten = 0.35f;
    constexpr float litDotAlpha = 0.4f;                      // × emphasis, plus the floor below
    constexpr float litDotFloor = 0.6f;
    constexpr float unlitDotDiameter = 2.3f;
    constexpr float unlitDotAlpha = 0.16f;
    constexpr float unlitDotLevelAlpha = 0.4f;

    // Ends and centre
    constexpr float handleRadius = 4.5f;
    constexpr float hotHandleRadius = 5.5f;
    constexpr float hotHandleGlowReach = 9.0f;
    constexpr float hotHandleGlowAlpha = 0.35f;
    constexpr float handleRing = 1.4f;
    constexpr float otherBarMarkAlpha = 0.7f;                // rings and centre dot of a bar not selected
    constexpr float centreGlowRadius = 12.0f;
    constexpr float centreGlowAlpha = 0.3f;
    constexpr float centreDotDiameter = 5.0f;
    constexpr float endDotDiameter = 4.0f;
    constexpr float endDotAlpha = 0.5f;

    // Label
    constexpr float labelDistance = 16.0f;                   // beyond the second end, along the bar
    constexpr float labelWidth = 24.0f, labelHeight = 12.0f;
    constexpr float restingLabelAlpha = 0.7f;

    void strokeLine (juce::Graphics& g, juce::Line<float> line, float width)
    {
        juce::Path path;
        path.startNewSubPath (line.getStart());
        path.lineTo (line.getEnd());
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform());
    }

    juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
    {
        return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    }

    /** A soft accent disc, strongest at its centre and gone at its edge. */
    void fillGlow (juce::Graphics& g, juce::Point<float> centre, float radius, float alpha)
    {
        g.setGradientFill (juce::ColourGradient (colours::accent.withAlpha (alpha), centre,
                                                 colours::accent.withAlpha (0.0f), centre.translated (radius, 0.0f),
                                                 true));
        g.fillEllipse (circle (centre, radius));
    }

    /** Clockwise from straight up, as juce::Line::getAngle measures it. */
    float angleOf (juce::Point<float> start, juce::Point<float> end)
    {
        return juce::Line<float> (start, end).getAngle();
    }
}

//==============================================================================
void VideoCanvas::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    {
        const juce::Graphics::ScopedSaveState clipped (g);

        juce::Path stageShape;
        stageShape.addRoundedRectangle (bounds, stageCorner);
        g.reduceClipRegion (stageShape, juce::AffineTransform());

        g.fillAll (colours::stage);

        const auto area = getVideoArea();

        if (frameImage.isValid())
        {
            g.drawImage (frameImage, area, juce::RectanglePlacement::stretchToFit, false);
            g.setColour (juce::Colours::black.withAlpha (frameShade));
            g.fillRect (area);
        }
        else
        {
            drawEmptyState (g, area);
        }

        // The selected bar last, on top of the others.
        for (int bar = 0; bar < kNumBars; ++bar)
            if (bar != selectedBar)
                drawBar (g, bar);

        drawBar (g, selectedBar);
    }

    if (fileHover)
    {
        g.setColour (colours::accent.withAlpha (dropBandAlpha));
        g.drawRoundedRectangle ({ bounds.getX() + dropBandInset, bounds.getY() + dropBandInset,
                                  juce::jmax (bounds.getWidth() - 2.0f * dropBandInset, 0.0f),
                                  juce::jmax (bounds.getHeight() - 2.0f * dropBandInset, 0.0f) },
                                dropBandCorner, dropBandThickness);

        g.setColour (colours::accent.withAlpha (dropLineAlpha));
        g.drawRoundedRectangle ({ bounds.getX() + dropLineInset, bounds.getY() + dropLineInset,
                                  juce::jmax (bounds.getWidth() - 2.0f * dropLineInset, 0.0f),
                                  juce::jmax (bounds.getHeight() - 2.0f * dropLineInset, 0.0f) },
                                dropLineCorner, dropLineThickness);
    }
}

void VideoCanvas::drawEmptyState (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto c = area.getCentre();

    g.setColour (colours::textTertiary);
    g.drawRoundedRectangle ({ c.x + screenLeft, c.y + screenTop, screenWidth, screenHeight }, screenCorner, glyphStroke);

    juce::Path play;
    play.startNewSubPath (c.x + playLeft, c.y + playTop);
    play.lineTo (c.x + playLeft, c.y + playBottom);
    play.lineTo (c.x + playTipX, c.y + playTipY);
    play.closeSubPath();
    g.strokePath (play, juce::PathStrokeType (glyphStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (colours::textSecondary);
    g.setFont (LookAndFeel::font (promptSize, Weight::regular, 0.0f));
    g.drawText (fileHover ? "Release to load" : "Drop a video",
                juce::Rectangle<float> (area.getX(), c.y + promptTop, area.getWidth(), promptHeight),
                juce::Justification::centred, false);

    LookAndFeel::drawCaps (g, juce::String (juce::CharPointer_UTF8 ("MP4  \xc2\xb7  MOV  \xc2\xb7  M4V")),
                           { area.getX(), c.y + formatsTop, area.getWidth(), formatsHeight },
                           juce::Justification::centred, colours::textTertiary, captionSize);
}

float VideoCanvas::emphasisOf (int bar) const
{
    if (bar == selectedBar)
        return selectedEmphasis;

    return bar == hoverBar ? hoveredEmphasis : restingEmphasis;
}

void VideoCanvas::drawTrail (juce::Graphics& g, int bar, juce::Point<float> p0, juce::Point<float> p1, float emphasis) const
{
    const auto& recent = history[(size_t) bar];
    const auto length = juce::jmax (p0.getDistanceFrom (p1), 1.0f);

    // The oldest recent position that lies no more than one bar length away (both ends
    // together), so a sweep that wraps round draws no streak across the picture.
    for (int k = 0; recent.count - k > trailNewestSkipped; ++k)
    {
        const auto& entry = recent.fromOldest (k);
        const auto q0 = toScreen (entry.x0, entry.y0);
        const auto q1 = toScreen (entry.x1, entry.y1);
        const auto moved = q0.getDistanceFrom (p0) + q1.getDistanceFrom (p1);

        if (moved > length)
            continue;

        // A bar standing still or turning leaves no trail.
        if (moved < trailShortestMove || std::abs (angleOf (q0, q1) - angleOf (p0, p1)) > trailSameDirection)
            return;

        const auto from = (q0 + q1) / 2.0f;
        const auto to = (p0 + p1) / 2.0f;

        // Moving only along its own line, the bar sweeps no area to fill.
        if (from == to)
            return;

        juce::Path quad;
        quad.startNewSubPath (q0);
        quad.lineTo (q1);
        quad.lineTo (p1);
        quad.lineTo (p0);
        quad.closeSubPath();

        g.setGradientFill (juce::ColourGradient (colours::accent.withAlpha (0.0f), from,
                                                 colours::accent.withAlpha (trailAlpha * emphasis), to, false));
        g.fillPath (quad);
        return;
    }
}

void VideoCanvas::drawBar (juce::Graphics& g, int bar) const
{
    const auto& data = snapshot.bars[(size_t) bar];

    if (! data.enabled)
        return;

    const auto selected = bar == selectedBar;
    const auto hovered = bar == hoverBar;
    const auto emphasis = emphasisOf (bar);

    const auto p0 = toScreen (data.x0, data.y0);
    const auto p1 = toScreen (data.x1, data.y1);
    const auto d = p1 - p0;
    const auto length = juce::jmax (d.getDistanceFromOrigin(), 1.0f);

    drawTrail (g, bar, p0, p1, emphasis);

    // Line
    const juce::Line<float> line (p0, p1);

    if (selected)
    {
        for (const auto& stroke : selectedStrokes)
        {
            g.setColour (colours::accent.withAlpha (stroke.alpha));
            strokeLine (g, line, stroke.width);
        }
    }
    else
    {
        g.setColour (colours::accent.withAlpha (restingGlowStroke.alpha * emphasis));
        strokeLine (g, line, restingGlowStroke.width);
        g.setColour (colours::accent.withAlpha (restingLineAlpha * emphasis + restingLineFloor));
        strokeLine (g, line, restingLineWidth);
    }

    // One dot in the middle of each segment: lit while the segment triggers, else dim
    // and brighter with the segment's level.
    const auto segments = juce::jlimit (1, kMaxSegments, (int) data.segmentCount);
    const auto glowRadius = selected ? selectedGlowRadius : restingGlowRadius;
    const auto litColour = colours::accent.brighter (litDotBrighten).withMultipliedAlpha (litDotAlpha * emphasis + litDotFloor);

    for (int j = 0; j < segments; ++j)
    {
        const auto& segment = data.segments[(size_t) j];
        const auto centre = p0 + d * (((float) j + 0.5f) / (float) segments);

        if (data.valid && segment.on)
        {
            fillGlow (g, centre, glowRadius, litGlowAlpha * emphasis);
            g.setColour (litColour);
            g.fillEllipse (circle (centre, litDotDiameter / 2.0f));
        }
        else
        {
            const auto level = data.valid ? juce::jlimit (0.0f, 1.0f, segment.level) : 0.0f;
            g.setColour (colours::textPrimary.withAlpha ((unlitDotAlpha + unlitDotLevelAlpha * level) * emphasis));
            g.fillEllipse (circle (centre, unlitDotDiameter / 2.0f));
        }
    }

    // Ends and centre: handles on the bar that can be grabbed, small dots on the others.
    if (selected || hovered)
    {
        const auto markAlpha = selected ? 1.0f : otherBarMarkAlpha;

        const auto drawHandle = [&] (juce::Point<float> point, bool hot, float radius)
        {
            if (hot)
                fillGlow (g, point, radius + hotHandleGlowReach, hotHandleGlowAlpha);

            g.setColour (colours::stage);
            g.fillEllipse (circle (point, radius));
            g.setColour (colours::accent.withAlpha (markAlpha));
            g.drawEllipse (circle (point, radius), handleRing);
        };

        const auto hotFirst = hovered && hoverPart == firstEnd;
        const auto hotSecond = hovered && hoverPart == secondEnd;
        drawHandle (p0, hotFirst, hotFirst ? hotHandleRadius : handleRadius);
        drawHandle (p1, hotSecond, hotSecond ? hotHandleRadius : handleRadius);

        const auto middle = (p0 + p1) / 2.0f;

        if (hovered && hoverPart == body)
            fillGlow (g, middle, centreGlowRadius, centreGlowAlpha);

        g.setColour (colours::accent.withAlpha (markAlpha));
        g.fillEllipse (circle (middle, centreDotDiameter / 2.0f));
    }
    else
    {
        g.setColour (colours::accent.withAlpha (endDotAlpha * emphasis));
        g.fillEllipse (circle (p0, endDotDiameter / 2.0f));
        g.fillEllipse (circle (p1, endDotDiameter / 2.0f));
    }

    // Label, in line with the bar beyond its second end.
    const auto labelCentre = p1 + d * (labelDistance / length);
    LookAndFeel::drawCaps (g, "0" + juce::String (bar + 1),
                           juce::Rectangle<float> (labelWidth, labelHeight).withCentre (labelCentre),
                           juce::Justification::centred,
                           selected ? colours::accent : colours::textSecondary.withAlpha (restingLabelAlpha),
                           captionSize);
}

} // namespace vd::ui
