#include "editor/ImageScaling.h"
#include "support/EditorImages.h"

#include <gtest/gtest.h>

// The canvas's own bilinear scaling of frames, against exact values and against the
// renderer's scaling that it stands in for.

namespace
{

juce::Image imageOf (int width, int height, const std::function<juce::Colour (int x, int y)>& colourAt)
{
    juce::Image image (juce::Image::ARGB, width, height, false);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, colourAt (x, y));

    return image;
}

/** A busy opaque picture: bands, a ramp and a grid, so every kind of edge shows. */
juce::Image testPicture (int width, int height)
{
    return imageOf (width, height, [] (int x, int y)
    {
        return juce::Colour ((uint8_t) ((x * 7) & 0xff), (uint8_t) ((y * 3) & 0xff),
                             (uint8_t) (((x / 16 + y / 16) % 2) * 200 + 20));
    });
}

juce::Image scaled (const juce::Image& source, int width, int height)
{
    juce::Image destination (juce::Image::ARGB, width, height, true);
    vd::ui::scaleBilinear (source, destination);
    return destination;
}

TEST (ImageScaling, SameSizeCopiesEveryPixel)
{
    const auto source = testPicture (64, 48);
    const auto copy = scaled (source, 64, 48);

    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ (copy.getPixelAt (x, y), source.getPixelAt (x, y)) << x << ", " << y;
}

TEST (ImageScaling, OneColourStaysThatColourAtAnySize)
{
    const juce::Colour colour (0xff3a7bd5);
    const auto source = imageOf (64, 48, [&] (int, int) { return colour; });

    for (const auto size : { juce::Point<int> (756, 425), juce::Point<int> (31, 17), juce::Point<int> (64, 480) })
    {
        const auto image = scaled (source, size.x, size.y);
        EXPECT_EQ (vd::test::countPixelsNear (image, image.getBounds(), colour, 0), size.x * size.y) << size.toString();
    }
}

TEST (ImageScaling, BlendsBetweenPixelCentresAndHoldsTheEdges)
{
    // Black and white pixels stretched to four: the outer two hold the edge pixels, the
    // inner two lie a quarter of the way from each.
    const auto source = imageOf (2, 1, [] (int x, int) { return x == 0 ? juce::Colours::black : juce::Colours::white; });
    const auto image = scaled (source, 4, 1);
    const uint8_t expected[] { 0, 63, 191, 255 };

    for (int x = 0; x < 4; ++x)
    {
        EXPECT_EQ (image.getPixelAt (x, 0).getRed(), expected[x]) << x;
        EXPECT_EQ (image.getPixelAt (x, 0).getAlpha(), 255) << x;
    }
}

TEST (ImageScaling, MatchesTheRenderersOwnScaling)
{
    // A frame at the decoder's largest size onto the video view's picture.
    const auto source = testPicture (640, 360);
    const auto ours = scaled (source, 756, 425);

    juce::Image theirs (juce::Image::ARGB, 756, 425, true);
    {
        juce::Graphics g (theirs);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (source, theirs.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
    }

    vd::test::saveEditorImage (ours, "scaling-ours");
    vd::test::saveEditorImage (theirs, "scaling-renderer");

    // Away from the outermost pixels, which the renderer fades into nothing.
    int worst = 0;

    for (int y = 1; y < 424; ++y)
        for (int x = 1; x < 755; ++x)
            worst = juce::jmax (worst, vd::test::colourDistance (ours.getPixelAt (x, y), theirs.getPixelAt (x, y)));

    EXPECT_LE (worst, 3);
}

TEST (ImageScaling, EmptyImagesAreLeftAlone)
{
    const auto source = testPicture (8, 8);
    juce::Image destination;
    vd::ui::scaleBilinear (source, destination);
    EXPECT_FALSE (destination.isValid());

    auto untouched = imageOf (4, 4, [] (int, int) { return juce::Colours::red; });
    vd::ui::scaleBilinear (juce::Image(), untouched);
    EXPECT_EQ (untouched.getPixelAt (2, 2), juce::Colours::red);
}

} // namespace
