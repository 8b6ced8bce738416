/*
 * Checks how one bar is measured: from its parameters, a frame and perhaps the previous frame to
 * segments, levels, on/off states and features. Most tests place a bar, paint a simple picture
 * whose values can be worked out by hand, and call h.measure. Smoothed values, on states, the last
 * hue, toggle rate and speed outlive a pass in the analyzer's bar state, so the order of the
 * measurements within a test matters. The last group tests computeGeometry by itself, which needs
 * no frame.
 */
#include "support/AnalyzerHarness.h"
#include "support/TestFrames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using vd::test::makeFrame;
using vd::test::pixel;
using vd::test::solidFrame;

vd::VideoFrame greyFrame (int width, int height, int value)
{
    return solidFrame (width, height, value, value, value);
}

/** Grey stripes across x: `valueAt (x)` for every row. */
template <typename ValueFunction>
vd::VideoFrame columns (int width, int height, ValueFunction valueAt)
{
    return makeFrame (width, height, [&] (int x, int)
    {
        const auto v = valueAt (x);
        return pixel (v, v, v);
    });
}

class BarAnalysis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without smoothing a single pass shows the frame's own values. Tests about smoothing set
        // it again.
        set ("scan_smooth", 0.0f);
        set ("scan_width", 3.0f);
    }

    void set (const char* id, float value)   { h.params.set (id, value); }

    /** A still bar on bar 1's slot; angle 0 runs left to right, 90 top to bottom. */
    void placeBar (float x, float y, float angle, float length, int segments, int bar = 0)
    {
        // Mode and threshold are left alone, so a test may set them before or after placing the
        // bar.
        h.setBar (bar, "on", 1.0f);
        h.setBar (bar, "sweep", 0.0f);
        h.setBar (bar, "x", x);
        h.setBar (bar, "y", y);
        h.setBar (bar, "angle", angle);
        h.setBar (bar, "length", length);
        h.setBar (bar, "segments", (float) segments);
    }

    /** Bar 1 across the whole frame width through its middle. */
    void acrossFrame (int segments)        { placeBar (0.5f, 0.5f, 0.0f, 1.0f, segments); }

    vd::test::AnalyzerHarness h;
};

void expectNeutralFeatures (const vd::BarData& bar)
{
    // The centroid is a position from 0 to 1 along the bar; 0 would point at the first end, so
    // neutral is the middle.
    for (int i = 0; i < vd::kNumFeatures; ++i)
        EXPECT_EQ (bar.features[(size_t) i], i == vd::kCentroid ? 0.5f : 0.0f) << vd::choices::featureNames()[i];
}

//==============================================================================
TEST_F (BarAnalysis, WritesHeaderAndEndPoints)
{
    placeBar (0.5f, 0.5f, 90.0f, 0.9f, 16);
    const auto frame = greyFrame (64, 36, 100);
    const auto bar = h.measure (0, &frame);

    EXPECT_TRUE (bar.enabled);
    EXPECT_TRUE (bar.valid);
    EXPECT_EQ (bar.segmentCount, 16);
    // Half the length, 0.45, on either side of the centre 0.5. End points are fractions of the
    // frame, so the 64 x 36 shape plays no part.
    EXPECT_NEAR (bar.x0, 0.5f, 1.0e-6f);
    EXPECT_NEAR (bar.y0, 0.05f, 1.0e-6f);
    EXPECT_NEAR (bar.x1, 0.5f, 1.0e-6f);
    EXPECT_NEAR (bar.y1, 0.95f, 1.0e-6f);
}

TEST_F (BarAnalysis, SegmentCountIsRoundedAndClamped)
{
    const auto frame = greyFrame (32, 32, 100);
    const std::pair<float, int> cases[] = { { 12.4f, 12 }, { 12.5f, 13 }, { 2.0f, 4 }, { 100.0f, 64 } };

    for (const auto& [value, count] : cases)
    {
        acrossFrame (16);
        // placeBar takes whole numbers, so the raw value is set afterwards. Halves round up, and
        // the result stays within 4 to 64.
        h.setBar (0, "segments", value);
        EXPECT_EQ (h.measure (0, &frame).segmentCount, count) << value;
    }
}

//==============================================================================
struct SmoothingCase
{
    float smooth;
    double dt;
    // White is 1, so this is also the share of the new value that one pass lets in.
    float brightness;   // after one pass on white, from 0
};

class BarAnalysisSmoothing : public BarAnalysis, public ::testing::WithParamInterface<SmoothingCase> {};

TEST_P (BarAnalysisSmoothing, KeepsPowSmoothOfSixtyDtOfTheOldValue)
{
    const auto& c = GetParam();
    acrossFrame (8);
    set ("scan_smooth", c.smooth);
    const auto frame = greyFrame (32, 32, 255);
    const auto bar = h.measure (0, &frame, nullptr, c.dt);

    for (int j = 0; j < 8; ++j)
        EXPECT_NEAR (bar.segments[(size_t) j].brightness, c.brightness, 1.0e-4f) << j;

    EXPECT_NEAR (bar.features[vd::kBrightness], c.brightness, 1.0e-4f);
    EXPECT_NEAR (bar.features[vd::kRed], c.brightness, 1.0e-4f);
}

// The old value keeps smooth^(60 dt). For 0.35 and 10 ms that is 0.35^0.6 = 0.53262, so white
// moves the bar from 0 to 0.46738. A smooth of 0 keeps nothing, and with dt 0 the power is 1,
// which keeps everything.
INSTANTIATE_TEST_SUITE_P (Factors, BarAnalysisSmoothing, ::testing::Values (
    SmoothingCase { 0.0f,  0.01, 1.0f },
    SmoothingCase { 0.35f, 0.01, 1.0f - 0.53262f },   // 0.35^0.6
    SmoothingCase { 0.35f, 0.0,  0.0f },              // no time passed: values hold still
    SmoothingCase { 0.9f,  0.1,  1.0f - 0.531441f })); // 0.9^6

//==============================================================================
TEST_F (BarAnalysis, TriggersWithHysteresis)
{
    // Threshold 0.55 with width 0.06: on above 0.58, off below 0.52.
    acrossFrame (4);
    h.setBar (0, "threshold", 0.55f);
    set ("scan_hysteresis", 0.06f);

    // The steps form one sequence: grey 135 leaves the segments on only because 150 switched them
    // on before, while 145 leaves them off each time because they were off.
    const std::pair<int, bool> steps[] = {
        { 145, false },   // 0.569: in the band, stays off
        { 150, true },    // 0.588: above 0.58
        { 135, true },    // 0.529: in the band, stays on
        { 130, false },   // 0.510: below 0.52
        { 145, false },
        { 255, true },
    };

    for (const auto& [value, on] : steps)
    {
        const auto frame = greyFrame (32, 32, value);
        const auto bar = h.measure (0, &frame);

        for (int j = 0; j < 4; ++j)
        {
            EXPECT_EQ (bar.segments[(size_t) j].on, on) << "grey " << value << " segment " << j;
            EXPECT_EQ (h.analyzer.getBarState (0).segments[(size_t) j].on, on);
        }
    }
}

TEST_F (BarAnalysis, LevelOnTheBandEdgeDoesNotToggle)
{
    acrossFrame (4);
    set ("scan_hysteresis", 0.0f);
    const auto edgeFrame = greyFrame (32, 32, 140);
    const auto bright = greyFrame (32, 32, 255);

    // Make the band edges equal the level this grey gives.
    const auto level = h.measure (0, &edgeFrame).segments[0].level;
    // The measured level itself becomes the threshold, so that both compare as exactly equal,
    // which a computed 140 / 255 might not. The first measurement must have left the segments off
    // under the default threshold: one already on would stay on at the edge and fail the next
    // check.
    h.setBar (0, "threshold", level);

    EXPECT_FALSE (h.measure (0, &edgeFrame).segments[0].on) << "level == hi turns an off segment on";
    // The bright frame switches the segments on, so that the same edge level can be tried from the
    // other side.
    EXPECT_TRUE (h.measure (0, &bright).segments[0].on);
    EXPECT_TRUE (h.measure (0, &edgeFrame).segments[0].on) << "level == lo turns an on segment off";
}

//==============================================================================
struct ColourCase
{
    const char* name;
    int r, g, b;
    float hue, saturation, chroma;
};

class BarAnalysisColour : public BarAnalysis, public ::testing::WithParamInterface<ColourCase> {};

TEST_P (BarAnalysisColour, HueSaturationAndColourLevel)
{
    const auto& c = GetParam();
    acrossFrame (4);
    h.setBar (0, "mode", 4.0f);   // Color: the level is the chroma
    const auto frame = solidFrame (32, 32, c.r, c.g, c.b);
    const auto bar = h.measure (0, &frame);

    for (int j = 0; j < 4; ++j)
    {
        const auto& segment = bar.segments[(size_t) j];
        EXPECT_NEAR (segment.hue, c.hue, 1.0e-3f) << j;
        EXPECT_NEAR (segment.saturation, c.saturation, 1.0e-3f) << j;
        EXPECT_NEAR (segment.level, c.chroma, 1.0e-3f) << j;
    }

    // A bar without colour keeps its last hue, here the initial 0.
    EXPECT_NEAR (bar.features[vd::kHue], c.hue, 1.0e-3f);
    EXPECT_NEAR (bar.features[vd::kSaturation], c.saturation, 1.0e-3f);
}

// Chroma is the largest channel less the smallest; saturation divides that by the largest. DullRed
// spans 64 of 128, so its saturation is 0.5 but its level only 64 / 255, about 0.25. Grey has no
// span, and its hue is given as 0.
INSTANTIATE_TEST_SUITE_P (Colours, BarAnalysisColour, ::testing::Values (
    ColourCase { "Red",          255, 0,   0,   0.0f,          1.0f,  1.0f },
    ColourCase { "Yellow",       255, 255, 0,   1.0f / 6.0f,   1.0f,  1.0f },
    ColourCase { "Green",        0,   255, 0,   1.0f / 3.0f,   1.0f,  1.0f },
    ColourCase { "Cyan",         0,   255, 255, 0.5f,          1.0f,  1.0f },
    ColourCase { "Blue",         0,   0,   255, 2.0f / 3.0f,   1.0f,  1.0f },
    ColourCase { "Magenta",      255, 0,   255, 5.0f / 6.0f,   1.0f,  1.0f },
    // (1, 0, 0.5): ((0 - 0.5) / 1 + 6) / 6
    ColourCase { "RedPurple",    255, 0,   128, 0.91634f,      1.0f,  1.0f },
    ColourCase { "DullRed",      128, 64,  64,  0.0f,          0.5f,  64.0f / 255.0f },
    ColourCase { "Grey",         128, 128, 128, 0.0f,          0.0f,  0.0f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (BarAnalysis, BarHueIsTheCircularMeanAndOutlastsGrey)
{
    // Left half hue 0.9 (1, 0, 0.6), right half hue 0.2 (0.8, 1, 0), both of chroma 1.
    acrossFrame (4);
    const auto frame = makeFrame (64, 16, [] (int x, int)
    {
        return x < 32 ? pixel (255, 0, 153) : pixel (204, 255, 0);
    });

    const auto bar = h.measure (0, &frame);
    EXPECT_NEAR (bar.segments[0].hue, 0.9f, 1.0e-3f);
    EXPECT_NEAR (bar.segments[3].hue, 0.2f, 1.0e-3f);
    // The plain mean of 0.9 and 0.2 would be 0.55, on the far side of the colour circle; the short
    // way across zero gives 0.05.
    EXPECT_NEAR (bar.features[vd::kHue], 0.05f, 1.0e-3f);

    // Grey has no hue of its own to offer, so the bar must report the one it had before and not
    // fall back to 0, which would read as red.
    const auto grey = greyFrame (64, 16, 128);
    EXPECT_NEAR (h.measure (0, &grey).features[vd::kHue], 0.05f, 1.0e-3f);
}

//==============================================================================
TEST_F (BarAnalysis, DarknessRisesOnBlackWherePointsLie)
{
    // The first half of the bar lies left of the frame and has no points.
    placeBar (0.0f, 0.5f, 0.0f, 1.0f, 8);
    // In this mode the level is the darkness, so it grows as the smoothed brightness falls.
    h.setBar (0, "mode", 1.0f);
    set ("scan_smooth", 0.35f);

    const auto white = greyFrame (65, 33, 255);
    const auto black = greyFrame (65, 33, 0);

    // Enough passes for the smoothed brightness to settle at white, so that the darkness starts
    // near 0.
    for (int pass = 0; pass < 100; ++pass)
        h.measure (0, &white);

    float last = -1.0f;

    for (int pass = 0; pass < 15; ++pass)
    {
        const auto bar = h.measure (0, &black);

        // A segment without points has brightness 0, which would read as full darkness. Its level
        // has to be 0 all the same, or the part of a bar outside the frame would trigger.
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ (bar.segments[(size_t) j].level, 0.0f) << j;

        // Segment 6 stands for the four inside: they see the same black and must rise in step.
        const auto level = bar.segments[6].level;
        EXPECT_GT (level, last);

        for (int j = 4; j < 8; ++j)
            EXPECT_FLOAT_EQ (bar.segments[(size_t) j].level, level) << j;

        last = level;
    }

    EXPECT_NEAR (last, 1.0f, 1.0e-3f);
}

TEST_F (BarAnalysis, BarPartlyOutsideAveragesOnlyTheSegmentsInside)
{
    // Centred on the left edge, the bar runs from -0.5 to 0.5, so segments 0 to 3 lie outside.
    placeBar (0.0f, 0.5f, 0.0f, 1.0f, 8);
    const auto white = greyFrame (65, 33, 255);
    const auto bar = h.measure (0, &white);

    EXPECT_TRUE (bar.valid);
    // The four outside are left out, not counted as black, or the mean would be 0.5. The centroid
    // is the mean of the centres 4.5 / 8 to 7.5 / 8.
    EXPECT_FLOAT_EQ (bar.features[vd::kBrightness], 1.0f);
    EXPECT_NEAR (bar.features[vd::kCentroid], 0.75f, 1.0e-6f);   // segments 4 to 7

    for (int j = 0; j < 8; ++j)
        EXPECT_EQ (bar.segments[(size_t) j].on, j >= 4) << j;
}

TEST_F (BarAnalysis, BarWhollyOutsideStaysValidWithItsLastHue)
{
    acrossFrame (8);
    h.setBar (0, "threshold", 0.3f);
    const auto orange = solidFrame (64, 32, 255, 128, 0);
    const auto before = h.measure (0, &orange);
    ASSERT_TRUE (before.segments[0].on);

    // Now the bar runs from 2.5 to 3.5, wholly beyond the frame. It stays valid because the frame
    // itself can be used.
    h.setBar (0, "x", 3.0f);
    const auto bar = h.measure (0, &orange);

    EXPECT_TRUE (bar.valid);

    // Hue, centroid and activity are missing from this list because they need not be 0 here; they
    // are checked one by one below.
    for (const auto feature : { vd::kBrightness, vd::kRed, vd::kGreen, vd::kBlue, vd::kSaturation,
                                vd::kContrast, vd::kMotion, vd::kEdges })
        EXPECT_EQ (bar.features[(size_t) feature], 0.0f) << vd::choices::featureNames()[feature];

    EXPECT_FLOAT_EQ (bar.features[vd::kHue], before.features[vd::kHue]);
    EXPECT_EQ (bar.features[vd::kCentroid], 0.5f);

    // Every segment went off in this pass, which counts as activity.
    const auto& state = h.analyzer.getBarState (0);
    EXPECT_GT (state.toggleRate, 0.0f);
    // Activity joins the toggle rate, scaled so that 6 per second count as 1, and twice the speed.
    // Both are read from the state because the bar has jumped as well as switched off.
    EXPECT_NEAR (bar.features[vd::kActivity], 1.0f - std::exp (-(state.toggleRate / 6.0f + 2.0f * state.speed)), 1.0e-5f);

    for (int j = 0; j < 8; ++j)
    {
        EXPECT_FALSE (bar.segments[(size_t) j].on);
        EXPECT_EQ (bar.segments[(size_t) j].level, 0.0f);
    }
}

//==============================================================================
struct CentroidCase
{
    const char* name;
    float threshold;
    // 102, 153 and 204 are levels 0.4, 0.6 and 0.8.
    int lowStripe, highStripe;    // grey of the pixels under segments 1 and 3 (0: black)
    int stripe5;                  // grey under segment 5
    float centroid;
};

class BarAnalysisCentroid : public BarAnalysis, public ::testing::WithParamInterface<CentroidCase> {};

TEST_P (BarAnalysisCentroid, LiesWhereTheDetectionIs)
{
    // 81 pixels across, 8 segments of 10 pixels; a segment's sample rows land on pixels 1, 3 .. 9 of it.
    const auto& c = GetParam();
    acrossFrame (8);
    h.setBar (0, "threshold", c.threshold);

    const auto frame = columns (81, 9, [&] (int x)
    {
        const auto segment = x / 10;
        // Pixels at multiples of 10 lie on the borders between segments and stay black. No sample
        // row lands on them, so they do not dilute the stripes.
        const auto inner = x % 10 != 0;
        return ! inner ? 0 : segment == 1 ? c.lowStripe : segment == 3 ? c.highStripe : segment == 5 ? c.stripe5 : 0;
    });

    EXPECT_NEAR (h.measure (0, &frame).features[vd::kCentroid], c.centroid, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (Cases, BarAnalysisCentroid, ::testing::Values (
    // Only segment 3 above the threshold: its centre, 3.5 / 8.
    CentroidCase { "OneSegmentAbove",       0.5f, 0,   204, 0,   0.4375f },
    // Excess 0.1 at 1.5 / 8 and 0.3 at 5.5 / 8.
    CentroidCase { "ExcessWeighted",        0.5f, 153, 0,   204, 0.5625f },
    // Nothing above 0.9: levels 0.4 and 0.8 weigh the positions instead.
    CentroidCase { "LevelWeighted",         0.9f, 102, 0,   204, 0.520833f },
    CentroidCase { "NothingDetected",       0.5f, 0,   0,   0,   0.5f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (BarAnalysis, GradientSpreadsBrightnessAlongTheBar)
{
    // Luma rises linearly from 0 at the first end to 1 at the second.
    acrossFrame (16);
    h.setBar (0, "threshold", 0.5f);
    const auto frame = columns (256, 16, [] (int x) { return x; });
    const auto bar = h.measure (0, &frame);

    for (int j = 0; j < 16; ++j)
        EXPECT_NEAR (bar.segments[(size_t) j].brightness, ((float) j + 0.5f) / 16.0f, 1.0e-3f) << j;

    EXPECT_NEAR (bar.features[vd::kBrightness], 0.5f, 1.0e-3f);
    EXPECT_NEAR (bar.features[vd::kContrast], 2.5f * 0.28823f, 1.0e-3f);   // 2.5 x spread of 16 even steps
    // Only segments 8 to 15 exceed 0.5, by 0.5 / 16 up to 7.5 / 16. These excesses sum to 2 and
    // their squares to 0.664, so the centroid is 0.5 + 0.664 / 2 = 0.832.
    EXPECT_NEAR (bar.features[vd::kCentroid], 0.83203f, 1.0e-3f);
}

//==============================================================================
TEST_F (BarAnalysis, MovingEdgeMakesMotionWhereItPassed)
{
    // The edge moved from x = 44 to x = 36; segments of 8 pixels, rows at odd pixels.
    acrossFrame (8);
    // In this mode the level is the motion, which the loop below checks segment by segment.
    h.setBar (0, "mode", 2.0f);
    const auto edgeAt = [] (int edge) { return columns (65, 33, [=] (int x) { return x >= edge ? 255 : 0; }); };
    const auto previous = edgeAt (44);
    const auto current = edgeAt (36);

    // Pixels 36 to 43 changed. Segment 4 samples 33, 35, 37 and 39, segment 5 samples 41, 43, 45
    // and 47, so in both half the rows changed, and that already counts as full motion.
    const auto bar = h.measure (0, &current, &previous);

    for (int j = 0; j < 8; ++j)
    {
        const auto moved = j == 4 || j == 5;
        EXPECT_FLOAT_EQ (bar.segments[(size_t) j].motion, moved ? 1.0f : 0.0f) << j;
        EXPECT_EQ (bar.segments[(size_t) j].level, bar.segments[(size_t) j].motion) << j;
        EXPECT_EQ (bar.segments[(size_t) j].on, moved) << j;
    }

    // Two of eight segments moved, and their centres 4.5 / 8 and 5.5 / 8 average to 0.625.
    EXPECT_FLOAT_EQ (bar.features[vd::kMotion], 0.25f);
    EXPECT_FLOAT_EQ (bar.features[vd::kCentroid], 0.625f);
    EXPECT_FLOAT_EQ (bar.segments[4].edges, 1.0f);   // the edge sits on segment 4's centre

    // Without a previous frame there is no motion.
    EXPECT_EQ (h.measure (0, &current).features[vd::kMotion], 0.0f);
}

TEST_F (BarAnalysis, EdgesModeDetectsTheEdge)
{
    acrossFrame (8);
    // The level is now the edge strength. It comes from the current frame alone, so no previous
    // one is passed.
    h.setBar (0, "mode", 3.0f);
    const auto frame = columns (65, 33, [] (int x) { return x >= 36 ? 255 : 0; });
    const auto bar = h.measure (0, &frame);

    for (int j = 0; j < 8; ++j)
    {
        EXPECT_EQ (bar.segments[(size_t) j].level, j == 4 ? 1.0f : 0.0f) << j;
        EXPECT_EQ (bar.segments[(size_t) j].on, j == 4) << j;
    }
}

TEST_F (BarAnalysis, PreviousFrameOfAnotherSizeGivesNoMotion)
{
    acrossFrame (8);
    // White against black would give full motion if the frames were compared, so a 0 shows that
    // they were not.
    const auto current = greyFrame (64, 32, 255);
    const auto smaller = greyFrame (32, 16, 0);
    auto malformed = greyFrame (64, 32, 0);
    // The size matches, but only 100 of the 2048 pixels are there; comparing by size alone would
    // read past the end.
    malformed.pixels.resize (100);

    EXPECT_EQ (h.measure (0, &current, &smaller).features[vd::kMotion], 0.0f);
    EXPECT_EQ (h.measure (0, &current, &malformed).features[vd::kMotion], 0.0f);
}

//==============================================================================
TEST_F (BarAnalysis, ActivitySettlesAtSixTogglesPerSecond)
{
    // A still vertical bar of 4 segments on a 64 x 64 frame; every 1/6 s one segment's
    // stretch of the picture flips between black and white.
    placeBar (0.5f, 0.5f, 90.0f, 0.9f, 4);
    h.setBar (0, "threshold", 0.5f);
    constexpr double dt = 0.01;

    bool lit[4] = {};
    const auto picture = [&]
    {
        return makeFrame (64, 64, [&] (int, int y)
        {
            // The bar covers 0.05 to 0.95 of the 63 steps between 64 rows: it starts at 3.15, and
            // each segment is 0.9 x 63 / 4 = 14.175 long. The clamp gives the rows beyond the ends
            // to the first and last segment.
            const auto segment = std::clamp ((int) std::floor (((float) y - 3.15f) / 14.175f), 0, 3);
            const auto v = lit[segment] ? 255 : 0;
            return pixel (v, v, v);
        });
    };

    auto frame = picture();
    int events = 0;
    double rateSum = 0, activitySum = 0;
    int measured = 0;

    for (int pass = 0; pass < 1600; ++pass)
    {
        // Flips that should have happened by now. A pass adds 0.06, so there is never more than
        // one to catch up: the first falls due in pass 17, at 1.02.
        const auto due = (int) std::floor ((double) pass * dt * 6.0);

        if (due > events)
        {
            lit[events % 4] = ! lit[events % 4];
            events = due;
            frame = picture();
        }

        const auto bar = h.measure (0, &frame, nullptr, dt);

        // The first 10 s let the toggle rate settle. The mean over the next 6 s evens out its rise
        // at every flip and its fall in between.
        if (pass >= 1000)
        {
            rateSum += h.analyzer.getBarState (0).toggleRate;
            activitySum += bar.features[vd::kActivity];
            ++measured;
        }
    }

    EXPECT_NEAR (rateSum / measured, 6.0, 0.2);
    // Six toggles per second count as 1 and the still bar adds no speed, so activity is 1 -
    // exp(-1), about 0.632.
    EXPECT_NEAR (activitySum / measured, 1.0 - std::exp (-1.0), 0.02);

    // Once nothing changes, activity decays towards 0.
    float last = 1.0f;

    for (int pass = 0; pass < 500; ++pass)
    {
        const auto activity = h.measure (0, &frame, nullptr, dt).features[vd::kActivity];
        // The picture is frozen, so no flip may interrupt the decay: activity has to fall in every
        // single pass.
        EXPECT_LT (activity, last);
        last = activity;
    }

    EXPECT_LT (last, 1.0e-3f);
}

TEST_F (BarAnalysis, SweepSpeedIgnoresTheWrap)
{
    // "Sweep H" at 0.125 Hz: 0.00125 frame widths per 10 ms pass, and one jump back at 8 s.
    h.setBar (0, "sweep", 1.0f);
    h.setBar (0, "rate", 0.125f);
    set ("video_sync", 1.0f);
    set ("video_play", 1.0f);
    const auto frame = greyFrame (64, 36, 0);
    constexpr double dt = 0.01;

    float fastest = 0.0f;
    float lastX = 0.0f;
    bool wrapped = false;

    for (int pass = 0; pass < 1000; ++pass)
    {
        // The bar's place comes from the clock, so without this step before each measurement it
        // would stand still.
        h.analyzer.updateClock (pass * 10.0, dt);
        const auto bar = h.measure (0, &frame, nullptr, dt);
        const auto speed = h.analyzer.getBarState (0).speed;

        // Only the jump back makes x0 fall, and by nearly a whole width. The flag proves that the
        // run of 10 s really included it.
        wrapped = wrapped || bar.x0 < lastX - 0.5f;
        lastX = bar.x0;

        // The speed is smoothed, so it is compared only after 3 s. Activity then follows from
        // twice the speed, 0.25.
        if (pass >= 300)
        {
            EXPECT_NEAR (speed, 0.125f, 1.0e-3f) << "pass " << pass;
            EXPECT_NEAR (bar.features[vd::kActivity], 1.0f - std::exp (-0.25f), 1.0e-3f);
        }

        fastest = std::max (fastest, speed);
    }

    EXPECT_TRUE (wrapped);
    // One width in a 10 ms pass would be 100 widths per second, so even a small share of the wrap
    // would show in the largest speed seen.
    EXPECT_LT (fastest, 0.127f);
}

TEST_F (BarAnalysis, RotationMovesTheBarEnds)
{
    // Length 0.9 turning once per 4 s: its ends travel 2 pi x 0.45 x 0.25 per second.
    h.setBar (0, "sweep", 5.0f);
    h.setBar (0, "rate", 0.25f);
    h.setBar (0, "length", 0.9f);
    set ("video_sync", 1.0f);

    for (int pass = 0; pass < 500; ++pass)
    {
        h.analyzer.updateClock (pass * 10.0, 0.01);
        // No frame is passed: the speed comes from the bar's geometry and has to be kept up
        // without a picture.
        h.measure (0, nullptr, nullptr, 0.01);
    }

    EXPECT_NEAR (h.analyzer.getBarState (0).speed, juce::MathConstants<float>::twoPi * 0.45f * 0.25f, 2.0e-3f);
}

//==============================================================================
TEST_F (BarAnalysis, SwitchedOffBarIsNeutralButKeepsItsSmoothing)
{
    acrossFrame (8);
    h.setBar (0, "threshold", 0.5f);
    const auto white = greyFrame (32, 32, 255);
    ASSERT_TRUE (h.measure (0, &white).segments[0].on);

    h.setBar (0, "on", 0.0f);
    // Set only now, so that the first pass reached full white at once while the last one depends
    // on what was remembered.
    set ("scan_smooth", 0.5f);

    // The result is filled with 9s and handed to analyseBar directly, which shows which fields a
    // switched-off bar writes and which it leaves as they were.
    vd::BarData bar;
    for (auto& segment : bar.segments)
        segment = { 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, true };
    bar.features.fill (9.0f);

    h.analyzer.analyseBar (0, &white, nullptr, 0.01, bar);

    EXPECT_FALSE (bar.enabled);
    EXPECT_FALSE (bar.valid);
    expectNeutralFeatures (bar);

    float x0, y0, x1, y1;
    vd::VideoAnalyzer::computeGeometry (h.params.refs.bars[0], 0.0, x0, y0, x1, y1);
    EXPECT_EQ (bar.x0, x0);
    EXPECT_EQ (bar.y0, y0);
    EXPECT_EQ (bar.x1, x1);
    EXPECT_EQ (bar.y1, y1);

    for (int j = 0; j < 8; ++j)
    {
        EXPECT_FALSE (bar.segments[(size_t) j].on) << j;
        EXPECT_EQ (bar.segments[(size_t) j].brightness, 0.0f) << j;
    }

    EXPECT_EQ (bar.segments[8].level, 9.0f) << "segments behind the count are not written";

    // The published segments are 0, but the state keeps the smoothed brightness of 1. Only the on
    // states are cleared, and going off this way does not count as a toggle.
    const auto& state = h.analyzer.getBarState (0);
    EXPECT_FALSE (state.segments[0].on);
    EXPECT_EQ (state.segments[0].brightness, 1.0f);
    EXPECT_EQ (state.toggleRate, 0.0f);

    // Back on, smoothing continues from the kept values.
    h.setBar (0, "on", 1.0f);
    // With smoothing at 0.5, white gives exactly 1 only if it starts from 1; from a cleared value
    // it would fall short.
    EXPECT_FLOAT_EQ (h.measure (0, &white).segments[0].brightness, 1.0f);
}

TEST_F (BarAnalysis, SegmentCountChangeClearsSegmentMemory)
{
    // Threshold 0.5 with width 0.2; smoothing that keeps half per pass at 60 passes a second.
    acrossFrame (16);
    h.setBar (0, "threshold", 0.5f);
    set ("scan_hysteresis", 0.2f);
    set ("scan_smooth", 0.5f);
    constexpr double dt = 1.0 / 60.0;
    const auto white = greyFrame (64, 32, 255);

    // Each pass halves the distance to white, so after 40 the brightness is practically 1 and the
    // segments are on.
    for (int pass = 0; pass < 40; ++pass)
        h.measure (0, &white, nullptr, dt);

    ASSERT_TRUE (h.analyzer.getBarState (0).segments[0].on);

    // From 0, one pass gives 0.5: inside the band, so a segment judged from off stays off.
    h.setBar (0, "segments", 12.0f);
    // The band is 0.4 to 0.6. A brightness that was kept would still be near 1, and an on state
    // that was kept would hold at 0.5, so the two checks below tell the two memories apart.
    const auto bar = h.measure (0, &white, nullptr, dt);

    for (int j = 0; j < 12; ++j)
    {
        EXPECT_NEAR (bar.segments[(size_t) j].brightness, 0.5f, 1.0e-5f) << j;
        EXPECT_FALSE (bar.segments[(size_t) j].on) << j;
    }

    EXPECT_EQ (h.analyzer.getBarState (0).segmentCount, 12);
}

struct UnusableFrame
{
    const char* name;
    // A pixelCount below 0 means that no frame is passed at all.
    int width, height, pixelCount;
};

class BarAnalysisUnusable : public BarAnalysis, public ::testing::WithParamInterface<UnusableFrame> {};

TEST_P (BarAnalysisUnusable, MakesTheBarInvalid)
{
    acrossFrame (8);
    h.setBar (0, "threshold", 0.5f);
    const auto colour = solidFrame (32, 32, 255, 0, 0);

    // These passes fill the smoothed values, so that it can be seen below that an unusable frame
    // leaves them alone.
    for (int pass = 0; pass < 5; ++pass)
        h.measure (0, &colour);

    const auto& c = GetParam();
    vd::VideoFrame frame;
    frame.width = c.width;
    frame.height = c.height;
    // Without the lower bound, -1 would turn into a huge unsigned size.
    frame.pixels.assign ((size_t) std::max (c.pixelCount, 0), pixel (255, 255, 255));

    const auto bar = h.measure (0, c.pixelCount < 0 ? nullptr : &frame);

    EXPECT_TRUE (bar.enabled);
    EXPECT_FALSE (bar.valid);
    expectNeutralFeatures (bar);

    const auto& state = h.analyzer.getBarState (0);
    EXPECT_EQ (state.toggleRate, 0.0f);
    EXPECT_FALSE (state.segments[3].on);
    EXPECT_GT (state.segments[3].r, 0.5f) << "smoothed values stay";

    // The hue comes back with the next usable frame.
    EXPECT_NEAR (h.measure (0, &colour).features[vd::kHue], 0.0f, 1.0e-6f);
}

// The pixel count must be exactly width x height: for 32 x 32 both 1023 and 1056 are refused.
// ZeroHeight matches its count but has nothing to sample.
INSTANTIATE_TEST_SUITE_P (Frames, BarAnalysisUnusable, ::testing::Values (
    UnusableFrame { "NoFrame",          0,  0,  -1 },
    UnusableFrame { "Empty",            0,  0,  0 },
    UnusableFrame { "ZeroHeight",       32, 0,  0 },
    UnusableFrame { "TooFewPixels",     32, 32, 32 * 32 - 1 },
    UnusableFrame { "TooManyPixels",    32, 32, 32 * 33 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
struct GeometryCase
{
    const char* name;
    int sweep;
    double time;
    float x0, y0, x1, y1;
};

class BarGeometry : public BarAnalysis, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P (BarGeometry, PlacesTheEndsAtTheClockTime)
{
    // Centre (0.3, 0.6), horizontal, length 0.4, one cycle per 4 s.
    const auto& c = GetParam();
    placeBar (0.3f, 0.6f, 0.0f, 0.4f, 8);
    h.setBar (0, "sweep", (float) c.sweep);
    h.setBar (0, "rate", 0.25f);

    float x0, y0, x1, y1;
    vd::VideoAnalyzer::computeGeometry (h.params.refs.bars[0], c.time, x0, y0, x1, y1);

    EXPECT_NEAR (x0, c.x0, 1.0e-5f);
    EXPECT_NEAR (y0, c.y0, 1.0e-5f);
    EXPECT_NEAR (x1, c.x1, 1.0e-5f);
    EXPECT_NEAR (y1, c.y1, 1.0e-5f);
}

// The phase is the fraction of time x 0.25. SweepH puts the centre at phase 0.25, so the ends are
// 0.25 -+ 0.2; 5 s give 1.25 and the same place. Ping-pong rises to 1 at half a cycle and falls
// again, so 1 s and 3 s agree. RotateLongRun has made a million turns: as a float, 360000090
// degrees would round to a multiple of 32, so whole turns have to drop out first.
INSTANTIATE_TEST_SUITE_P (Sweeps, BarGeometry, ::testing::Values (
    GeometryCase { "Static",              0, 1.0,     0.1f,  0.6f,  0.5f,  0.6f },
    GeometryCase { "SweepH",              1, 1.0,     0.05f, 0.6f,  0.45f, 0.6f },    // phase 0.25
    GeometryCase { "SweepHWrapped",       1, 5.0,     0.05f, 0.6f,  0.45f, 0.6f },
    GeometryCase { "SweepV",              2, 3.0,     0.1f,  0.75f, 0.5f,  0.75f },   // phase 0.75
    GeometryCase { "PingPongHRising",     3, 1.0,     0.3f,  0.6f,  0.7f,  0.6f },    // tri 0.5
    GeometryCase { "PingPongHFalling",    3, 3.0,     0.3f,  0.6f,  0.7f,  0.6f },
    GeometryCase { "PingPongV",           4, 2.0,     0.1f,  1.0f,  0.5f,  1.0f },    // tri 1
    GeometryCase { "RotateQuarter",       5, 1.0,     0.3f,  0.4f,  0.3f,  0.8f },    // +90 degrees
    GeometryCase { "RotateLongRun",       5, 4000001.0, 0.3f, 0.4f, 0.3f,  0.8f },
    GeometryCase { "UnknownSweepIsStatic", 9, 1.0,    0.1f,  0.6f,  0.5f,  0.6f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

} // namespace
