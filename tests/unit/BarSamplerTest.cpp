/*
 * Checks how a bar laid across a video frame is cut into segments and what each segment measures.
 * Synthetic frames, either solid or computed per pixel, go into a const sampler along with the
 * bar's end points, segment count and scan width. Each segment is then measured on its own and
 * compared with values worked out by hand. The first tests pin down how many points are read and
 * which are dropped at the frame's border. The later ones cover colour, contrast, motion and
 * edges.
 */
#include "support/TestFrames.h"
#include "video/BarSampler.h"

#include <gtest/gtest.h>

namespace
{

using vd::BarSampler;
using vd::test::makeFrame;
using vd::test::pixel;
using vd::test::solidFrame;

//==============================================================================
struct RowsCase
{
    // Becomes part of the generated test's name, so it must be unique in the list and made of
    // characters GoogleTest accepts.
    const char* name;
    int frameWidth, frameHeight;
    // Fractions of the frame size less one: on a width of 101, 0 to 1 spans 100 pixels.
    float x0, y0, x1, y1;
    int segments, scanWidth;
    // Bar length in pixels / segments / 2, with the fraction dropped and the result kept within 1
    // to 6. WidestScan: 0.8 x 639 = 511 pixels, / 64 / 2 = 3.99, so 3.
    int rows;
};

class BarSamplerRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P (BarSamplerRows, ReadsRowsTimesWidthPointsPerSegmentInside)
{
    const auto& c = GetParam();
    const auto frame = solidFrame (c.frameWidth, c.frameHeight, 10, 20, 30);
    const BarSampler sampler (frame, nullptr, c.x0, c.y0, c.x1, c.y1, c.segments, c.scanWidth);

    EXPECT_EQ (sampler.getRows(), c.rows);

    // The product holds only while every point, including those to either side of the bar, falls
    // inside the frame.
    for (int j = 0; j < c.segments; ++j)
        EXPECT_EQ (sampler.measure (j).points, c.rows * c.scanWidth) << "segment " << j;
}

INSTANTIATE_TEST_SUITE_P (Bars, BarSamplerRows, ::testing::Values (
    // Bar 1's defaults on a 640 x 360 frame: 323 pixels / 16 / 2 = 10 rows, held at 6.
    RowsCase { "DefaultBar",      640, 360, 0.5f, 0.95f, 0.5f, 0.05f, 16, 3, 6 },
    // 100 pixels / 16 segments / 2 = 3.1 rows.
    RowsCase { "ThreeRows",       101, 40,  0.0f, 0.5f,  1.0f, 0.5f,  16, 5, 3 },
    // Shorter than two pixels per segment: one row.
    RowsCase { "ShortBar",        640, 360, 0.5f, 0.5f,  0.55f, 0.5f, 16, 1, 1 },
    RowsCase { "WidestScan",      640, 360, 0.1f, 0.5f,  0.9f, 0.5f,  64, 15, 3 },
    // Both ends on one pixel: the direction stays defined and every point is read.
    RowsCase { "DegenerateBar",   64,  64,  0.5f, 0.5f,  0.5f, 0.5f,  4,  3, 1 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (BarSampler, SkipsPointsOutsideTheFrame)
{
    // From x = -32 to 32 pixels: the first half of the segments lies left of the frame.
    const auto frame = solidFrame (65, 33, 255, 255, 255);
    const BarSampler sampler (frame, nullptr, -0.5f, 0.5f, 0.5f, 0.5f, 8, 3);

    for (int j = 0; j < 8; ++j)
    {
        const auto raw = sampler.measure (j);

        if (j < 4)
        {
            // A segment without points must give exact zeros; dividing by its point count would
            // give NaN and fail these comparisons.
            EXPECT_EQ (raw.points, 0) << j;
            EXPECT_EQ (raw.luma, 0.0f) << j;
            EXPECT_EQ (raw.edges, 0.0f) << j;
        }
        else
        {
            // 64 pixels / 8 / 2 = 4 rows, so 12 points. Segment 4 starts at x = 0 and loses none.
            EXPECT_EQ (raw.points, sampler.getRows() * 3) << j;
            EXPECT_FLOAT_EQ (raw.luma, 1.0f) << j;
        }
    }
}

TEST (BarSampler, PointsAcrossTheBarStraddleItsRow)
{
    // A bar along row 0 with five points across: two lie above the frame.
    const auto frame = solidFrame (33, 17, 0, 0, 0);
    const BarSampler sampler (frame, nullptr, 0.0f, 0.0f, 1.0f, 0.0f, 4, 5);

    // 32 pixels / 4 / 2 = 4 rows, each keeping 3 of its 5 points: 12.
    EXPECT_EQ (sampler.measure (1).points, sampler.getRows() * 3);
}

//==============================================================================
TEST (BarSampler, SolidColourMeansItsColourAndNoContrast)
{
    const auto frame = solidFrame (64, 64, 255, 0, 128);
    const BarSampler sampler (frame, nullptr, 0.1f, 0.2f, 0.9f, 0.7f, 8, 3);
    const auto raw = sampler.measure (5);

    EXPECT_FLOAT_EQ (raw.r, 1.0f);
    EXPECT_FLOAT_EQ (raw.g, 0.0f);
    EXPECT_NEAR (raw.b, 128.0f / 255.0f, 1.0e-6f);
    // Green is 0, so its weight drops out: 0.2126 + 0.0362 = 0.2488.
    EXPECT_NEAR (raw.luma, 0.2126f + 0.0722f * 128.0f / 255.0f, 1.0e-6f);
    EXPECT_NEAR (raw.contrast, 0.0f, 1.0e-3f);
    EXPECT_EQ (raw.motion, 0.0f);
    EXPECT_EQ (raw.edges, 0.0f);
}

TEST (BarSampler, CheckerboardAcrossTheBarHasFullContrast)
{
    // Squares of 4 pixels; 15 points across the bar span both colours.
    const auto frame = makeFrame (64, 64, [] (int x, int y)
    {
        const auto v = ((x / 4) + (y / 4)) % 2 == 0 ? 0 : 255;
        return pixel (v, v, v);
    });

    const BarSampler sampler (frame, nullptr, 0.05f, 0.5f, 0.95f, 0.5f, 4, 15);

    for (int j = 0; j < 4; ++j)
    {
        const auto raw = sampler.measure (j);
        EXPECT_EQ (raw.contrast, 1.0f) << j;
        // The tolerance allows an uneven split of black and white among the 7 x 15 = 105 points,
        // while contrast must still reach exactly 1.
        EXPECT_NEAR (raw.luma, 0.5f, 0.1f) << j;
    }
}

struct MotionCase
{
    int current, previous;
    float motion;
};

TEST (BarSampler, MotionIsFourTimesTheMeanLumaChangeAtMostOne)
{
    // 51 / 255 = 0.2, times 4 = 0.8, whether the picture brightens or darkens. A full swing would
    // give 4 and is held at 1.
    const MotionCase cases[] = { { 51, 0, 0.8f }, { 0, 51, 0.8f }, { 255, 0, 1.0f }, { 100, 100, 0.0f } };

    for (const auto& c : cases)
    {
        const auto frame = solidFrame (32, 32, c.current, c.current, c.current);
        const auto previous = solidFrame (32, 32, c.previous, c.previous, c.previous);
        const BarSampler sampler (frame, &previous, 0.2f, 0.2f, 0.8f, 0.8f, 4, 3);

        EXPECT_NEAR (sampler.measure (2).motion, c.motion, 1.0e-5f) << c.current << " after " << c.previous;
    }

    const auto frame = solidFrame (32, 32, 255, 255, 255);
    // With no previous frame there is nothing to compare, so even a white frame shows no motion.
    EXPECT_EQ (BarSampler (frame, nullptr, 0.2f, 0.2f, 0.8f, 0.8f, 4, 3).measure (2).motion, 0.0f);
}

TEST (BarSampler, EdgesPeakWhereAnEdgeCrossesTheSegmentCentre)
{
    // Black left of x = 36, white from there: the centre of segment 4 of 8 (x = 36) sits on it.
    const auto frame = makeFrame (65, 33, [] (int x, int)
    {
        const auto v = x >= 36 ? 255 : 0;
        return pixel (v, v, v);
    });

    const BarSampler sampler (frame, nullptr, 0.0f, 0.5f, 1.0f, 0.5f, 8, 3);

    // Segments are 8 pixels long, so the neighbouring centres, x = 28 and 44, see flat colour. The
    // full step at x = 36 would scale to 1.5 and is held at 1.
    for (int j = 0; j < 8; ++j)
        EXPECT_FLOAT_EQ (sampler.measure (j).edges, j == 4 ? 1.0f : 0.0f) << j;
}

TEST (BarSampler, WeakEdgeScalesByOneAndAHalf)
{
    // A luma step of 0.2 across the bar: 1.5 x 0.2.
    const auto frame = makeFrame (33, 33, [] (int, int y)
    {
        const auto v = y >= 16 ? 51 : 0;
        return pixel (v, v, v);
    });

    // The bar runs along y = 16, the first bright row. With one point across, the step shows only
    // if the edge measure also looks at pixels beside the bar.
    const BarSampler sampler (frame, nullptr, 0.0f, 0.5f, 1.0f, 0.5f, 4, 1);
    EXPECT_NEAR (sampler.measure (1).edges, 0.3f, 1.0e-5f);
}

} // namespace
