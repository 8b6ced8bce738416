#include "support/AllocationCounter.h"
#include "support/AnalyzerHarness.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

constexpr double kFrameDuration = 1.0 / 30.0;

void openOrFail (vd::VideoDecoder& decoder, const juce::File& file)
{
    juce::String error;
    ASSERT_TRUE (decoder.open (file, error)) << error;
}

//==============================================================================
// Passes run by hand at chosen times over a real decoder, which follows the video time
// each pass requests. The video stands still (free run, play off) so that only the
// offset moves it.
class AnalyzerFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        h.params.set ("video_sync", 1.0f);
        h.params.set ("video_play", 0.0f);
        h.params.set ("scan_smooth", 0.0f);
        h.setBar (0, "sweep", 0.0f);
        openOrFail (h.decoder, vd::test::numberedFramesVideo());
    }

    vd::ScanSnapshot pass (double nowMs)
    {
        h.analyzer.updateClock (nowMs, 0.01);
        h.analyzer.analyse (nowMs, 0.01);
        return h.analyzer.buffer.take().value;
    }

    /** Requests frame n of the numbered video and waits until the decoder shows it. */
    void requestFrame (int n, double nowMs)
    {
        h.params.set ("video_offset", (float) (n * kFrameDuration + 0.001));
        h.analyzer.updateClock (nowMs, 0.01);

        ASSERT_TRUE (vd::test::waitUntil ([&]
        {
            const auto frame = h.decoder.getLatestFrame();
            return frame != nullptr && std::lround (frame->pts / kFrameDuration) == n;
        })) << "frame " << n;
    }

    static float motion (const vd::ScanSnapshot& s)    { return s.bars[0].features[vd::kMotion]; }

    vd::test::AnalyzerHarness h;
};

TEST_F (AnalyzerFrames, PreviousFrameServesMotionFor150Ms)
{
    requestFrame (10, 0.0);
    const auto first = pass (1000.0);
    EXPECT_TRUE (first.hasFrame);
    EXPECT_NEAR (first.framePts, 10 * kFrameDuration, 1.0e-6);
    EXPECT_TRUE (first.bars[0].valid);
    EXPECT_EQ (motion (first), 0.0f) << "the first frame has no previous frame";

    requestFrame (20, 1000.0);
    const auto changed = motion (pass (2000.0));
    EXPECT_GT (changed, 0.05f);

    // The same two frames give the same motion until the current one is 150 ms old.
    EXPECT_EQ (motion (pass (2010.0)), changed);
    EXPECT_EQ (motion (pass (2149.0)), changed);
    EXPECT_EQ (motion (pass (2150.0)), 0.0f);
    EXPECT_EQ (motion (pass (2300.0)), 0.0f);
}

TEST_F (AnalyzerFrames, FirstFrameAfterASizeChangeHasNoPrevious)
{
    requestFrame (10, 0.0);
    pass (1000.0);

    openOrFail (h.decoder, vd::test::smallVideo());
    ASSERT_TRUE (vd::test::waitUntil ([&]
    {
        const auto frame = h.decoder.getLatestFrame();
        return frame != nullptr && frame->width == 320;
    }));

    const auto snapshot = pass (1010.0);
    EXPECT_TRUE (snapshot.hasFrame);
    EXPECT_TRUE (snapshot.bars[0].valid);
    EXPECT_EQ (motion (snapshot), 0.0f);
}

TEST_F (AnalyzerFrames, ClosedVideoLeavesNoFrame)
{
    requestFrame (10, 0.0);
    pass (1000.0);
    requestFrame (20, 1000.0);
    ASSERT_GT (motion (pass (1010.0)), 0.0f);

    h.decoder.close();
    const auto closed = pass (1020.0);
    EXPECT_FALSE (closed.hasFrame);
    EXPECT_EQ (closed.framePts, 0.0);
    EXPECT_FALSE (closed.bars[0].valid);
    EXPECT_EQ (closed.overall[vd::kBrightness], 0.0f);

    // Reopened, the first frame again has nothing to compare with.
    openOrFail (h.decoder, vd::test::numberedFramesVideo());
    requestFrame (30, 1030.0);
    const auto reopened = pass (1040.0);
    EXPECT_TRUE (reopened.hasFrame);
    EXPECT_EQ (motion (reopened), 0.0f);
}

TEST_F (AnalyzerFrames, PassOnRealFramesAllocatesNothing)
{
    if (! vd::test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted under sanitizers";

    for (int bar = 0; bar < vd::kNumBars; ++bar)
    {
        h.setBar (bar, "on", 1.0f);
        h.setBar (bar, "segments", 64.0f);
    }

    h.params.set ("scan_width", 15.0f);
    requestFrame (10, 0.0);
    pass (1000.0);
    requestFrame (20, 1000.0);
    pass (2000.0);

    const vd::test::AllocationCounter counter;
    const auto snapshot = pass (2010.0);
    vd::ScanSnapshot gui;
    h.analyzer.copyGuiSnapshot (gui);

    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_GT (motion (snapshot), 0.0f);
}

//==============================================================================
// The analyser's own thread on a real video, with this thread taking snapshots as the
// audio thread does, every few milliseconds. Not a "Threads" suite: under ThreadSanitizer
// the uninstrumented FFmpeg decoder threads report false races of their own.
TEST (VideoAnalyzerRealTime, SnapshotsFollowTheVideo)
{
    vd::test::AnalyzerHarness h;
    openOrFail (h.decoder, vd::test::smallVideo());
    h.analyzer.resetClock = true;
    h.analyzer.start();

    uint64_t lastSerial = 0;
    int freshSnapshots = 0;
    bool barValid = false;
    std::set<double> framePts;
    float lowest = 1.0f, highest = 0.0f;

    const auto settled = vd::test::waitUntil ([&]
    {
        const auto [snapshot, fresh] = h.analyzer.buffer.take();

        if (fresh)
        {
            EXPECT_GT (snapshot.serial, lastSerial);
            lastSerial = snapshot.serial;
            ++freshSnapshots;

            if (snapshot.hasFrame)
            {
                framePts.insert (snapshot.framePts);
                EXPECT_GE (snapshot.videoTime, 0.0);
                EXPECT_LT (snapshot.videoTime, h.decoder.duration.load());
            }

            if (snapshot.bars[0].valid)
            {
                barValid = true;
                lowest = std::min (lowest, snapshot.bars[0].features[vd::kBrightness]);
                highest = std::max (highest, snapshot.bars[0].features[vd::kBrightness]);
            }
        }

        return freshSnapshots >= 60 && framePts.size() >= 10 && barValid && highest - lowest > 0.01f;
    }, 20000);

    h.analyzer.stop();

    EXPECT_TRUE (settled) << freshSnapshots << " snapshots, " << framePts.size() << " frames, bar 1 "
                          << (barValid ? "valid" : "never valid") << ", brightness " << lowest << " .. " << highest;

    vd::ScanSnapshot gui;
    h.analyzer.copyGuiSnapshot (gui);
    EXPECT_GE (gui.serial, lastSerial);
    EXPECT_TRUE (gui.hasFrame);
    EXPECT_FALSE (gui.hostSynced);

    // Stopped, the analyser publishes nothing more.
    h.analyzer.buffer.take();
    juce::Thread::sleep (30);
    EXPECT_FALSE (h.analyzer.buffer.take().fresh);
}

} // namespace
