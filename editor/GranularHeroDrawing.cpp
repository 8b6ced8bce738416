// How the granular view draws itself: card, header, waveform screen, ruler, video
// picture and the video-to-sound routes. What changes only with the sample or the frame
// (the waveform band, the scaled frame) is prepared in update; paint copies it.

#include "editor/GranularHero.h"

#include "core/PluginProcessor.h"
#include "editor/Icons.h"
#include "editor/ImageScaling.h"
#include "editor/LookAndFeel.h"

#include <array>
#include <cmath>

namespace vd::ui
{

namespace
{
    /** The screen's background and the inside of the position knob: a shade between the
        card and the stage. */
    const juce::Colour screenColour { 0xff131417 };

    // Card
    constexpr float cardCorner = 10.0f;
    // One less than the card's corner, because the outline runs one pixel inside the card and so
    // keeps parallel to its curve.
    constexpr float dropOutlineCorner = 9.0f;
    constexpr float dropOutlineAlpha = 0.8f;

    // Header
    constexpr float tagSize = 9.0f;
    // Added once to the tag's measured width, so it is the gap between the tag and the name rather
    // than a margin on both sides.
    constexpr float tagPadding = 16.0f;
    constexpr float tagAlpha = 0.7f;
    constexpr float nameSize = 14.0f;
    constexpr float namePadding = 12.0f;
    constexpr float lengthSize = 8.0f;
    constexpr float lengthWidth = 70.0f;
    constexpr float readoutSize = 8.25f;

    // Screen
    constexpr float screenCorner = 8.0f;
    constexpr float emptyIconSize = 24.0f;
    constexpr float emptyIconAbove = 42.0f;      // from the centre to the icon's top
    constexpr float emptyTitleSize = 15.0f;
    // The title box runs from 7 px above the screen's centre to 15 px below it, which leaves 7 px
    // before the caption's top at 22 px.
    constexpr float emptyTitleAbove = 7.0f;
    constexpr float emptyTitleHeight = 22.0f;
    constexpr float emptyCaptionBelow = 22.0f;
    constexpr float emptyCaptionHeight = 12.0f;
    constexpr float emptyCaptionSize = 8.25f;

    constexpr float centreLineAlpha = 0.7f;
    constexpr float waveformAlpha = 0.12f;
    constexpr float sprayWindowAlpha = 0.05f;
    // Laid over the resting waveform, not in place of it. With the faint window tint between them,
    // the two fills together cover about 0.40 inside the window.
    constexpr float sprayWaveformAlpha = 0.32f;
    constexpr float sprayEdgeHotAlpha = 0.6f;
    constexpr float sprayEdgeAlpha = 0.22f;
    constexpr float lineInset = 8.0f;            // spray edges and handle stop short of the screen's edges

    constexpr float sizeWindowBaseline = 8.0f;   // above the screen's bottom
    constexpr float sizeWindowHeight = 30.0f;
    // An even number puts a point exactly on the window's peak, at step 24.
    constexpr int sizeWindowSteps = 48;
    constexpr float sizeWindowMinimumWidth = 3.0f;
    constexpr float sizeWindowFillAlpha = 0.06f;
    constexpr float sizeWindowLineAlpha = 0.5f;

    constexpr float markerFrom = 0.004f;         // how far modulation must move the handle to show the setting
    constexpr float markerHeight = 9.0f;
    constexpr float markerTop = 6.0f;
    // With a mark 9 px high this ends 6 px above the screen's bottom, the mirror of markerTop.
    constexpr float markerBottom = 15.0f;        // from the screen's bottom to the lower mark's top
    constexpr float markerAlpha = 0.45f;

    constexpr float grainBandScale = 0.88f;      // grains sit between 6 % and 94 % of the wave's height
    constexpr float grainBandStart = 0.06f;
    // Quieter grains get their dot alone, which also saves the cost of a glow.
    constexpr float grainGlowFrom = 0.2f;
    constexpr float grainGlowAlpha = 0.32f;
    constexpr float grainGlowRadius = 11.0f;
    // Alpha and base add up to 1 at full amplitude. A larger sum would leave the 0 to 1 range that
    // withAlpha expects.
    constexpr float grainDotAlpha = 0.7f;
    constexpr float grainDotBaseAlpha = 0.3f;
    constexpr float grainDotRadius = 2.8f;
    constexpr float grainDotBaseRadius = 1.8f;

    constexpr float handleAlpha = 0.9f;
    constexpr float knobDrop = 12.0f;            // from the screen's top to the knob's centre
    constexpr float knobGlowAlpha = 0.35f;
    constexpr float knobGlowRadius = 14.0f;
    constexpr float knobHotDiameter = 11.0f;
    constexpr float knobDiameter = 9.0f;
    constexpr float knobOutline = 1.4f;

    // Waveform
    constexpr float pixelsPerColumn = 2.0f;
    // Loudness is divided by at least this much, so quiet input is not blown up to full size: a
    // loudest peak of 0.05 reaches a fifth of the height.
    constexpr float liveFloor = 0.25f;           // live input this loud fills the height
    // Far lower than the live floor, so nearly any sample is stretched to the full height. One
    // whose loudest peak is 0.01 still fills only half.
    constexpr float sampleFloor = 0.02f;
    constexpr float thinnestBand = 0.6f;         // half of the band's least thickness

    // Ruler
    constexpr double minimumTickSpacing = 70.0;
    // Must stay in ascending order, because paintRuler takes the first step whose ticks stand far
    // enough apart.
    constexpr std::array<double, 10> rulerSteps { 0.05, 0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0 };
    // The step used when none in the list gives enough space.
    constexpr double longestRulerStep = 60.0;
    // Takes up the rounding error of adding the step again and again, so a tick due exactly at the
    // source's end is not lost.
    constexpr double rulerSlack = 0.000001;
    // The gap under the screen is 8 px, so a tick starts 2 px below the screen and, being 4 px
    // high, ends 2 px above the labels.
    constexpr float tickRise = 6.0f;             // above the ruler box, in the gap under the screen
    constexpr float tickHeight = 4.0f;
    constexpr float tickBrighten = 0.25f;
    // Narrower than the least tick spacing of 70 px, so neighbouring labels stay apart for a step
    // taken from the list.
    constexpr float rulerLabelWidth = 60.0f;
    constexpr float rulerLabelSize = 7.75f;

    // Picture
    constexpr float thumbnailCorner = 6.0f;
    constexpr float frameDimAlpha = 0.18f;
    constexpr float barLineAlpha = 0.8f;
    constexpr float segmentDotDiameter = 3.0f;
    constexpr float thumbnailHoverAlpha = 0.45f;
    constexpr float thumbnailHoverSize = 8.5f;
    constexpr float noVideoSize = 8.25f;

    // Routes
    constexpr float linkTitleHeight = 12.0f;
    constexpr float linkTitleIndent = 14.0f;
    constexpr float linkTitleAlpha = 0.7f;
    constexpr float linkTitleSize = 9.0f;
    constexpr float linkRowsGap = 24.0f;
    // The last row may shrink to this height; with less room left it is dropped, as are the rows
    // after it.
    constexpr float linkRowMinimum = 26.0f;
    constexpr float linkRowHeight = 32.0f;
    constexpr float linkLabelHeight = 12.0f;
    constexpr float linkTargetsAlpha = 0.8f;
    constexpr float linkTargetsSize = 7.5f;
    constexpr float linkFeatureSize = 7.75f;
    constexpr float linkTrackArea = 12.0f;
    constexpr float linkTrackHeight = 2.0f;
    constexpr float linkTrackCorner = 1.0f;
    constexpr float linkFillAlpha = 0.8f;

    const juce::String middleDot = juce::String::fromUTF8 ("\xc2\xb7");
    const juce::String arrow = juce::String::fromUTF8 ("\xe2\x86\x92");

    /** One video-to-sound route as the panel names it: a feature and the depths of the
        one or two targets it moves. */
    struct Route
    {
        const char* feature;
        const char* targets;
        Feature source;
        // A pointer to a member rather than to a value, so the table needs no processor and is
        // applied to its refs when the row is painted.
        ParamRefs::Handle ParamRefs::* depth;
        // Null for a row with a single target, so it has to be tested before use.
        ParamRefs::Handle ParamRefs::* secondDepth;
    };

    // The order is the order on the panel. When the column is short, rows disappear from the end
    // of this table first.
    const std::array<Route, 4> routes {{
        { "Activity",   "density  size",  kActivity,   &ParamRefs::mod_density,  &ParamRefs::mod_size },
        { "Centroid",   "position  pan",  kCentroid,   &ParamRefs::mod_position, &ParamRefs::mod_pan },
        { "Hue",        "cutoff",         kHue,        &ParamRefs::mod_cutoff,   nullptr },
        { "Saturation", "resonance",      kSaturation, &ParamRefs::mod_reso,     nullptr },
    }};

    juce::Rectangle<float> boxAround (juce::Point<float> centre, float radius)
    {
        return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
    }

    /** Whether the context draws one to one onto the screen's pixels, where a picture
        made at the view's own size may be copied onto whole pixels. */
    bool atScreenScale (juce::Graphics& g)
    {
        // On a display with a scale factor of 2 this is false, and the callers draw their shapes
        // directly instead of copying one-to-one pictures that would have to be enlarged.
        return juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    }

    /** A grain's glow at full amplitude, centred on the middle of its middle pixel. */
    juce::Image makeGrainGlow()
    {
        // An odd size, 23 px here, has a true middle pixel. Its centre at 11.5 is where the
        // gradient starts.
        const auto size = 2 * (int) grainGlowRadius + 1;
        juce::Image glow (juce::Image::ARGB, size, size, true);
        juce::Graphics g (glow);
        const auto centre = glow.getBounds().toFloat().getCentre();
        g.setGradientFill (juce::ColourGradient (colours::accent.withAlpha (grainGlowAlpha), centre,
                                                 colours::accent.withAlpha (0.0f), centre.translated (grainGlowRadius, 0.0f),
                                                 true));
        // Fills the square with the gradient, not with a plain colour. Past the radius the
        // gradient stays at its clear end, so the corners remain transparent.
        g.fillAll();
        return glow;
    }

    juce::Rectangle<int> roundedToPixels (juce::Rectangle<float> r)
    {
        return { juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                 juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) };
    }
}

//==============================================================================
juce::String formatSeconds (double seconds, int decimals)
{
    if (seconds >= 60.0)
    {
        // Fractions of a second are cut off, not rounded: 125.9 gives 2:05. The two-digit format
        // supplies the zero before the 5.
        const auto whole = (int) seconds;
        return juce::String::formatted ("%d:%02d", whole / 60, whole % 60);
    }

    if (seconds < 10.0)
        return juce::String (seconds, decimals) + "s";

    // Zero places in juce::String sets no fixed number of digits and does not round to whole
    // seconds, so 10.5 stays 10.5s and 12 gives 12s.
    return juce::String (seconds, 0) + "s";
}

//==============================================================================
void GranularHero::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto layout = getLayout();
    // Read once for the whole paint, so the readout, the spray window and the handle agree even if
    // a new audio block arrives meanwhile.
    const auto shown = processor.getGrainDisplay();

    g.setColour (colours::card);
    g.fillRoundedRectangle (bounds, cardCorner);

    paintHeader (g, layout.header, shown);
    paintScreen (g, layout, shown);
    paintRuler (g, layout.ruler);
    paintThumbnail (g, layout.thumbnail);
    paintLink (g, layout.link);

    // Drawn last so that none of the panels covers the outline.
    if (fileHover)
    {
        g.setColour (colours::accent.withAlpha (dropOutlineAlpha));
        g.drawRoundedRectangle ({ bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                                  juce::jmax (bounds.getWidth() - 2.0f, 0.0f), juce::jmax (bounds.getHeight() - 2.0f, 0.0f) },
                                dropOutlineCorner, 1.0f);
    }
}

//==============================================================================
void GranularHero::paintHeader (juce::Graphics& g, juce::Rectangle<float> a, const GrainDisplay& shown) const
{
    const auto live = isLive();
    const juce::String tag = live ? "Live input" : "Sample";
    // The tag's own width, held to the header's. It is also where the name begins, so the name
    // moves along with the longer or shorter tag.
    const auto t = juce::jmin (a.getWidth(), LookAndFeel::capsWidth (tag, tagSize) + tagPadding);
    LookAndFeel::drawCaps (g, tag, a.withWidth (t), juce::Justification::centredLeft,
                           colours::textSecondary.withAlpha (tagAlpha), tagSize);

    auto name = live ? juce::String ("Side-chain") : processor.getSampleName();

    // Drops only the part after the last dot: "kick.loop.wav" becomes "kick.loop".
    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);

    if (name.isNotEmpty())
    {
        const auto nameFont = LookAndFeel::font (nameSize, Weight::regular, 0.0f);
        // The name gets no more than the tag leaves over, and the length after it no more than
        // both leave, so no box runs past the header's right end.
        const auto n = juce::jmin (a.getWidth() - t, juce::GlyphArrangement::getStringWidth (nameFont, name) + namePadding);
        g.setFont (nameFont);
        g.setColour (colours::textPrimary);
        g.drawText (name, juce::Rectangle<float> (a.getX() + t, a.getY(), n, a.getHeight()),
                    juce::Justification::centredLeft, true);

        // A length of zero means nothing is loaded or heard yet, so no "0.00 s" is shown.
        if (const auto seconds = getSourceSeconds(); seconds > 0.0)
            LookAndFeel::drawCaps (g, juce::String (seconds, 2) + " s",
                                   { a.getX() + t + n, a.getY(), juce::jmin (a.getWidth() - t - n, lengthWidth), a.getHeight() },
                                   juce::Justification::centredLeft, colours::textTertiary, lengthSize);
    }

    const auto separator = "   " + middleDot + "   ";
    // These are the displayed values with modulation included, so they can differ from the knobs'
    // settings. A spray of 0.3 reads "Spray 30%".
    const auto readout = "Position " + juce::String (juce::roundToInt (shown.position * 100.0f)) + "%"
                         + separator + "Spray " + juce::String (juce::roundToInt (shown.spray * 100.0f)) + "%"
                         + separator + "Size " + juce::String (juce::roundToInt (shown.sizeMs)) + " ms"
                         + separator + juce::String (shown.activeGrains) + " grains";
    LookAndFeel::drawCaps (g, readout, a, juce::Justification::centredRight, colours::textTertiary, readoutSize);
}

//==============================================================================
void GranularHero::paintScreen (juce::Graphics& g, const Layout& layout, const GrainDisplay& shown) const
{
    const auto s = layout.screen;
    const auto w = layout.wave;

    g.setColour (screenColour);
    g.fillRoundedRectangle (s, screenCorner);

    // Without a source there is nothing to place on the wave area, so the hint takes the place of
    // the waveform, window and handle.
    if (! hasSource())
    {
        const auto live = isLive();
        const auto c = s.getCentre();
        drawIcon (g, Icon::waveform, { c.x - emptyIconSize / 2.0f, c.y - emptyIconAbove, emptyIconSize, emptyIconSize },
                  colours::textTertiary);

        g.setFont (LookAndFeel::font (emptyTitleSize, Weight::regular, 0.0f));
        g.setColour (colours::textSecondary);
        g.drawText (live ? "Waiting for input" : "Drop a sample",
                    juce::Rectangle<float> (s.getX(), c.y - emptyTitleAbove, s.getWidth(), emptyTitleHeight),
                    juce::Justification::centred, false);

        const auto caption = live ? juce::String ("Route audio to the side-chain")
                                  : "WAV  " + middleDot + "  AIFF  " + middleDot + "  FLAC   "
                                        + juce::String::fromUTF8 ("\xe2\x80\x94") + "   or a video, for its soundtrack";
        LookAndFeel::drawCaps (g, caption, { s.getX(), c.y + emptyCaptionBelow, s.getWidth(), emptyCaptionHeight },
                               juce::Justification::centred, colours::textTertiary, emptyCaptionSize);
        return;
    }

    g.setColour (colours::track.withAlpha (centreLineAlpha));
    // Moved up half a pixel so the one-pixel line is centred on the band's middle.
    g.fillRect (juce::Rectangle<float> (w.getX(), w.getCentreY() - 0.5f, w.getWidth(), 1.0f));

    // A sample's band, unchanged since update drew it, is copied; anything else (live
    // input, another size or scale) is filled from its outline.
    const auto copyBands = waveformBand.isValid() && ! isLive() && atScreenScale (g)
                           && waveformBandArea.toFloat() == w && waveformBandPeaks == processor.waveformPeaks;
    // Draws the waveform either way. A copied band is always the whole picture and ignores the
    // span, so the caller's clip has to cut it to the window; the path needs the alpha and builds
    // only the columns asked for.
    const auto fillWaveform = [&] (const juce::Image& band, float alpha, juce::Range<float> span)
    {
        if (copyBands)
        {
            // Images are drawn at the context's current opacity, which the centre line's colour
            // has just lowered. Without this reset the band would come out too faint.
            g.setOpacity (1.0f);   // the band carries its own alpha
            g.drawImageAt (band, waveformBandArea.getX(), waveformBandArea.getY());
        }
        else
        {
            g.setColour (colours::textPrimary.withAlpha (alpha));
            g.fillPath (makeWaveformPath (w, span));
        }
    };

    // The empty span asks for all the columns.
    fillWaveform (waveformBand, waveformAlpha, {});

    // The spray window over the screen's whole height, the waveform brighter inside it.
    const auto window = getSprayWindow (shown);
    // On a wave starting at x 42 and 496 px wide, a window of 0.25 to 0.75 runs from x 166 to x
    // 414.
    const auto xLow = w.getX() + w.getWidth() * window.getStart();
    const auto xHigh = w.getX() + w.getWidth() * window.getEnd();
    // At least one pixel wide, so a spray of 0 still leaves a thin line of brighter waveform at
    // the position.
    const juce::Rectangle<float> windowArea (xLow, s.getY(), juce::jmax (xHigh - xLow, 1.0f), s.getHeight());

    g.setColour (colours::accent.withAlpha (sprayWindowAlpha));
    g.fillRect (windowArea);

    // Only the columns under the window are filled again: the same outline there, at a
    // fraction of the cost of the whole band.
    g.saveState();
    // The clip is what confines the brighter band to the window, whichever way it is drawn.
    g.reduceClipRegion (roundedToPixels (windowArea));
    // The extra pixel on each side covers the rounding of the clip to whole pixels, so the outline
    // does not end short of it.
    fillWaveform (waveformBandInWindow, sprayWaveformAlpha, windowArea.getHorizontalRange().expanded (1.0f));
    // Needed before going on, or the edges, handle and grains would be cut off at the window too.
    g.restoreState();

    if (shown.spray > sprayEdgesFrom)
    {
        // The drag mode keeps the edges lit when the pointer leaves them while dragging.
        const auto hot = hoverSprayEdge || dragMode == DragMode::spray;
        g.setColour (colours::accent.withAlpha (hot ? sprayEdgeHotAlpha : sprayEdgeAlpha));
        g.fillRect (juce::Rectangle<float> (xLow - 0.5f, s.getY() + lineInset, 1.0f, s.getHeight() - 2.0f * lineInset));
        g.fillRect (juce::Rectangle<float> (xHigh - 0.5f, s.getY() + lineInset, 1.0f, s.getHeight() - 2.0f * lineInset));
    }

    const auto position = shown.position;
    const auto handleX = w.getX() + w.getWidth() * position;

    // The order from here is the stacking order: size window, setting marks, grains, and the
    // handle over them all.
    paintSizeWindow (g, layout, handleX, shown.sizeMs);

    // Where the user's setting lies while modulation moves the handle away from it.
    if (const auto setting = readFloat (processor.refs.gr_position); std::abs (setting - position) > markerFrom)
    {
        // The marks stand at the parameter's own value, so they show where the handle would return
        // to without modulation.
        const auto x = w.getX() + w.getWidth() * setting - 0.5f;
        g.setColour (colours::textSecondary.withAlpha (markerAlpha));
        g.fillRect (juce::Rectangle<float> (x, s.getY() + markerTop, 1.0f, markerHeight));
        g.fillRect (juce::Rectangle<float> (x, s.getBottom() - markerBottom, 1.0f, markerHeight));
    }

    // Grains only while blocks make them: the last picture of a stopped sound is no longer true.
    if (shown.fromBlocks)
        paintGrains (g, w);

    paintHandle (g, s, handleX);
}

void GranularHero::paintSizeWindow (juce::Graphics& g, const Layout& layout, float handleX, float sizeMs) const
{
    const auto seconds = getSourceSeconds();

    // Guards the division below while the source has no length.
    if (seconds <= 0.0)
        return;

    const auto s = layout.screen;
    // A grain's length as a share of the source, in pixels: 100 ms of a 2 s source on a 496 px
    // wave is 24.8 px.
    const auto k = (float) (sizeMs * 0.001 / seconds) * layout.wave.getWidth();

    // Any narrower and the curve would merge with the handle's line.
    if (k < sizeWindowMinimumWidth)
        return;

    // A Hann window as long as one grain, centred on the handle.
    const auto left = handleX - k / 2.0f;
    const auto baseline = s.getBottom() - sizeWindowBaseline;
    juce::Path shape;
    // The curve is zero at both ends, so it starts and finishes on the baseline. The path stays
    // open: the fill closes it by itself, while the stroke draws no line along the bottom.
    shape.startNewSubPath (left, baseline);

    for (int i = 1; i <= sizeWindowSteps; ++i)
    {
        const auto phase = (float) i / (float) sizeWindowSteps;
        // Subtracted because y grows downwards. A quarter of the way along the curve stands 15 px
        // high, and in the middle 30 px.
        shape.lineTo (left + k * phase,
                      baseline - sizeWindowHeight * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * phase)));
    }

    g.setColour (colours::accent.withAlpha (sizeWindowFillAlpha));
    g.fillPath (shape);
    g.setColour (colours::accent.withAlpha (sizeWindowLineAlpha));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void GranularHero::paintGrains (juce::Graphics& g, juce::Rectangle<float> w) const
{
    // No picture has been taken, so there are no grains to show.
    if (grains == nullptr)
        return;

    // The count is used as an index into the view's fixed arrays, so it is held to their size.
    const auto count = juce::jlimit (0, GranularEngine::kGrainViewSize, grains->count);

    // On the screen's own pixels every glow is one picture, made for this paint and
    // copied at the grain's amplitude onto the nearest whole pixels: far cheaper than
    // a gradient per grain. At any other scale each glow is drawn as its gradient.
    const auto quickGlows = atScreenScale (g);
    const auto glow = quickGlows ? makeGrainGlow() : juce::Image();
    // Half of 23 is 11.5, so a centre at 100.5 puts the picture's left at 89 and its middle pixel
    // on 100. Without a glow picture the offset is 0 and unused.
    const auto glowOffset = (float) glow.getWidth() / 2.0f;

    for (int i = 0; i < count; ++i)
    {
        const auto a = grains->amplitude[(size_t) i];
        // Across is the grain's place in the source and down is its hue: hue 0.5 gives 0.5 * 0.88
        // + 0.06 = 0.5, the middle of the wave.
        const juce::Point<float> centre (w.getX() + w.getWidth() * grains->position[(size_t) i],
                                         w.getY() + w.getHeight() * (grains->hue[(size_t) i] * grainBandScale + grainBandStart));

        if (a > grainGlowFrom)
        {
            if (quickGlows)
            {
                // The picture holds the glow at full strength, so opacity alone scales it:
                // amplitude 0.5 gives a centre of 0.16, the same as the gradient in the other
                // branch.
                g.setOpacity (a);
                g.drawImageAt (glow, juce::roundToInt (centre.x - glowOffset), juce::roundToInt (centre.y - glowOffset));
            }
            else
            {
                // The gradient is clear from the glow's radius on, so its square shows the
                // same circle, and fills much faster than an ellipse.
                g.setGradientFill (juce::ColourGradient (colours::accent.withAlpha (grainGlowAlpha * a), centre,
                                                         colours::accent.withAlpha (0.0f), centre.translated (grainGlowRadius, 0.0f),
                                                         true));
                g.fillRect (boxAround (centre, grainGlowRadius));
            }
        }

        // The dot comes after the glow so it lies on top. Amplitude 0.5 gives alpha 0.65 and a
        // radius of 3.2 px, and even a silent grain keeps a small faint dot.
        g.setColour (colours::accent.withAlpha (grainDotAlpha * a + grainDotBaseAlpha));
        g.fillEllipse (boxAround (centre, grainDotRadius * a + grainDotBaseRadius));
    }
}

void GranularHero::paintHandle (juce::Graphics& g, juce::Rectangle<float> s, float handleX) const
{
    g.setColour (colours::accent.withAlpha (handleAlpha));
    g.fillRect (juce::Rectangle<float> (handleX - 0.5f, s.getY() + lineInset, 1.0f, s.getHeight() - 2.0f * lineInset));

    const juce::Point<float> centre (handleX, s.getY() + knobDrop);
    // Lit through a whole position drag, wherever the pointer goes. Over a spray edge it stays
    // plain, because a press there takes the spray instead.
    const auto hot = dragMode == DragMode::position || (hoverScreen && ! hoverSprayEdge);

    if (hot)
    {
        g.setGradientFill (juce::ColourGradient (colours::accent.withAlpha (knobGlowAlpha), centre,
                                                 colours::accent.withAlpha (0.0f), centre.translated (knobGlowRadius, 0.0f),
                                                 true));
        g.fillEllipse (boxAround (centre, knobGlowRadius));
    }

    const auto knob = boxAround (centre, (hot ? knobHotDiameter : knobDiameter) / 2.0f);
    // Filled with the screen's colour, so the handle's line and the glow do not show through the
    // ring.
    g.setColour (screenColour);
    g.fillEllipse (knob);
    g.setColour (colours::accent);
    g.drawEllipse (knob, knobOutline);
}

//==============================================================================
juce::Path GranularHero::makeWaveformPath (juce::Rectangle<float> r, juce::Range<float> span) const
{
    const auto live = isLive();
    // Holds the live columns in time order for the rest of the call, since the engine keeps them
    // in a ring.
    std::array<float, GranularEngine::kOverviewColumns> liveColumns {};
    const float* peaks = nullptr;
    int numPeaks = 0;

    if (live)
    {
        // Oldest column first.
        const auto& engine = processor.granular;
        const auto columns = GranularEngine::kOverviewColumns;
        // Count and index are read separately and then clamped, so every index worked out below
        // stays inside the ring.
        numPeaks = juce::jlimit (0, columns, engine.overviewCount.load());
        const auto next = juce::jlimit (0, columns - 1, engine.overviewIndex.load());

        // The oldest column lies numPeaks before the next one. In a ring of 8 with next 2 and 3
        // peaks, the order is 7, 0, 1. Adding columns first matters, as % of a negative number
        // would be negative.
        for (int i = 0; i < numPeaks; ++i)
            liveColumns[(size_t) i] = engine.overview[(size_t) ((next - numPeaks + columns + i) % columns)];

        peaks = liveColumns.data();
    }
    else
    {
        // Points straight into the processor's vector, so the peaks must not change until the path
        // is built.
        peaks = processor.waveformPeaks.data();
        numPeaks = (int) processor.waveformPeaks.size();
    }

    juce::Path path;

    // An empty path draws nothing, so callers need no check of their own.
    if (numPeaks < 2)
        return path;

    auto loudest = 0.0f;

    for (int i = 0; i < numPeaks; ++i)
        loudest = juce::jmax (loudest, peaks[i]);

    // About one column for every two pixels, 248 on a 496 px wave. Never fewer than two, since xAt
    // divides by one less than the count.
    const auto cols = juce::jmax (2, (int) (r.getWidth() / pixelsPerColumn));
    const auto half = r.getHeight() / 2.0f;
    const auto mid = r.getY() + half;
    // Stretches the loudest peak to half the area's height, with the floor keeping silence from
    // dividing by zero. For a sample with loudest peak 0.5 and a half height of 130 px, a peak of
    // 0.25 reaches 65 px.
    const auto scale = half / juce::jmax (loudest, live ? liveFloor : sampleFloor);

    // The band's half thickness per column: the column's loudest peak, at least thin
    // enough to show, at most the area's height.
    std::vector<float> heights ((size_t) cols);

    for (int j = 0; j < cols; ++j)
    {
        // Splits the peaks into neighbouring groups without gaps: 10 peaks over 4 columns give
        // 0-2, 2-5, 5-7 and 7-10, each end excluded. The product is 64-bit so that a long list
        // cannot overflow it.
        const auto lo = (int) ((int64_t) numPeaks * j / cols);
        // With fewer peaks than columns a group could be empty, so it takes at least one peak and
        // several columns then share it.
        const auto hi = juce::jmin (juce::jmax (lo + 1, (int) ((int64_t) numPeaks * (j + 1) / cols)), numPeaks);
        auto m = 0.0f;

        for (int i = lo; i < hi; ++i)
            m = juce::jmax (m, peaks[i]);

        const auto e = m * scale;
        heights[(size_t) j] = e < thinnestBand ? thinnestBand : juce::jmin (e, half);
    }

    // Spreads the columns so the first lies on the area's left edge and the last on its right
    // edge.
    const auto xAt = [&] (int j) { return r.getX() + r.getWidth() * (float) j / (float) (cols - 1); };
    auto first = 0;
    auto last = cols - 1;

    if (! span.isEmpty() && r.getWidth() > 0.0f)
    {
        // The columns either side of the span too, so the outline runs across it whole.
        const auto columnAt = [&] (float x) { return (x - r.getX()) / r.getWidth() * (float) (cols - 1); };
        // Rounds outwards. With 10 columns over 20 px from x 0, a span of 5 to 9 falls at columns
        // 2.25 to 4.05 and so takes columns 2 to 5.
        first = juce::jlimit (0, cols - 1, (int) std::floor (columnAt (span.getStart())));
        last = juce::jlimit (first, cols - 1, (int) std::ceil (columnAt (span.getEnd())));

        // A single column has no width and would fill nothing, so a neighbour joins it. There is
        // one, as there are at least two columns.
        if (first == last)
        {
            if (first > 0)
                --first;
            else
                ++last;
        }
    }

    // Room for two points per column, one above and one below the middle. It only saves the path
    // from growing step by step.
    path.preallocateSpace ((last - first + 1) * 6 + 8);
    // The outline runs left to right along the top and back along the bottom, which makes one
    // closed shape. Walking the second half in the same direction would make it cross itself.
    path.startNewSubPath (xAt (first), mid - heights[(size_t) first]);

    for (int j = first + 1; j <= last; ++j)
        path.lineTo (xAt (j), mid - heights[(size_t) j]);

    for (int j = last; j >= first; --j)
        path.lineTo (xAt (j), mid + heights[(size_t) j]);

    path.closeSubPath();
    return path;
}

//==============================================================================
void GranularHero::paintRuler (juce::Graphics& g, juce::Rectangle<float> a) const
{
    const auto seconds = getSourceSeconds();

    if (seconds <= 0.0 || ! hasSource())
        return;

    // Ticks stand under the waveform's positions, so they follow the wave area.
    const auto wave = getLayout().wave;
    const auto width = (double) wave.getWidth();
    auto step = longestRulerStep;

    for (const auto candidate : rulerSteps)
    {
        // Ten seconds on 496 px: a step of 1 s gives ticks 49.6 px apart, too close, while 2 s
        // gives 99.2 px and is taken.
        if (candidate / seconds * width >= minimumTickSpacing)
        {
            step = candidate;
            break;
        }
    }

    // Steps of a twentieth or a quarter of a second need two decimals: with one, their
    // labels would stand a twentieth off their ticks, or repeat.
    const auto decimals = std::abs (step * 10.0 - std::round (step * 10.0)) > rulerSlack ? 2 : 1;
    // Live labels show the age of the sound. With 10 s and a step of 2 s, the tick at 8 reads
    // "-2.0s" and the one at 10 reads "now"; the last tick gets "now" only within half a step of
    // the end.
    const auto live = isLive();
    const auto tickColour = colours::hairline.brighter (tickBrighten);

    // Starts at 0, so there is a tick at the left edge. Ten seconds in steps of two make six
    // ticks, the one at the very end included.
    for (double t = 0.0; t <= seconds + rulerSlack; t += step)
    {
        const auto x = wave.getX() + (float) (t / seconds) * wave.getWidth();

        g.setColour (tickColour);
        g.fillRect (juce::Rectangle<float> (x - 0.5f, a.getY() - tickRise, 1.0f, tickHeight));

        // Live input counts back from the newest input at the right end.
        const auto label = ! live ? formatSeconds (t, decimals)
                         : step / 2.0 > seconds - t ? juce::String ("now")
                                                    : "-" + formatSeconds (seconds - t, decimals);
        // The box is centred on its tick, so the outer labels may reach up to 30 px past the wave
        // area.
        LookAndFeel::drawCaps (g, label, { x - rulerLabelWidth / 2.0f, a.getY(), rulerLabelWidth, a.getHeight() },
                               juce::Justification::centred, colours::textTertiary, rulerLabelSize);
    }
}

//==============================================================================
void GranularHero::paintThumbnail (juce::Graphics& g, juce::Rectangle<float> a) const
{
    g.saveState();

    juce::Path clip;
    clip.addRoundedRectangle (a, thumbnailCorner);
    // The rounded clip applies to all that follows, so the frame, the dimming and the hover shade
    // need no corners of their own.
    g.reduceClipRegion (clip);

    g.setColour (colours::stage);
    // Stays visible beside or above and below a frame whose shape differs from the box.
    g.fillRect (a);

    if (frameImage.isValid())
    {
        const auto r = getPictureArea (a);

        // On the screen's own pixels the frame that update scaled into the box is copied
        // onto the nearest whole pixels; at any other scale the renderer stretches it.
        if (const auto pixels = r.toNearestInt(); atScreenScale (g) && scaledFrameSerial == frameSerial
                                                  && scaledFrame.getBounds() == pixels.withZeroOrigin())
        {
            // Used only when serial and size both match, so a picture scaled from an earlier frame
            // or for an earlier layout is not shown.
            g.drawImageAt (scaledFrame, pixels.getX(), pixels.getY());
        }
        else
        {
            g.drawImage (frameImage, r, juce::RectanglePlacement::stretchToFit, false);
        }

        // Darkens the frame slightly, under the bars, so that their lines stand out against bright
        // video.
        g.setColour (juce::Colours::black.withAlpha (frameDimAlpha));
        g.fillRect (r);

        for (const auto& bar : snapshot.bars)
        {
            if (! bar.enabled)
                continue;

            // Bar ends are fractions of the frame, so they are mapped onto the picture area and
            // not the whole box; otherwise they would slide off the image when it has margins.
            const juce::Point<float> p0 (r.getX() + bar.x0 * r.getWidth(), r.getY() + bar.y0 * r.getHeight());
            const juce::Point<float> p1 (r.getX() + bar.x1 * r.getWidth(), r.getY() + bar.y1 * r.getHeight());
            g.setColour (colours::accent.withAlpha (barLineAlpha));
            g.drawLine ({ p0, p1 }, 1.0f);

            // A bar without a valid reading keeps its line but shows no dots.
            if (! bar.valid)
                continue;

            // The lit segments' dots share one colour, so one path fills them all at once.
            const auto n = juce::jlimit (1, kMaxSegments, bar.segmentCount);
            juce::Path dots;

            // Each dot sits in the middle of its segment: with 4 segments they lie at 0.125,
            // 0.375, 0.625 and 0.875 of the line.
            for (int j = 0; j < n; ++j)
                if (bar.segments[(size_t) j].on)
                    dots.addEllipse (boxAround (p0 + (p1 - p0) * (((float) j + 0.5f) / (float) n), segmentDotDiameter / 2.0f));

            g.setColour (colours::accent);
            g.fillPath (dots);
        }

        // Covers the whole box, margins included, because a click anywhere in it opens the video
        // view.
        if (hoverThumbnail)
        {
            g.setColour (juce::Colours::black.withAlpha (thumbnailHoverAlpha));
            g.fillRect (a);
            LookAndFeel::drawCaps (g, "Open video view", a, juce::Justification::centred, colours::textPrimary, thumbnailHoverSize);
        }
    }
    else
    {
        LookAndFeel::drawCaps (g, "No video", a, juce::Justification::centred, colours::textTertiary, noVideoSize);
    }

    // Lifts the rounded clip again, so the routes painted next are not cut to the picture box.
    g.restoreState();
}

//==============================================================================
juce::Rectangle<float> GranularHero::getPictureArea (juce::Rectangle<float> a) const
{
    // Callers check that the frame is valid first, since an empty one would make the shape zero
    // divided by zero.
    const auto imageWidth = (float) frameImage.getWidth();
    const auto imageHeight = (float) frameImage.getHeight();
    const auto fitsHeight = a.getWidth() / a.getHeight() > imageWidth / imageHeight;
    // A box of 192 by 108 with a 640 by 480 frame is wider in shape than the frame, so the height
    // decides: 144 by 108, with 24 px free on each side.
    const auto size = fitsHeight ? juce::Point<float> (a.getHeight() * imageWidth / imageHeight, a.getHeight())
                                 : juce::Point<float> (a.getWidth(), a.getWidth() * imageHeight / imageWidth);
    return juce::Rectangle<float> (size.x, size.y).withCentre (a.getCentre());
}

void GranularHero::prepareScaledFrame (const Layout& layout)
{
    const auto pixels = frameImage.isValid() ? getPictureArea (layout.thumbnail).toNearestInt()
                                             : juce::Rectangle<int>();

    if (pixels.isEmpty())
    {
        // Drops the old picture along with its serial, so nothing stale is kept once the video is
        // gone or the box has no room.
        scaledFrame = {};
        scaledFrameSerial = 0;
        return;
    }

    // update may run many times between two frames, so the scaling is skipped while both frame and
    // size are the same.
    if (scaledFrameSerial == frameSerial && scaledFrame.getBounds() == pixels.withZeroOrigin())
        return;

    // The image is reused from frame to frame and made anew only for another size. It is not
    // cleared, so the scaling below has to fill it.
    if (scaledFrame.getBounds() != pixels.withZeroOrigin())
        scaledFrame = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), false);

    scaleBilinear (frameImage, scaledFrame);
    // Set after the scaling, because paintThumbnail takes a matching serial as proof that the
    // picture shows the current frame.
    scaledFrameSerial = frameSerial;
}

void GranularHero::prepareWaveformBands (const Layout& layout)
{
    // Live input changes with every block, so only a sample's band is worth keeping; it
    // lands on whole pixels only when the wave area does.
    const auto area = layout.wave.toNearestInt();

    if (isLive() || ! hasSource() || area.isEmpty() || area.toFloat() != layout.wave)
    {
        // An invalid band tells paintScreen to fill the path instead. The peaks are emptied as
        // well, so the memory is not held for nothing.
        waveformBand = {};
        waveformBandInWindow = {};
        waveformBandPeaks.clear();
        return;
    }

    // The peaks are compared by value, so a newly loaded sample is noticed even when the size is
    // unchanged.
    if (waveformBand.isValid() && area == waveformBandArea && waveformBandPeaks == processor.waveformPeaks)
        return;

    waveformBandArea = area;
    // A copy of its own, which both this check and paintScreen compare with the processor's
    // current peaks.
    waveformBandPeaks = processor.waveformPeaks;
    // Built at the origin because the band images have their own coordinates; paintScreen puts
    // them back at waveformBandArea.
    const auto outline = makeWaveformPath (area.withZeroOrigin().toFloat());

    const auto draw = [&] (float alpha)
    {
        // Starts out clear, so only the outline carries colour and the screen shows through around
        // it.
        juce::Image band (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (band);
        g.setColour (colours::textPrimary.withAlpha (alpha));
        g.fillPath (outline);
        return band;
    };

    // Both bands share one outline and differ only in alpha, so the brighter one lies exactly over
    // the resting one.
    waveformBand = draw (waveformAlpha);
    waveformBandInWindow = draw (sprayWaveformAlpha);
}

//==============================================================================
void GranularHero::paintLink (juce::Graphics& g, juce::Rectangle<float> a) const
{
    const auto titleHeight = juce::jmin (a.getHeight(), linkTitleHeight);
    const auto indent = juce::jmin (a.getWidth(), linkTitleIndent);
    LookAndFeel::drawCaps (g, "Video " + arrow + " sound", { a.getX() + indent, a.getY(), a.getWidth() - indent, titleHeight },
                           juce::Justification::centredLeft, colours::textSecondary.withAlpha (linkTitleAlpha), linkTitleSize);

    // Each row's track fills with what its feature does to the sound right now: the
    // feature's value as the modulation reads it, scaled by the route's depth (the
    // deeper target of a row with two).
    const auto features = modulationSource (snapshot, readInt (processor.refs.mod_bar));
    // Held to the column's bottom, so in a very low view the remaining height is 0 and the loop
    // ends at its first row.
    auto rowY = juce::jmin (a.getY() + titleHeight + linkRowsGap, a.getBottom());

    for (const auto& route : routes)
    {
        const auto remaining = a.getBottom() - rowY;

        if (remaining < linkRowMinimum)
            break;

        // With 90 px left the rows get 32, 32 and 26 px; with 100 px they get three times 32, and
        // the last 4 px stay empty.
        const auto rowHeight = juce::jmin (remaining, linkRowHeight);
        const auto labelHeight = juce::jmin (rowHeight, linkLabelHeight);
        const juce::Rectangle<float> labels (a.getX(), rowY, a.getWidth(), labelHeight);
        // The targets on the right and the feature on the left share one line of the row.
        LookAndFeel::drawCaps (g, arrow + " " + route.targets, labels, juce::Justification::centredRight,
                               colours::textTertiary.withAlpha (linkTargetsAlpha), linkTargetsSize);
        LookAndFeel::drawCaps (g, route.feature, labels, juce::Justification::centredLeft,
                               colours::textTertiary, linkFeatureSize);

        // Centres the track in at most 12 px under the label: a row of 32 px puts it 5 px below
        // the label.
        const juce::Rectangle<float> track (a.getX(),
                                            rowY + labelHeight + (juce::jmin (rowHeight - labelHeight, linkTrackArea) - linkTrackHeight) / 2.0f,
                                            a.getWidth(), linkTrackHeight);
        g.setColour (colours::track);
        g.fillRoundedRectangle (track, linkTrackCorner);

        // A depth may be negative, and the track shows how strong a route is, not its direction.
        auto depth = std::abs (readFloat (processor.refs.*route.depth));

        if (route.secondDepth != nullptr)
            depth = juce::jmax (depth, std::abs (readFloat (processor.refs.*route.secondDepth)));

        // Activity 0.5 with depths 0.4 and -0.8 takes the deeper one and gives 0.5 * 0.8 = 0.4, so
        // two fifths of the track fill.
        const auto amount = juce::jlimit (0.0f, 1.0f, features[(size_t) route.source]) * juce::jlimit (0.0f, 1.0f, depth);

        if (amount > 0.0f)
        {
            g.setColour (colours::accent.withAlpha (linkFillAlpha));
            g.fillRoundedRectangle (track.withWidth (track.getWidth() * amount), linkTrackCorner);
        }

        rowY += rowHeight;
    }
}

} // namespace vd::ui
