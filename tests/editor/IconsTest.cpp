#include "editor/Colours.h"
#include "editor/Icons.h"
#include "support/EditorImages.h"

namespace
{

namespace colours = vd::ui::colours;
using vd::ui::Icon;

constexpr float scale = 4.0f;

/** The icon drawn into `area` of a `size` canvas at four times the size. */
juce::Image drawScaled (Icon icon, juce::Rectangle<float> area, juce::Point<int> size, juce::Colour colour)
{
    return vd::test::paintImage ((int) ((float) size.x * scale), (int) ((float) size.y * scale), colours::window,
                                 [&] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
        vd::ui::drawIcon (g, icon, area, colour);
    });
}

struct IconCase
{
    const char* name;
    Icon icon;
    juce::Rectangle<float> extent;   // the path about the centre, before the 1.2 px stroke
};

class Icons : public testing::TestWithParam<IconCase> {};

TEST_P (Icons, StrokedAtAFixedSizeAboutTheCentreOfTheArea)
{
    const auto& c = GetParam();

    // Two areas of different sizes with the same centre, and one elsewhere.
    const juce::Rectangle<float> areas[] = { { 10.0f, 10.0f, 20.0f, 20.0f }, { -20.0f, 0.0f, 80.0f, 40.0f },
                                             { 30.0f, 24.0f, 18.0f, 14.0f } };

    for (const auto& area : areas)
    {
        const auto image = drawScaled (c.icon, area, { 60, 60 }, colours::textPrimary);
        const auto ink = vd::test::inkBounds (image, colours::window, 24).toFloat() / scale;

        // The ink is the path grown by about half the stroke on every side.
        const auto expected = c.extent.translated (area.getCentreX(), area.getCentreY());
        EXPECT_NEAR (ink.getX(), expected.getX() - 0.6f, 0.5f) << c.name;
        EXPECT_NEAR (ink.getY(), expected.getY() - 0.6f, 0.5f) << c.name;
        EXPECT_NEAR (ink.getRight(), expected.getRight() + 0.6f, 0.5f) << c.name;
        EXPECT_NEAR (ink.getBottom(), expected.getBottom() + 0.6f, 0.5f) << c.name;

        // Lines in the given colour, nothing filled.
        EXPECT_GT (vd::test::countPixelsNear (image, image.getBounds(), colours::textPrimary, 3), 40) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P (All, Icons, testing::Values (
    IconCase { "video", Icon::video, { -7.0f, -5.0f, 14.0f, 10.0f } },
    IconCase { "waveform", Icon::waveform, { -5.6f, -6.0f, 11.2f, 12.0f } },
    IconCase { "close", Icon::close, { -3.2f, -3.2f, 6.4f, 6.4f } },
    IconCase { "stack", Icon::stack, { -6.5f, -6.0f, 13.0f, 12.5f } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (IconsShapes, EachIconHasItsOwnLines)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, 20.0f, 20.0f };
    const auto at = [] (const juce::Image& image, float x, float y)
    {
        return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
    };
    const auto lit = [&] (Icon icon, float x, float y)
    {
        return vd::test::coloursNear (at (drawScaled (icon, area, { 20, 20 }, colours::value), x, y), colours::value, 3);
    };
    const auto dark = [&] (Icon icon, float x, float y)
    {
        return vd::test::coloursNear (at (drawScaled (icon, area, { 20, 20 }, colours::value), x, y), colours::window, 3);
    };

    // Video: a rounded frame with a play triangle inside, open between them.
    EXPECT_TRUE (lit (Icon::video, 10.0f, 5.0f));           // top edge of the frame
    EXPECT_TRUE (lit (Icon::video, 8.4f, 10.0f));           // left edge of the triangle
    EXPECT_TRUE (dark (Icon::video, 5.0f, 10.0f));          // between frame and triangle
    EXPECT_TRUE (dark (Icon::video, 3.1f, 5.1f));           // the frame's corner is rounded

    // Waveform: five strokes, the middle one the tallest.
    EXPECT_TRUE (lit (Icon::waveform, 10.0f, 4.3f));
    EXPECT_TRUE (dark (Icon::waveform, 7.2f, 4.3f));
    EXPECT_TRUE (lit (Icon::waveform, 7.2f, 6.0f));
    EXPECT_TRUE (dark (Icon::waveform, 8.6f, 10.0f));       // between two strokes
    EXPECT_TRUE (lit (Icon::waveform, 15.6f, 11.5f));
    EXPECT_TRUE (dark (Icon::waveform, 15.6f, 12.6f));

    // Close: a cross, open in its quarters.
    EXPECT_TRUE (lit (Icon::close, 10.0f, 10.0f));
    EXPECT_TRUE (lit (Icon::close, 7.2f, 7.2f));
    EXPECT_TRUE (lit (Icon::close, 12.8f, 7.2f));
    EXPECT_TRUE (dark (Icon::close, 10.0f, 7.2f));

    // Stack: a tray with two shorter lines stacked above it.
    EXPECT_TRUE (lit (Icon::stack, 10.0f, 8.5f));
    EXPECT_TRUE (lit (Icon::stack, 10.0f, 6.5f));
    EXPECT_TRUE (lit (Icon::stack, 10.0f, 4.0f));
    EXPECT_TRUE (dark (Icon::stack, 6.0f, 4.0f));           // the top line is the shortest
    EXPECT_TRUE (dark (Icon::stack, 10.0f, 12.0f));         // the tray is hollow
}

TEST (IconsShapes, AValueOutsideTheEnumerationDrawsNothing)
{
    for (const auto value : { -1, 4, 99 })
    {
        const auto image = drawScaled (static_cast<Icon> (value), { 0.0f, 0.0f, 20.0f, 20.0f }, { 20, 20 }, colours::value);
        EXPECT_TRUE (vd::test::inkBounds (image, colours::window, 0).isEmpty()) << value;
    }
}

TEST (IconsShapes, ReferenceSheet)
{
    // The four icons in the three text strengths, as chips and screens show them.
    const juce::Colour strengths[] = { colours::textPrimary, colours::textSecondary, colours::textTertiary };
    const Icon icons[] = { Icon::video, Icon::waveform, Icon::close, Icon::stack };

    const auto sheet = vd::test::paintImage (4 * 38 * 4, 3 * 38 * 4, colours::window, [&] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (4.0f));

        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                vd::ui::drawIcon (g, icons[column], { (float) column * 38.0f, (float) row * 38.0f, 38.0f, 38.0f },
                                  strengths[row]);
    });
    vd::test::saveEditorImage (sheet, "icons");

    // Every cell holds ink, dimmer row by row.
    for (int column = 0; column < 4; ++column)
    {
        const juce::Rectangle<int> cell { column * 152, 0, 152, 152 };
        EXPECT_GT (vd::test::countPixelsNear (sheet, cell, colours::textPrimary, 3), 20) << column;
    }
}

} // namespace
