/*
 * Checks the bilinear colour read of a video frame against values worked out by hand, on tiny
 * frames built in memory. A parameterised test reads a frame whose colours change linearly;
 * separate tests cover channel order, a non-linear pattern, points outside the frame and an empty
 * frame.
 */
#include "support/TestFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// 3 x 2 frame:  (0,0) red 0      (1,0) red 100   (2,0) red 200
//               (0,1) red 50     (1,1) red 150   (2,1) red 250, green 255 - red, blue 10
vd::VideoFrame smallFrame()
{
    return vd::test::makeFrame (3, 2, [] (int x, int y)
    {
        // Red is linear in x and y, so a bilinear read between pixels must give this same formula:
        // (1.25, 0.75) gives 125 + 37.5 = 162.5.
        const auto red = 100 * x + 50 * y;
        return vd::test::pixel (red, 255 - red, 10);
    });
}

struct SampleCase
{
    // Ends up in the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    float x, y;
    float red;   // expected, 0..255
};

class VideoFrameSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P (VideoFrameSample, ReadsBilinearly)
{
    const auto frame = smallFrame();
    const auto& c = GetParam();
    float r = -1, g = -1, b = -1;

    ASSERT_TRUE (frame.sample (c.x, c.y, r, g, b));
    EXPECT_NEAR (r, c.red / 255.0f, 1.0e-6f);
    EXPECT_NEAR (g, (255.0f - c.red) / 255.0f, 1.0e-6f);
    EXPECT_NEAR (b, 10.0f / 255.0f, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Points, VideoFrameSample, ::testing::Values (
    SampleCase { "TopLeftCentre",        0.0f,  0.0f,   0.0f },
    SampleCase { "PixelCentre",          1.0f,  1.0f, 150.0f },
    SampleCase { "HalfwayAcross",        0.5f,  0.0f,  50.0f },
    SampleCase { "HalfwayDown",          1.0f,  0.5f, 125.0f },
    SampleCase { "QuarterBetweenFour",   1.25f, 0.75f, 162.5f },
    SampleCase { "FarCorner",            2.0f,  1.0f, 250.0f },
    SampleCase { "FarRightEdge",         2.0f,  0.5f, 225.0f },
    SampleCase { "BottomEdge",           0.5f,  1.0f, 100.0f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (VideoFrameSample, ChannelsComeFromTheirBits)
{
    // Three different levels, so a read that swapped channels would fail.
    const auto frame = vd::test::solidFrame (2, 2, 255, 128, 0);
    float r, g, b;

    ASSERT_TRUE (frame.sample (0.5f, 0.5f, r, g, b));
    EXPECT_FLOAT_EQ (r, 1.0f);
    EXPECT_FLOAT_EQ (g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ (b, 0.0f);
}

TEST (VideoFrameSample, BlendsAllFourNeighbours)
{
    // A 2 x 2 checkerboard is not linear, so only a true bilinear read gives these.
    const auto frame = vd::test::makeFrame (2, 2, [] (int x, int y)
    {
        const auto v = (x + y) % 2 == 0 ? 0 : 255;
        return vd::test::pixel (v, v, v);
    });

    // The third number is the expected level. At (0.25, 0.25) the upper row blends to 63.75 and
    // the lower to 191.25; a quarter of the way between them is 95.625.
    const float points[][3] = { { 0.5f, 0.5f, 127.5f }, { 0.25f, 0.25f, 95.625f }, { 0.75f, 0.25f, 159.375f } };

    for (const auto& p : points)
    {
        float r, g, b;
        ASSERT_TRUE (frame.sample (p[0], p[1], r, g, b));
        EXPECT_NEAR (r, p[2] / 255.0f, 1.0e-6f) << p[0] << ", " << p[1];
    }
}

TEST (VideoFrameSample, OutsideLeavesOutputsUntouched)
{
    const auto frame = smallFrame();
    // Comparisons with NaN are false, so a bounds test that just looked for x < 0 or x > max would
    // let it through.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const float points[][2] = { { -0.001f, 0.0f }, { 0.0f, -0.001f }, { 2.001f, 0.0f }, { 0.0f, 1.001f },
                                { 100.0f, 100.0f }, { nan, 0.0f }, { 0.0f, nan } };

    for (const auto& p : points)
    {
        float r = 7, g = 8, b = 9;
        EXPECT_FALSE (frame.sample (p[0], p[1], r, g, b)) << p[0] << ", " << p[1];
        EXPECT_EQ (r, 7.0f);
        EXPECT_EQ (g, 8.0f);
        EXPECT_EQ (b, 9.0f);
    }
}

TEST (VideoFrameSample, EmptyFrameReadsNothing)
{
    // (0, 0) lies inside any frame that has pixels, so the refusal must come from the frame being
    // empty.
    const vd::VideoFrame frame;
    float r = 7, g = 8, b = 9;

    EXPECT_FALSE (frame.sample (0.0f, 0.0f, r, g, b));
    EXPECT_EQ (r, 7.0f);
}

} // namespace
