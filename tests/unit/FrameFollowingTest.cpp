/*
 * Checks the rules for following a playback time through a video: the requested time is first
 * clamped into the video, then compared with the span of the frame in hand, and only on a miss
 * judged as a jump that restarts reading or a step that reading forward can reach. The last test
 * chains the three calls in that order over simulated frames.
 */
#include "video/FrameFollowing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using namespace vd::following;

TEST (FrameFollowing, RequestedTimeIsClampedIntoTheVideo)
{
    // The upper limit lies 1 ms before the end, so 100 s in a 4 s video gives 3.999. In a video of
    // 0.5 ms that limit would be negative, and the result stays at 0.
    const struct { double requested, duration, expected; } cases[] = {
        { -2.0,  4.0, 0.0 },
        { 0.0,   4.0, 0.0 },
        { 1.5,   4.0, 1.5 },
        { 3.999, 4.0, 3.999 },
        { 100.0, 4.0, 3.999 },
        { 1.5,   0.0, 0.0 },      // unknown duration: always the start
        { 0.2,   0.0005, 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), 4.0, 0.0 },
        { std::numeric_limits<double>::infinity(),  4.0, 3.999 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (clampRequestedTime (c.requested, c.duration), c.expected) << c.requested << " in " << c.duration;
}

TEST (FrameFollowing, CoveredFromJustBeforeTheFrameStartUpToItsEnd)
{
    const auto start = 1.0, end = 1.0 + 1.0 / 30.0;

    EXPECT_TRUE (covers (1.0, start, end));
    EXPECT_TRUE (covers (1.02, start, end));
    EXPECT_TRUE (covers (0.99995, start, end));
    EXPECT_FALSE (covers (0.9998, start, end));
    EXPECT_FALSE (covers (end, start, end));
    EXPECT_FALSE (covers (0.0, kNoFrame, kNoFrame));
}

TEST (FrameFollowing, RestartsOnlyForJumpsBackOrASecondAhead)
{
    const auto end = 1.0 + 1.0 / 30.0;

    EXPECT_FALSE (isJump (end, end));
    EXPECT_FALSE (isJump (end + 0.999, end));
    EXPECT_TRUE (isJump (end + 1.001, end));
    EXPECT_TRUE (isJump (0.5, end));
    EXPECT_TRUE (isJump (0.0, kNoFrame + 5.0));
}

TEST (FrameFollowing, TimeAdvancingIn10MsStepsIsFollowedByReadingForward)
{
    // 30 fps material: frame n covers n/30 .. (n+1)/30.
    auto start = kNoFrame, end = kNoFrame;
    int restarts = 0, forwardReads = 0;

    for (int step = 0; step <= 500; ++step)
    {
        const auto t = clampRequestedTime (step * 0.01, 10.0);

        if (covers (t, start, end))
            continue;

        if (isJump (t, end))
            ++restarts;
        else
            ++forwardReads;

        // The small addition keeps a time on a frame boundary from being floored into the frame
        // before when its product with 30 rounds to just below a whole number.
        const auto frame = std::floor (t * 30.0 + 1e-9);
        start = std::min (t, frame / 30.0);
        end = (frame + 1.0) / 30.0;
    }

    EXPECT_EQ (restarts, 1);  // the first frame after opening
    EXPECT_EQ (forwardReads, 150);  // frames 1 to 150 of 0 to 5 s
}

} // namespace
