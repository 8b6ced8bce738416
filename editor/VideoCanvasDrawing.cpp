#include "editor/Colours.h"
#include "editor/ImageScaling.h"
#include "editor/LookAndFeel.h"
#include "editor/VideoCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>

// How the video canvas paints itself: the stage, the frame or the empty state, the bars
// and the outline of a file drag. All geometry is recomputed from the canvas's state on
// every paint. Two things are made ahead so that a paint at the screen's own scale stays
// cheap: the frame as it appears (when it arrives) and the glow of a lit dot (once).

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

    // How far anything of a bar reaches beyond its line and trail: the label, the widest
    // glow (a hot handle's) and stroke all lie within.
    constexpr float barReach = labelDistance + labelWidth / 2.0f + 2.0f;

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

    /** Puts every pixel of a scaled frame on the stage and under the shade, as painting the
        stage, the frame and the shade one over the other would: the renderer blends the
        black shade by keeping (256 - its alpha) / 256 of each channel. */
    void putOnStage (const juce::Image& image)
    {
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);
        const auto stage = colours::stage.getPixelARGB();
        const auto keep = 256u - (uint32_t) juce::Colours::black.withAlpha (frameShade).getAlpha();
        const auto width = image.getWidth();

        for (int y = 0; y < image.getHeight(); ++y)
        {
            auto* word = reinterpret_cast<uint32_t*> (bitmap.getLinePointer (y));

            for (int x = 0; x < width; ++x)
            {
                auto pixel = word[x];

                if ((pixel >> 24) != 0xffu)
                {
                    auto under = stage;
                    under.blend (*reinterpret_cast<const juce::PixelARGB*> (word + x));
                    pixel = under.getNativeARGB();
                }

                word[x] = ((((pixel & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu)
                        | ((((pixel >> 8) & 0x00ff00ffu) * keep) & 0x0000ff00u)
                        | 0xff000000u;
            }
        }
    }

    /** Whether the context draws onto pixels of the canvas's own size, where a picture made
        beforehand can be copied pixel for pixel. */
    bool atScreenScale (juce::Graphics& g)
    {
        return juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    }

}

//==============================================================================
void VideoCanvas::refreshShownFrame()
{
    const auto pixels = getVideoArea().toNearestInt();

    if (! frameImage.isValid() || pixels.isEmpty())
    {
        shownFrame = {};
        shownSerial = 0;
        return;
    }

    const auto resized = shownFrame.getBounds() != pixels.withZeroOrigin();

    if (shownSerial == frameSerial && ! resized)
        return;

    if (resized)
        shownFrame = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), false);

    scaleBilinear (frameImage, shownFrame);
    putOnStage (shownFrame);
    shownSerial = frameSerial;
}

//==============================================================================
void VideoCanvas::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto area = getVideoArea();

    juce::Path stageShape;
    stageShape.addRoundedRectangle (bounds, stageCorner);

    {
        const juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (stageShape, juce::AffineTransform());

        // At the screen's own scale the frame as it appears, made when it arrived, is
        // copied onto the picture's whole pixels, and the stage is painted only around it.
        // Drawn at another scale (a high-density display), or before the next update has
        // caught up with a new size, the frame is scaled and shaded here instead.
        const auto pixels = area.toNearestInt();
        const auto copyShown = frameImage.isValid() && shownSerial == frameSerial
                               && shownFrame.getBounds() == pixels.withZeroOrigin() && atScreenScale (g);

        if (copyShown)
        {
            {
                const juce::Graphics::ScopedSaveState around (g);
                g.excludeClipRegion (pixels);
                g.fillAll (colours::stage);
            }

            g.drawImageAt (shownFrame, pixels.getX(), pixels.getY());
        }
        else
        {
            g.fillAll (colours::stage);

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
        }
    }

    // The selected bar last, on top of the others. The rounded corners clip only a bar
    // that reaches into them: clipping every dot and stroke to the curve costs far more
    // than clipping to the straight edges, which give the same pixels everywhere else.
    const auto corner = juce::Rectangle<float> (stageCorner, stageCorner);
    const std::array<juce::Rectangle<float>, 4> corners { corner.withPosition (bounds.getTopLeft()),
                                                          corner.withPosition (bounds.getTopRight() - juce::Point<float> (stageCorner, 0.0f)),
                                                          corner.withPosition (bounds.getBottomLeft() - juce::Point<float> (0.0f, stageCorner)),
                                                          corner.withPosition (bounds.getBottomRight() - juce::Point<float> (stageCorner, stageCorner)) };

    const auto drawClipped = [&] (int bar)
    {
        const auto reach = getBarReach (bar);

        if (reach.isEmpty())
            return;

        const juce::Graphics::ScopedSaveState clipped (g);

        if (std::any_of (corners.begin(), corners.end(), [&] (const auto& c) { return c.intersects (reach); }))
            g.reduceClipRegion (stageShape, juce::AffineTransform());
        else
            g.reduceClipRegion (getLocalBounds());

        drawBar (g, bar);
    };

    for (int bar = 0; bar < kNumBars; ++bar)
        if (bar != selectedBar)
            drawClipped (bar);

    drawClipped (selectedBar);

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

juce::Image VideoCanvas::makeDotGlow (bool forSelectedBar)
{
    // Centred on a pixel corner, so a copy put down at whole pixels centres it on one.
    const auto radius = forSelectedBar ? selectedGlowRadius : restingGlowRadius;
    const auto half = (int) std::ceil (radius) + 1;
    juce::Image glow (juce::Image::ARGB, 2 * half, 2 * half, true);
    juce::Graphics g (glow);
    fillGlow (g, { (float) half, (float) half }, radius, litGlowAlpha);
    return glow;
}

float VideoCanvas::emphasisOf (int bar) const
{
    if (bar == selectedBar)
        return selectedEmphasis;

    return bar == hoverBar ? hoveredEmphasis : restingEmphasis;
}

bool VideoCanvas::findTrail (int bar, juce::Line<float> now, juce::Line<float>& from) const
{
    const auto& recent = history[(size_t) bar];
    const auto length = juce::jmax (now.getLength(), 1.0f);

    // The oldest recent position that lies no more than one bar length away (both ends
    // together), so a sweep that wraps round draws no streak across the picture. The two
    // newest positions are never used.
    for (int k = 0; recent.count - k > trailNewestSkipped; ++k)
    {
        const auto& entry = recent.fromOldest (k);
        const juce::Line<float> old (toScreen (entry.x0, entry.y0), toScreen (entry.x1, entry.y1));
        const auto moved = old.getStart().getDistanceFrom (now.getStart()) + old.getEnd().getDistanceFrom (now.getEnd());

        if (moved > length)
            continue;

        // A bar standing still or turning leaves no trail, nor does one whose middle stays
        // where it was (stretched about it): the trail's fade runs from the old middle to
        // the new one and would have no direction.
        if (moved < trailShortestMove || std::abs (old.getAngle() - now.getAngle()) > trailSameDirection
            || old.getPointAlongLineProportionally (0.5f) == now.getPointAlongLineProportionally (0.5f))
            return false;

        from = old;
        return true;
    }

    return false;
}

void VideoCanvas::drawTrail (juce::Graphics& g, juce::Line<float> from, juce::Line<float> to, float emphasis) const
{
    juce::Path quad;
    quad.startNewSubPath (from.getStart());
    quad.lineTo (from.getEnd());
    quad.lineTo (to.getEnd());
    quad.lineTo (to.getStart());
    quad.closeSubPath();

    g.setGradientFill (juce::ColourGradient (colours::accent.withAlpha (0.0f), from.getPointAlongLineProportionally (0.5f),
                                             colours::accent.withAlpha (trailAlpha * emphasis),
                                             to.getPointAlongLineProportionally (0.5f), false));
    g.fillPath (quad);
}

juce::Rectangle<float> VideoCanvas::getBarReach (int bar) const
{
    const auto& data = snapshot.bars[(size_t) bar];

    if (! data.enabled)
        return {};

    const juce::Line<float> now (toScreen (data.x0, data.y0), toScreen (data.x1, data.y1));
    auto reach = juce::Rectangle<float> (now.getStart(), now.getEnd());
    juce::Line<float> from;

    if (findTrail (bar, now, from))
        reach = reach.getUnion ({ from.getStart(), from.getEnd() });

    return reach.expanded (barReach);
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

    if (juce::Line<float> from; findTrail (bar, { p0, p1 }, from))
        drawTrail (g, from, { p0, p1 }, emphasis);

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
    const auto quickGlows = atScreenScale (g);
    const auto litColour = colours::accent.brighter (litDotBrighten).withMultipliedAlpha (litDotAlpha * emphasis + litDotFloor);

    for (int j = 0; j < segments; ++j)
    {
        const auto& segment = data.segments[(size_t) j];
        const auto centre = p0 + d * (((float) j + 0.5f) / (float) segments);

        if (data.valid && segment.on)
        {
            if (quickGlows)
            {
                // The glow drawn beforehand, at the nearest pixel corner and the bar's emphasis.
                const auto& glow = selected ? selectedDotGlow : restingDotGlow;
                g.setOpacity (emphasis);
                g.drawImageAt (glow, juce::roundToInt (centre.x) - glow.getWidth() / 2,
                               juce::roundToInt (centre.y) - glow.getHeight() / 2);
            }
            else
            {
                fillGlow (g, centre, glowRadius, litGlowAlpha * emphasis);
            }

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
