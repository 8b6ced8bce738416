/*
 * Checks where an analysis pass gets its time from and how that becomes the video time. With
 * video_sync at 0 the clock follows the host's reports in h.transport and runs free if there are
 * none; at 1 it adds up dt while video_play is on. Each test sets parameters and reports, then
 * calls pass, which updates the clock, analyses and takes the published snapshot. The clock lives
 * in the analyzer, so the passes of one test build on each other.
 */
#include "support/AnalyzerHarness.h"

#include <gtest/gtest.h>

namespace
{

class AnalyzerClock : public ::testing::Test
{
protected:
    void set (const char* id, float value)   { h.params.set (id, value); }

    /** One pass as the thread makes it; returns what the audio thread then takes. */
    vd::ScanSnapshot pass (double nowMs, double dt = 0.01)
    {
        // The clock has to be updated first: analyse publishes the snapshot, and the tests expect
        // it to include this pass's dt already.
        h.analyzer.updateClock (nowMs, dt);
        h.analyzer.analyse (nowMs, dt);
        return h.analyzer.buffer.take().value;
    }

    void hostReports (double seconds, bool playing, double stampMs)
    {
        h.transport.seconds = seconds;
        h.transport.playing = playing;
        h.transport.stampMs = stampMs;
        h.transport.valid = true;
    }

    vd::test::AnalyzerHarness h;
};

//==============================================================================
struct HostCase
{
    const char* name;
    // Age of the report when the pass runs; a negative age puts its stamp after the pass.
    double ageMs;
    double clock;
    bool playing;
};

class AnalyzerHostClock : public AnalyzerClock, public ::testing::WithParamInterface<HostCase> {};

TEST_P (AnalyzerHostClock, ExtrapolatesAFreshReportByAtMostATenthOfASecond)
{
    const auto& c = GetParam();
    constexpr double now = 100000.0;
    hostReports (5.0, true, now - c.ageMs);

    const auto snapshot = pass (now);

    EXPECT_TRUE (snapshot.hostSynced);
    EXPECT_EQ (snapshot.playing, c.playing);
    EXPECT_NEAR (snapshot.clock, c.clock, 1.0e-9);
    EXPECT_NEAR (snapshot.videoTime, c.clock, 1.0e-6);   // speed 1, offset 0, no video
}

// A playing report of 5.0 s gains its age: 40 ms give 5.04, 180 ms only the capped 5.1. From 250
// ms on it is stale and the clock falls back to 5.0. A stamp 3 ms ahead adds nothing instead of
// going back to 4.997.
INSTANTIATE_TEST_SUITE_P (Ages, AnalyzerHostClock, ::testing::Values (
    HostCase { "Fresh",           40.0,  5.04, true },
    HostCase { "CappedAt100ms",   180.0, 5.1,  true },
    HostCase { "StaleIsStopped",  300.0, 5.0,  false },
    HostCase { "JustStale",       250.0, 5.0,  false },
    HostCase { "StampAhead",      -3.0,  5.0,  true }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (AnalyzerClock, HostThatNeverPlaysStepsWithItsReports)
{
    for (const auto seconds : { 1.0, 1.5, 0.25 })
    {
        // The report is 50 ms old but not playing, so nothing is extrapolated, and the clock may
        // jump back from 1.5 to 0.25.
        hostReports (seconds, false, 1000.0);
        const auto snapshot = pass (1050.0);

        EXPECT_TRUE (snapshot.hostSynced);
        EXPECT_FALSE (snapshot.playing);
        EXPECT_EQ (snapshot.clock, seconds);
    }
}

TEST_F (AnalyzerClock, HostThatStopsCallingHoldsItsLastTime)
{
    hostReports (5.0, true, 1000.0);

    // At 240 ms the report is still fresh but capped; at 260 ms it is stale, so the clock steps
    // back from 5.1 to 5.0.
    EXPECT_NEAR (pass (1020.0).clock, 5.02, 1.0e-9);
    EXPECT_NEAR (pass (1240.0).clock, 5.1, 1.0e-9);

    const auto stale = pass (1260.0);
    EXPECT_FALSE (stale.playing);
    EXPECT_EQ (stale.clock, 5.0);
}

TEST_F (AnalyzerClock, HostTimelineWithoutReportRunsFree)
{
    // The fallback only shows on the host timeline, so the default has to be that one.
    ASSERT_EQ (vd::readInt (h.params.refs.video_sync), 0);

    const auto first = pass (0.0, 0.5);
    const auto second = pass (10.0, 0.25);

    EXPECT_FALSE (second.hostSynced);
    EXPECT_TRUE (second.playing);
    EXPECT_DOUBLE_EQ (first.clock, 0.5);
    EXPECT_DOUBLE_EQ (second.clock, 0.75);
}

//==============================================================================
TEST_F (AnalyzerClock, FreeRunCountsPlayingTimeOnly)
{
    set ("video_sync", 1.0f);
    hostReports (42.0, true, 0.0);   // ignored while running free

    EXPECT_DOUBLE_EQ (pass (0.0, 0.1).clock, 0.1);
    EXPECT_DOUBLE_EQ (pass (0.0, 0.1).clock, 0.2);

    set ("video_play", 0.0f);

    for (int i = 0; i < 3; ++i)
    {
        const auto snapshot = pass (0.0, 0.1);
        EXPECT_FALSE (snapshot.playing);
        EXPECT_FALSE (snapshot.hostSynced);
        EXPECT_DOUBLE_EQ (snapshot.clock, 0.2);
    }

    set ("video_play", 1.0f);
    const auto resumed = pass (0.0, 0.1);
    EXPECT_TRUE (resumed.playing);
    // Three steps of 0.1 do not add up to exactly 0.3 in a double, hence the tolerance.
    EXPECT_NEAR (resumed.clock, 0.3, 1.0e-12);
}

TEST_F (AnalyzerClock, ResetRestartsTheFreeRunClock)
{
    set ("video_sync", 1.0f);
    pass (0.0, 0.1);
    pass (0.0, 0.1);

    h.analyzer.resetClock = true;
    // The clock goes to 0 before dt is added: 0.01, where running on would give 0.21. The pass
    // also clears the flag, so one request resets once.
    EXPECT_DOUBLE_EQ (pass (0.0, 0.01).clock, 0.01);
    EXPECT_FALSE (h.analyzer.resetClock.load());

    set ("video_play", 0.0f);
    h.analyzer.resetClock = true;
    const auto stopped = pass (0.0, 0.01);
    EXPECT_EQ (stopped.clock, 0.0);
    EXPECT_EQ (stopped.videoTime, 0.0);   // the video starts at the offset
}

TEST_F (AnalyzerClock, ResetLeavesTheHostClockAlone)
{
    hostReports (7.0, false, 0.0);
    h.analyzer.resetClock = true;

    EXPECT_EQ (pass (10.0).clock, 7.0);
    EXPECT_FALSE (h.analyzer.resetClock.load());
}

//==============================================================================
struct TimeCase
{
    const char* name;
    float speed, offset;
    // A duration of 0 stands for no video: the time is then neither wrapped nor clamped.
    double clock, duration;
    bool loop;
    double videoTime;
};

class AnalyzerVideoTime : public AnalyzerClock, public ::testing::WithParamInterface<TimeCase> {};

TEST_P (AnalyzerVideoTime, FollowsOffsetPlusSpeedTimesClock)
{
    const auto& c = GetParam();
    set ("video_sync", 1.0f);
    set ("video_speed", c.speed);
    set ("video_offset", c.offset);
    set ("video_loop", c.loop ? 1.0f : 0.0f);
    h.decoder.duration = c.duration;

    // A single pass whose dt is the wanted time brings the fresh free-running clock straight
    // there.
    const auto snapshot = pass (0.0, c.clock);

    EXPECT_DOUBLE_EQ (snapshot.clock, c.clock);
    EXPECT_NEAR (snapshot.videoTime, c.videoTime, 1.0e-9);
    EXPECT_EQ (h.decoder.requestedTime.load(), snapshot.videoTime);
}

INSTANTIATE_TEST_SUITE_P (Cases, AnalyzerVideoTime, ::testing::Values (
    TimeCase { "Plain",               1.0f,  0.0f,  1.5, 4.0, true,  1.5 },
    TimeCase { "LoopWraps",           2.0f,  -1.0f, 3.0, 4.0, true,  1.0 },
    TimeCase { "NoLoopClampsAtEnd",   2.0f,  -1.0f, 3.0, 4.0, false, 4.0 },
    TimeCase { "LoopWrapsNegative",   0.25f, -1.0f, 2.0, 4.0, true,  3.5 },
    TimeCase { "NoLoopClampsAtStart", 0.25f, -1.0f, 2.0, 4.0, false, 0.0 },
    TimeCase { "LoopAtExactEnd",      1.0f,  0.0f,  4.0, 4.0, true,  0.0 },
    TimeCase { "NoVideoKeepsTime",    2.0f,  -1.0f, 3.0, 0.0, true,  5.0 },
    TimeCase { "NoVideoNegative",     0.25f, -1.0f, 2.0, 0.0, false, -0.5 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (AnalyzerClock, SweepsRunOnTheUnwrappedClock)
{
    // A 4 s looping video at speed 2: the video wraps, the bar keeps the clock's phase.
    set ("video_sync", 1.0f);
    set ("video_speed", 2.0f);
    h.decoder.duration = 4.0;
    h.params.set (vd::pid::barId (0, "sweep"), 1.0f);
    h.params.set (vd::pid::barId (0, "rate"), 0.1f);

    const auto snapshot = pass (0.0, 3.0);
    EXPECT_NEAR (snapshot.videoTime, 2.0, 1.0e-9);
    // 0.1 Hz for 3 s is phase 0.3, the bar's centre; the wrapped video time of 2 s would put it at
    // 0.2.
    EXPECT_NEAR ((snapshot.bars[0].x0 + snapshot.bars[0].x1) * 0.5f, 0.3f, 1.0e-5f);
}

} // namespace
