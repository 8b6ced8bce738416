/*
 * Checks what a pass publishes and how the bars combine into the overall features. The fixture's
 * tests run updateClock and analyse, then read the result by one of two ways: buffer.take(), which
 * also tells whether the snapshot is new, or copyGuiSnapshot, which fills a snapshot of the
 * caller. The tests of the overall values skip the pass and hand computeOverall snapshots built by
 * hand, so that each bar's features and validity can be chosen freely.
 */
#include "support/AllocationCounter.h"
#include "support/AnalyzerHarness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

class AnalyzerPass : public ::testing::Test
{
protected:
    vd::ScanSnapshot pass (double nowMs = 0.0, double dt = 0.01)
    {
        h.analyzer.updateClock (nowMs, dt);
        h.analyzer.analyse (nowMs, dt);
        return h.analyzer.buffer.take().value;
    }

    vd::test::AnalyzerHarness h;
};

TEST_F (AnalyzerPass, BeforeTheFirstPassTheReaderGetsAZeroSnapshot)
{
    const auto taken = h.analyzer.buffer.take();

    EXPECT_FALSE (taken.fresh);
    EXPECT_EQ (taken.value.serial, 0u);
    EXPECT_FALSE (taken.value.hasFrame);
    EXPECT_FALSE (taken.value.bars[0].enabled);
    EXPECT_FALSE (taken.value.bars[0].valid);

    vd::ScanSnapshot gui;
    // A value no pass has given shows that the copy overwrites the caller's snapshot even before
    // anything was published.
    gui.serial = 99;
    h.analyzer.copyGuiSnapshot (gui);
    EXPECT_EQ (gui.serial, 0u);
}

TEST_F (AnalyzerPass, NumbersPassesAndPublishesEachOnce)
{
    for (uint64_t serial = 1; serial <= 3; ++serial)
    {
        h.analyzer.updateClock (0.0, 0.01);
        h.analyzer.analyse (0.0, 0.01);

        const auto taken = h.analyzer.buffer.take();
        EXPECT_TRUE (taken.fresh);
        EXPECT_EQ (taken.value.serial, serial);
        // Taking again without a new pass in between must not report the same snapshot as new.
        EXPECT_FALSE (h.analyzer.buffer.take().fresh);
    }
}

TEST_F (AnalyzerPass, WithoutAFrameEveryBarIsInvalidAndOverallZero)
{
    // Running free, the clock and the playing flag do not depend on a host report.
    h.params.set ("video_sync", 1.0f);
    const auto snapshot = pass (0.0, 0.01);

    EXPECT_FALSE (snapshot.hasFrame);
    EXPECT_EQ (snapshot.framePts, 0.0);
    EXPECT_TRUE (snapshot.playing);
    EXPECT_DOUBLE_EQ (snapshot.clock, 0.01);

    EXPECT_TRUE (snapshot.bars[0].enabled);   // bar 1 is on by default

    for (const auto& bar : snapshot.bars)
    {
        EXPECT_FALSE (bar.valid);
        // The centroid is a position along the bar, so its neutral value is the middle, not 0. The
        // overall values below are 0 for the centroid too.
        EXPECT_EQ (bar.features[vd::kCentroid], 0.5f);
    }

    for (const auto value : snapshot.overall)
        EXPECT_EQ (value, 0.0f);
}

TEST_F (AnalyzerPass, GuiCopyIsThePublishedSnapshot)
{
    h.params.set (vd::pid::barId (2, "on"), 1.0f);
    pass();
    // A second pass makes the expected serial differ from that of the first, so a copy that stuck
    // at the first pass would show.
    const auto published = pass (10.0, 0.01);

    vd::ScanSnapshot gui;
    h.analyzer.copyGuiSnapshot (gui);

    EXPECT_EQ (gui.serial, published.serial);
    EXPECT_EQ (gui.clock, published.clock);
    EXPECT_TRUE (gui.bars[2].enabled);
    EXPECT_EQ (gui.bars[2].x0, published.bars[2].x0);
    EXPECT_EQ (gui.bars[0].features, published.bars[0].features);
}

TEST_F (AnalyzerPass, PassAllocatesNothing)
{
    if (! vd::test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted under sanitizers";

    for (int bar = 0; bar < vd::kNumBars; ++bar)
        h.params.set (vd::pid::barId (bar, "on"), 1.0f);

    // One pass goes ahead of the counter, so that allocations made only once, on first use, are
    // not counted; the ten that follow must make none.
    pass();
    const vd::test::AllocationCounter counter;

    for (int i = 0; i < 10; ++i)
        pass (10.0 * i, 0.01);

    // The counter still runs here, so copying the snapshot for the GUI must not allocate either.
    vd::ScanSnapshot gui;
    h.analyzer.copyGuiSnapshot (gui);

    EXPECT_EQ (counter.allocations(), 0u);
}

//==============================================================================
vd::BarData validBar (float hue, float saturation, float brightness, float centroid)
{
    vd::BarData bar;
    bar.valid = true;
    bar.features[vd::kHue] = hue;
    bar.features[vd::kSaturation] = saturation;
    bar.features[vd::kBrightness] = brightness;
    bar.features[vd::kCentroid] = centroid;
    return bar;
}

TEST (AnalyzerOverall, AveragesValidBarsOnly)
{
    vd::ScanSnapshot snapshot;
    snapshot.bars[0] = validBar (0.5f, 0.4f, 0.2f, 0.25f);
    snapshot.bars[1].features.fill (0.9f);             // invalid: left out
    snapshot.bars[1].features[vd::kCentroid] = 0.5f;
    snapshot.bars[3] = validBar (0.5f, 0.8f, 0.6f, 0.75f);

    vd::VideoAnalyzer::computeOverall (snapshot);

    // (0.2 + 0.6) / 2 = 0.4; with the invalid bar's 0.9 the mean would be 0.57.
    EXPECT_FLOAT_EQ (snapshot.overall[vd::kBrightness], 0.4f);
    EXPECT_FLOAT_EQ (snapshot.overall[vd::kSaturation], 0.6f);
    EXPECT_FLOAT_EQ (snapshot.overall[vd::kCentroid], 0.5f);
    EXPECT_FLOAT_EQ (snapshot.overall[vd::kMotion], 0.0f);
    EXPECT_NEAR (snapshot.overall[vd::kHue], 0.5f, 1.0e-5f);
}

struct HueCase
{
    const char* name;
    float hueA, saturationA, hueB, saturationB;
    float overallHue;
};

class AnalyzerOverallHue : public ::testing::TestWithParam<HueCase> {};

TEST_P (AnalyzerOverallHue, IsACircularMeanWeightedBySaturation)
{
    const auto& c = GetParam();
    vd::ScanSnapshot snapshot;
    snapshot.bars[0] = validBar (c.hueA, c.saturationA, 0, 0);
    snapshot.bars[2] = validBar (c.hueB, c.saturationB, 0, 0);

    vd::VideoAnalyzer::computeOverall (snapshot);
    EXPECT_NEAR (snapshot.overall[vd::kHue], c.overallHue, 1.0e-4f);
}

// Hues 0.9 and 0.2 lie 0.3 apart across zero, so their middle is 0.05, where a plain mean gives
// 0.55. Likewise 0.8 and 0.1 meet at -0.05, which wraps to 0.95. A grey bar keeps a tiny weight:
// it moves 0.1 by 0.0002, more than the tolerance, and two grey bars still have a mean.
INSTANTIATE_TEST_SUITE_P (Hues, AnalyzerOverallHue, ::testing::Values (
    HueCase { "AcrossZero",          0.9f, 0.5f, 0.2f, 0.5f, 0.05f },
    HueCase { "BelowZeroWraps",      0.8f, 0.5f, 0.1f, 0.5f, 0.95f },
    HueCase { "GreyBarBarelyCounts", 0.1f, 1.0f, 0.3f, 0.0f, 0.10020f },
    HueCase { "BothGreyStillMean",   0.1f, 0.0f, 0.3f, 0.0f, 0.2f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (AnalyzerOverall, NoValidBarIsAllZero)
{
    vd::ScanSnapshot snapshot;
    // Old values in the output have to be overwritten, and the neutral centroids of invalid bars
    // must not reach it.
    snapshot.overall.fill (0.7f);

    for (auto& bar : snapshot.bars)
        bar.features[vd::kCentroid] = 0.5f;

    vd::VideoAnalyzer::computeOverall (snapshot);

    for (const auto value : snapshot.overall)
        EXPECT_EQ (value, 0.0f);
}

} // namespace
