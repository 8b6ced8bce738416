/*
 * Paints components or drawing callbacks into memory images, saves them as PNG files and measures
 * their pixels for tests. Pixel checks rest on one measure, the largest difference in any channel,
 * which the counting, bounds and blend helpers share. Text is read another way: a software
 * renderer notes the font, colour and glyphs of each run before drawing it, and a recorder owns
 * that renderer with the Graphics that feeds it. Recorded runs live in the recorder, so the
 * helpers that make a temporary one return copies.
 */
#include "support/EditorImages.h"

#include "editor/LookAndFeel.h"

#include <array>

namespace vd::test
{

juce::File editorImagesFolder()
{
    return juce::File (VANDREL_TEST_BINARY_DIR).getChildFile ("editor-images");
}

juce::File saveEditorImage (const juce::Image& image, const juce::String& name)
{
    const auto file = editorImagesFolder().getChildFile (name + ".png");
    // The temporary file is created in the target's own folder, so that folder has to exist before
    // the stream is opened.
    file.getParentDirectory().createDirectory();

    // Written beside the final name and moved into place, so parallel test processes
    // never leave a half-written picture.
    const juce::TemporaryFile temporary (file);

    if (auto stream = temporary.getFile().createOutputStream())
    {
        juce::PNGImageFormat png;

        if (png.writeImageToStream (image, *stream))
        {
            // Closing the stream flushes its last bytes and lets go of the file, which has to
            // happen before the move.
            stream.reset();
            temporary.overwriteTargetFileWithTemporary();
        }
    }

    // Returned even when opening, encoding or moving failed, so the name alone does not prove that
    // a picture was written.
    return file;
}

juce::Image renderComponent (juce::Component& component, juce::Colour background, float scale)
{
    // The image grows with the scale and the transform below enlarges the drawing to match: 100 by
    // 40 at scale 1.5 gives 150 by 60 pixels, while the component still paints in its own 100 by
    // 40 coordinates.
    const auto width = juce::roundToInt ((float) component.getWidth() * scale);
    const auto height = juce::roundToInt ((float) component.getHeight() * scale);

    return paintImage (width, height, background, [&] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
        // The true argument paints the component without applying its own alpha level.
        component.paintEntireComponent (g, true);
    });
}

juce::Image paintImage (int width, int height, juce::Colour background,
                        const std::function<void (juce::Graphics&)>& paint)
{
    // At least one pixel each way, so a component without a size still gives a valid image to draw
    // on.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

//==============================================================================
int colourDistance (juce::Colour a, juce::Colour b)
{
    // Alpha counts like the other channels: equal alpha with differences of 3, 0 and 5 in red,
    // green and blue gives 5, not their sum.
    return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                       std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    if (colourDistance (actual, expected) <= tolerance)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << actual.toDisplayString (true) << " is not within " << tolerance
                                       << " of " << expected.toDisplayString (true);
}

int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // Parts of the area outside the image are dropped; reading there would give transparent
    // pixels, which could match a transparent colour.
    const auto clipped = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;

    return count;
}

juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background, int tolerance)
{
    // A pixel exactly at the tolerance still counts as background.
    return boundsOfPixels (image, [&] (juce::Colour pixel) { return colourDistance (pixel, background) > tolerance; });
}

juce::Rectangle<int> boundsOfPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& picked)
{
    // Empty stands for nothing found yet, so the first picked pixel replaces it and later ones
    // widen it. Pixels (3, 2) and (5, 7) give x 3, y 2, width 3, height 6.
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (picked (image.getPixelAt (x, y)))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

int distanceFromBlend (juce::Colour colour, juce::Colour from, juce::Colour to)
{
    // Projects the colour onto the straight line between the two ends in RGB, then measures its
    // distance from that point. From black to pure red, (0.5, 0.2, 0) has along 0.5 and length 1,
    // so mix is 0.5 and the distance is about 51, all of it green.
    const auto channels = [] (juce::Colour c) { return std::array<float, 3> { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() }; };
    const auto a = channels (from), b = channels (to), p = channels (colour);
    float along = 0.0f, length = 0.0f;

    for (size_t i = 0; i < a.size(); ++i)
    {
        along += (p[i] - a[i]) * (b[i] - a[i]);
        length += (b[i] - a[i]) * (b[i] - a[i]);
    }

    // Equal ends give length 0, so the division is skipped and the colour is compared with that
    // one end. The limit keeps colours beyond an end from being matched to a blend outside the
    // range.
    const auto mix = length > 0.0f ? juce::jlimit (0.0f, 1.0f, along / length) : 0.0f;
    // Taking over the colour's own alpha makes the alpha difference zero, leaving only the colour
    // channels.
    return colourDistance (colour, from.interpolatedWith (to, mix).withAlpha (colour.getAlpha()));
}

//==============================================================================
struct TextRecorder::Context : public juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void saveState() override
    {
        // Copies the current colour in step with the renderer's own saved states, so a colour set
        // inside a nested state is forgotten when that state is restored.
        fills.push_back (fills.back());
        juce::LowLevelGraphicsSoftwareRenderer::saveState();
    }

    void restoreState() override
    {
        // The bottom entry always stays, because setFill and drawGlyphs read the back of the list
        // without checking.
        if (fills.size() > 1)
            fills.pop_back();

        juce::LowLevelGraphicsSoftwareRenderer::restoreState();
    }

    void setFill (const juce::FillType& fill) override
    {
        fills.back() = fill.colour;   // a fill's opacity is its colour's alpha
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void drawGlyphs (juce::Span<const uint16_t> glyphs, juce::Span<const juce::Point<float>> positions,
                     const juce::AffineTransform& transform) override
    {
        TextRun run { getFont(), fills.back(), { glyphs.begin(), glyphs.end() }, {} };

        // Applies only the transform passed with this call; an origin set on the context earlier,
        // as for a child component, is not added.
        for (auto p : positions)
            run.positions.push_back (p.transformedBy (transform));

        runs.push_back (std::move (run));
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyphs (glyphs, positions, transform);
    }

    std::vector<juce::Colour> fills { juce::Colours::black };
    std::vector<TextRun> runs;
};

TextRecorder::TextRecorder (const juce::Image& target)
    : context (std::make_unique<Context> (target)),
      g (std::make_unique<juce::Graphics> (*context))
{
}

// Defined here, where Context is complete, as its unique_ptr needs. The Graphics refers to the
// context and so is destroyed first.
TextRecorder::~TextRecorder()
{
    g.reset();
}

juce::Graphics& TextRecorder::graphics()               { return *g; }
const std::vector<TextRun>& TextRecorder::runs() const { return context->runs; }

std::vector<uint16_t> glyphsOf (const juce::Font& font, const juce::String& text)
{
    // One pixel is enough, since runs are recorded as they reach the renderer, whatever part of
    // them lands in the image.
    const juce::Image scratch (juce::Image::ARGB, 1, 1, true);
    TextRecorder recorder (scratch);
    recorder.graphics().setFont (font);
    recorder.graphics().drawSingleLineText (text, 0, 0);

    std::vector<uint16_t> glyphs;

    // One line may arrive as several runs, for instance when another font supplies some
    // characters, so the glyphs are joined in drawing order.
    for (const auto& run : recorder.runs())
        glyphs.insert (glyphs.end(), run.glyphs.begin(), run.glyphs.end());

    return glyphs;
}

std::vector<TextRun> textOf (juce::Component& component)
{
    const juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    TextRecorder recorder (image);
    component.paintEntireComponent (recorder.graphics(), true);
    // Returns a copy, as the recorder and its list end with this function.
    return recorder.runs();
}

juce::Font captionFont (float size)
{
    return ui::LookAndFeel::font (size, ui::Weight::regular, ui::LookAndFeel::capsTracking);
}

} // namespace vd::test
