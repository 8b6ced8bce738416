/*
 * Checks what the decoder reports and which picture it publishes for a requested time, using
 * generated videos. Most tests open a file, set `requestedTime`, and poll `getLatestFrame` until a
 * fitting frame appears, since decoding goes on beside the test. The numbered video carries its
 * frame number in its pixels, so a test can compare the picture itself with the timestamp it was
 * published under. Parameterised suites repeat the same checks over sizes, bad files, containers,
 * rotations and colour codings, the last two against pictures made by the ffmpeg command. Further
 * tests cover serial numbers and the reuse of frame memory.
 */
#include "video/VideoDecoder.h"

#include "support/Fixtures.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <thread>

namespace
{

using vd::VideoDecoder;
using vd::VideoFrame;
using FramePtr = std::shared_ptr<const VideoFrame>;

// Holds for the numbered videos, which run at 30 frames per second; the frame number helpers below
// depend on it.
constexpr double kFrameDuration = 1.0 / 30.0;

/** Waits for a published frame that `accept` takes; null when none came within the timeout. */
FramePtr waitForFrame (const VideoDecoder& decoder, const std::function<bool (const VideoFrame&)>& accept)
{
    // The accepted frame is kept from inside the poll. Asking the decoder again afterwards could
    // return a newer frame that `accept` has not seen.
    FramePtr found;
    vd::test::waitUntil ([&]
    {
        auto frame = decoder.getLatestFrame();

        if (frame != nullptr && accept (*frame))
            found = std::move (frame);

        return found != nullptr;
    });
    return found;
}

FramePtr waitForAnyFrame (const VideoDecoder& decoder)
{
    return waitForFrame (decoder, [] (const VideoFrame&) { return true; });
}

// Finds the frame by its timestamp alone, so callers check the picture separately with
// `shownNumber`. Rounding absorbs coarse container clocks: a pts of 0.033 gives 0.99, which counts
// as frame 1.
FramePtr waitForFrameNumber (const VideoDecoder& decoder, int frameNumber)
{
    return waitForFrame (decoder, [=] (const VideoFrame& frame)
    {
        return std::lround (frame.pts / kFrameDuration) == frameNumber;
    });
}

/** The frame number that the numbered video shows at its centre pixel. */
int shownNumber (const VideoFrame& frame)
{
    // Pixels lie row by row without padding, so the centre of a 64 × 48 frame is at 24 * 64 + 32 =
    // 1568.
    return vd::test::numberedFrameOf (frame.pixels[(size_t) (frame.height / 2 * frame.width + frame.width / 2)]);
}

// Returns void because ASSERT macros need it. A fatal failure leaves only this helper, and the
// calling test carries on with its next line.
void openOrFail (VideoDecoder& decoder, const juce::File& file)
{
    juce::String error;
    ASSERT_TRUE (decoder.open (file, error)) << error;
}

// Describes the one closed state, shared by a new decoder, a closed one and one whose open failed.
// The atomic `duration` is checked apart from the info because it is a separate copy that must be
// reset too.
void expectClosed (const VideoDecoder& decoder)
{
    const auto info = decoder.getInfo();
    EXPECT_FALSE (info.valid);
    EXPECT_EQ (info.duration, 0.0);
    EXPECT_EQ (info.fps, 0.0);
    EXPECT_EQ (info.frameWidth, 0);
    EXPECT_EQ (info.frameHeight, 0);
    EXPECT_EQ (info.sourceWidth, 0);
    EXPECT_EQ (info.sourceHeight, 0);
    EXPECT_EQ (decoder.getFile(), juce::File());
    EXPECT_EQ (decoder.getLatestFrame(), nullptr);
    EXPECT_EQ (decoder.duration.load(), 0.0);
}

//==============================================================================
struct SizeCase
{
    const char* name;
    // A function rather than a file, so the fixture is made when its test runs and not while the
    // suites are being registered.
    std::function<juce::File()> file;
    int frameWidth, frameHeight, sourceWidth, sourceHeight;
};

class VideoDecoderSizes : public ::testing::TestWithParam<SizeCase> {};

// Checks the size twice, in the info available straight after opening and in a frame really
// published, because readers may rely on either.
TEST_P (VideoDecoderSizes, ShrinksToAtMost640AndTurnsUpright)
{
    const auto& expected = GetParam();
    VideoDecoder decoder;
    openOrFail (decoder, expected.file());

    const auto info = decoder.getInfo();
    EXPECT_TRUE (info.valid);
    EXPECT_EQ (info.frameWidth, expected.frameWidth);
    EXPECT_EQ (info.frameHeight, expected.frameHeight);
    EXPECT_EQ (info.sourceWidth, expected.sourceWidth);
    EXPECT_EQ (info.sourceHeight, expected.sourceHeight);

    const auto frame = waitForAnyFrame (decoder);
    ASSERT_NE (frame, nullptr);
    EXPECT_EQ (frame->width, expected.frameWidth);
    EXPECT_EQ (frame->height, expected.frameHeight);
    EXPECT_EQ (frame->pixels.size(), (size_t) (expected.frameWidth * expected.frameHeight));
}

// The longer side is brought down to 640 and the other follows: 1920 × 1080 is divided by 3 to 640
// × 360. Smaller videos keep their size. A quarter turn swaps the sides of both the frame and the
// source size. For 2000 × 1 and 2000 × 2 the height would be 0.32 and 0.64, and the expected 1
// shows that it must not drop to 0.
INSTANTIATE_TEST_SUITE_P (VideoDecoder, VideoDecoderSizes, ::testing::Values (
    SizeCase { "FullHd",            vd::test::fullHdVideo,            640, 360, 1920, 1080 },
    SizeCase { "FullHdQuarterTurn", vd::test::fullHdQuarterTurnVideo, 360, 640, 1080, 1920 },
    SizeCase { "Small",             vd::test::smallVideo,             320, 240,  320,  240 },
    SizeCase { "SmallHalfTurn",     [] { return vd::test::turnedVideo (180); }, 320, 240, 320, 240 },
    SizeCase { "VeryWideHeight1",   [] { return vd::test::veryWideVideo (1); }, 640, 1, 2000, 1 },
    SizeCase { "VeryWideHeight2",   [] { return vd::test::veryWideVideo (2); }, 640, 1, 2000, 2 }),
    [] (const auto& param) { return std::string (param.param.name); });

//==============================================================================
TEST (VideoDecoder, ReportsDurationFrameRateAndFile)
{
    VideoDecoder decoder;
    const auto file = vd::test::numberedFramesVideo();
    openOrFail (decoder, file);

    const auto info = decoder.getInfo();
    // 120 frames at 30 per second last 4 s; the tolerance leaves room for the container's
    // rounding.
    EXPECT_NEAR (info.duration, 4.0, 0.01);
    EXPECT_DOUBLE_EQ (info.fps, 30.0);
    EXPECT_EQ (decoder.duration.load(), info.duration);
    EXPECT_EQ (decoder.getFile(), file);
}

TEST (VideoDecoder, FrameRateFallsBackTo30WhenTheFileGivesNone)
{
    VideoDecoder decoder;
    openOrFail (decoder, vd::test::videoWithoutFrameRate());
    EXPECT_DOUBLE_EQ (decoder.getInfo().fps, 30.0);
    EXPECT_NE (waitForAnyFrame (decoder), nullptr);
}

TEST (VideoDecoder, ClosedDecoderReportsNothing)
{
    VideoDecoder decoder;
    expectClosed (decoder);

    openOrFail (decoder, vd::test::smallVideo());
    // Closing must have a published frame to drop, otherwise the check after it would pass without
    // proving anything.
    ASSERT_NE (waitForAnyFrame (decoder), nullptr);

    decoder.close();
    expectClosed (decoder);
}

TEST (VideoDecoder, SupportedFilesAreMp4MovAndM4v)
{
    // Case does not matter, only the last extension counts, and a bare "mp4" without a dot is a
    // name and not an extension.
    const std::pair<const char*, bool> cases[] = {
        { "clip.mp4", true }, { "clip.MOV", true }, { "clip.m4v", true }, { "clip.Mp4", true },
        { "clip.mkv", false }, { "clip.mp4.txt", false }, { "clip", false }, { "mp4", false },
    };

    for (const auto& [name, supported] : cases)
        EXPECT_EQ (VideoDecoder::isSupportedFile (juce::File ("/videos").getChildFile (name)), supported) << name;
}

//==============================================================================
struct FailureCase
{
    const char* name;
    std::function<juce::File()> file;
    // Takes the file because some messages contain its path, which is known only once the fixture
    // exists.
    std::function<juce::String (const juce::File&)> message;
};

class VideoDecoderFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P (VideoDecoderFailures, LeaveTheDecoderClosedWithAMessage)
{
    VideoDecoder decoder;
    // A good video is opened and showing first, so the failed open has old info, an old file and
    // an old frame to clear away.
    openOrFail (decoder, vd::test::smallVideo());
    ASSERT_NE (waitForAnyFrame (decoder), nullptr);

    const auto file = GetParam().file();
    juce::String error;
    EXPECT_FALSE (decoder.open (file, error));
    EXPECT_EQ (error, GetParam().message (file));
    expectClosed (decoder);
}

juce::String fixed (const char* text) { return text; }

INSTANTIATE_TEST_SUITE_P (VideoDecoder, VideoDecoderFailures, ::testing::Values (
    FailureCase { "MissingFile",  [] { return juce::File ("/no/such/folder/clip.mp4"); },
                                  [] (const juce::File& f) { return "File not found: " + f.getFullPathName(); } },
    FailureCase { "TextFile",     vd::test::textFileNamedAsVideo,  [] (const juce::File&) { return fixed ("Invalid data found when processing input"); } },
    FailureCase { "Truncated",    vd::test::truncatedVideo, [] (const juce::File&) { return fixed ("Invalid data found when processing input"); } },
    FailureCase { "NoVideoTrack", vd::test::soundOnlyFile,   [] (const juce::File&) { return fixed ("The file contains no video track."); } },
    FailureCase { "UnknownCodec", vd::test::videoWithUnknownCodec,
                                  [] (const juce::File&) { return fixed ("FFmpeg could not decode this video."); } }),
    [] (const auto& param) { return std::string (param.param.name); });

//==============================================================================
// The numbered video's 120 frames in containers whose clocks start at 0 and later: video
// time 0 is always the first picture, frame n shows at n/30 s, and the duration reaches
// the last picture.
struct TimelineCase
{
    const char* name;
    std::function<juce::File()> file;
};

class VideoDecoderTimelines : public ::testing::TestWithParam<TimelineCase> {};

constexpr int kNumberedFrames = 120;

TEST_P (VideoDecoderTimelines, RequestedTimeIsClampedIntoTheVideo)
{
    VideoDecoder decoder;
    // Set before opening, so the very first decode already has to deal with a time below 0.
    decoder.requestedTime = -2.0;
    openOrFail (decoder, GetParam().file());
    EXPECT_NEAR (decoder.getInfo().duration, kNumberedFrames * kFrameDuration, 0.002);

    const auto first = waitForFrameNumber (decoder, 0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (shownNumber (*first), 0);
    EXPECT_NEAR (first->pts, 0.0, 1.0e-3);

    // At the duration and beyond it: the frame at duration - 0.001 s, the last one.
    for (const auto t : { decoder.duration.load(), 100.0 })
    {
        decoder.requestedTime = t;
        const auto last = waitForFrameNumber (decoder, kNumberedFrames - 1);
        ASSERT_NE (last, nullptr) << t;
        EXPECT_EQ (shownNumber (*last), kNumberedFrames - 1) << t;
    }

    // Going back to the start shows that the decoder can still seek after it has reached the end
    // of the track.
    decoder.requestedTime = 0.0;
    const auto again = waitForFrameNumber (decoder, 0);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (shownNumber (*again), 0);
}

TEST_P (VideoDecoderTimelines, EveryFrameShowsAtItsTime)
{
    VideoDecoder decoder;
    openOrFail (decoder, GetParam().file());

    for (int n = 0; n < kNumberedFrames; ++n)
    {
        // Aims at the middle of the frame, for example 15.5 / 30 = 0.5167 s for frame 15. That
        // leaves half a frame on both sides, so rounded timestamps cannot select a neighbour.
        decoder.requestedTime = (n + 0.5) * kFrameDuration;
        const auto frame = waitForFrameNumber (decoder, n);

        ASSERT_NE (frame, nullptr) << "frame " << n << " never showed";
        EXPECT_EQ (shownNumber (*frame), n);
        EXPECT_NEAR (frame->pts, n * kFrameDuration, 1.0e-3);
    }
}

TEST_P (VideoDecoderTimelines, PublishedFrameCoversTheRequestedTime)
{
    VideoDecoder decoder;
    openOrFail (decoder, GetParam().file());

    // Forward by more and less than a second, backwards, onto and just before keyframes
    // (every 30 frames), and just after a frame starts.
    for (const auto t : { 2.5, 0.2, 3.99, 1.0, 0.999, 2.0, 2.5, 1.5, 0.0, 3.0, 0.51, 0.51 + 0.9, 3.034, 1.04 })
    {
        decoder.requestedTime = t;
        // The frame covering t is the whole part of t * 30: 1.04 gives 31.2 and so frame 31, while
        // 0.999 gives 29.97 and so frame 29, just before the keyframe at 30. The small addition
        // keeps a product that lands a hair under a whole number from falling to the frame before.
        const auto slot = (int) std::floor (t * 30.0 + 1e-9);
        const auto frame = waitForFrameNumber (decoder, slot);

        ASSERT_NE (frame, nullptr) << "no frame at " << t;
        EXPECT_EQ (shownNumber (*frame), slot) << t;
        // Together these two bounds say that t lies within the frame's own span; the first allows
        // for rounding in the pts.
        EXPECT_LE (frame->pts, t + 1e-6);
        EXPECT_LT (t, frame->pts + kFrameDuration);
    }
}

INSTANTIATE_TEST_SUITE_P (VideoDecoder, VideoDecoderTimelines, ::testing::Values (
    TimelineCase { "WithEditList",    vd::test::numberedFramesVideo },
    TimelineCase { "WithoutEditList", vd::test::numberedFramesVideoWithoutEditList },
    TimelineCase { "TransportStream", vd::test::numberedFramesTransportStream },
    TimelineCase { "Mp4From5s",       vd::test::numberedFramesVideoStartingAt5s },
    TimelineCase { "MatroskaFrom5s",  vd::test::numberedFramesMatroskaStartingAt5s }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST (VideoDecoder, FollowsTimeAdvancingIn10MsSteps)
{
    VideoDecoder decoder;
    openOrFail (decoder, vd::test::numberedFramesVideo());

    uint64_t lastSerial = 0;

    // Three or four steps fall on each frame: 0.00 to 0.03 s belong to frame 0, 0.04 to 0.06 s to
    // frame 1.
    for (int step = 0; step <= 100; ++step)
    {
        const auto t = step * 0.01;
        decoder.requestedTime = t;
        const auto expected = (int) std::floor (t * 30.0 + 1e-9);
        const auto frame = waitForFrameNumber (decoder, expected);

        ASSERT_NE (frame, nullptr) << t;
        EXPECT_EQ (shownNumber (*frame), expected);
        // Equality is allowed because several steps share one frame, which need not be published
        // again. A smaller serial would mean an older publication came back.
        EXPECT_GE (frame->serial, lastSerial);
        lastSerial = frame->serial;
    }
}

TEST (VideoDecoder, LastFrameStaysAfterTheEndOfTheTrack)
{
    VideoDecoder decoder;
    // Starts at frame 117, near the end, so the decoder runs into the end of the track from just
    // before it.
    decoder.requestedTime = 3.9;
    openOrFail (decoder, vd::test::numberedFramesVideo());

    decoder.requestedTime = 10.0;
    const auto last = waitForFrameNumber (decoder, 119);
    ASSERT_NE (last, nullptr);

    // Nothing more is decoded while the time stays at or past the last frame.
    std::this_thread::sleep_for (std::chrono::milliseconds (150));
    // 3.98 * 30 is 119.4, so the last frame still covers this time although it is earlier than the
    // one before.
    decoder.requestedTime = 3.98;
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    // Compares pointers, not contents: a second decode of the same picture would show up as
    // another object.
    EXPECT_EQ (decoder.getLatestFrame(), last);

    // Having reached the end must not stop the decoder from serving an earlier time, and that
    // frame counts as a new publication.
    decoder.requestedTime = 1.0;
    const auto earlier = waitForFrameNumber (decoder, 30);
    ASSERT_NE (earlier, nullptr);
    EXPECT_GT (earlier->serial, last->serial);
}

TEST (VideoDecoder, ShowsTheLastPictureWhenTheSoundOutlastsIt)
{
    VideoDecoder decoder;
    // The last picture is frame 29, which starts at about 0.967 s. Both this time and the reported
    // duration lie beyond it, so the decoder finds no picture here and has to fall back to the
    // last one.
    decoder.requestedTime = 1.5;
    openOrFail (decoder, vd::test::soundOutlastsPictureVideo());
    EXPECT_GT (decoder.getInfo().duration, 1.9);

    const auto last = waitForFrameNumber (decoder, 29);
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (shownNumber (*last), 29);

    decoder.requestedTime = 0.5;
    const auto middle = waitForFrameNumber (decoder, 15);
    ASSERT_NE (middle, nullptr);
    EXPECT_EQ (shownNumber (*middle), 15);
}

TEST (VideoDecoder, SerialsKeepRisingAcrossCloseAndOpen)
{
    VideoDecoder decoder;
    openOrFail (decoder, vd::test::numberedFramesVideo());
    decoder.requestedTime = 0.5;
    const auto firstVideo = waitForFrameNumber (decoder, 15);
    ASSERT_NE (firstVideo, nullptr);
    EXPECT_GE (firstVideo->serial, 1u);

    decoder.close();
    EXPECT_EQ (decoder.getLatestFrame(), nullptr);

    openOrFail (decoder, vd::test::smallVideo());
    const auto secondVideo = waitForAnyFrame (decoder);
    ASSERT_NE (secondVideo, nullptr);
    // A reader can tell new frames from old by the serial alone, even across files. Restarting the
    // count on open would make the second video's frames look older than those already seen.
    EXPECT_GT (secondVideo->serial, firstVideo->serial);
}

//==============================================================================
TEST (VideoDecoder, PoolNeverRewritesHeldFramesAndKeepsAtMostEight)
{
    VideoDecoder decoder;
    // One millisecond into the frame, here and below, so that a start time such as n / 30 rounded
    // down does not select the frame before.
    decoder.requestedTime = 0.001;
    openOrFail (decoder, vd::test::numberedFramesVideo());

    // Hold nine frames at once: eight join the pool, the ninth lives only with its holders.
    std::vector<FramePtr> held;

    for (int n = 0; n < 9; ++n)
    {
        decoder.requestedTime = n * kFrameDuration + 0.001;
        auto frame = waitForFrameNumber (decoder, n);
        ASSERT_NE (frame, nullptr);
        held.push_back (std::move (frame));
    }

    // Checked only after all nine were decoded, so a frame overwritten by a later one would now
    // show the wrong number.
    for (int n = 0; n < 9; ++n)
    {
        EXPECT_EQ (shownNumber (*held[(size_t) n]), n) << "a held frame was rewritten";

        for (int m = 0; m < n; ++m)
            EXPECT_NE (held[(size_t) n], held[(size_t) m]);
    }

    // Weak pointers let the test see whether a frame was freed without holding it, since holding
    // it would keep it from being reused.
    std::vector<std::weak_ptr<const VideoFrame>> pooled (held.begin(), held.begin() + 8);
    std::weak_ptr<const VideoFrame> ninth = held[8];
    // From here on only the pool and the decoder's latest frame can keep these frames alive.
    held.clear();

    // The next frame reuses a pooled one; the ninth goes once `latest` moves on.
    decoder.requestedTime = 9 * kFrameDuration + 0.001;
    const auto tenth = waitForFrameNumber (decoder, 9);
    ASSERT_NE (tenth, nullptr);
    // The ninth was outside the pool, so once the tenth replaced it as the latest frame nothing
    // held it any more.
    EXPECT_TRUE (ninth.expired());
    EXPECT_TRUE (std::any_of (pooled.begin(), pooled.end(), [&] (auto& p) { return p.lock() == tenth; }));

    // Steady state: frames come from the pool, none is made or freed.
    std::set<const VideoFrame*> seen;

    for (int n = 10; n < 70; ++n)
    {
        decoder.requestedTime = n * kFrameDuration + 0.001;
        const auto frame = waitForFrameNumber (decoder, n);
        ASSERT_NE (frame, nullptr);
        seen.insert (frame.get());
    }

    EXPECT_LE (seen.size(), 8u);

    // Still alive means that the first eight were reused in place rather than freed and allocated
    // again.
    for (const auto& frame : pooled)
        EXPECT_FALSE (frame.expired());
}

//==============================================================================
/** The largest difference of one channel's mean over any 8 × 8 block of two pictures. */
double largestBlockDifference (const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int height)
{
    // The differences are summed with their signs and made absolute only per block. Noise of +3
    // and -3 cancels out, while a block that is 5 too bright throughout gives 320 / 64 = 5. A
    // misplaced or turned picture therefore stands out, but fine scaling differences do not.
    double largest = 0.0;

    // Only whole blocks are compared, so up to 7 columns or rows at the right and bottom edges are
    // left out. The shifts 0, 8 and 16 pick the three colour channels and ignore the top byte.
    for (int by = 0; by + 8 <= height; by += 8)
        for (int bx = 0; bx + 8 <= width; bx += 8)
            for (int shift = 0; shift < 24; shift += 8)
            {
                double sum = 0.0;

                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x)
                    {
                        const auto i = (size_t) (y * width + x);
                        sum += (double) ((a[i] >> shift) & 0xff) - (double) ((b[i] >> shift) & 0xff);
                    }

                largest = std::max (largest, std::abs (sum) / 64.0);
            }

    return largest;
}

struct OrientationCase
{
    const char* name;
    std::function<juce::File()> file;
};

class VideoDecoderOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P (VideoDecoderOrientation, MatchesWhatTheFfmpegCommandShows)
{
    VideoDecoder decoder;
    const auto file = GetParam().file();
    openOrFail (decoder, file);

    const auto frame = waitForFrameNumber (decoder, 0);
    ASSERT_NE (frame, nullptr);

    // The reference is made at the frame's own size, since the comparison goes pixel by pixel. The
    // case name in the file name keeps the references of different cases apart.
    const auto reference = vd::test::ffmpegFirstFrame (file, juce::String ("reference-") + GetParam().name, frame->width, frame->height);
    ASSERT_EQ (reference.size(), frame->pixels.size());
    // Wide enough for two scalers to differ a little, out of 255 steps per channel.
    EXPECT_LT (largestBlockDifference (frame->pixels, reference, frame->width, frame->height), 24.0);
}

INSTANTIATE_TEST_SUITE_P (VideoDecoder, VideoDecoderOrientation, ::testing::Values (
    OrientationCase { "Upright",           vd::test::smallVideo },
    OrientationCase { "QuarterTurn",       [] { return vd::test::turnedVideo (90); } },
    OrientationCase { "HalfTurn",          [] { return vd::test::turnedVideo (180); } },
    OrientationCase { "ThreeQuarterTurns", [] { return vd::test::turnedVideo (270); } },
    OrientationCase { "FullHdQuarterTurn", vd::test::fullHdQuarterTurnVideo }),
    [] (const auto& param) { return std::string (param.param.name); });

//==============================================================================
// Pictures are converted with the colour matrix and range their file is tagged with,
// also when the video before had another size (and so another scaling context) with
// the same tags, or other tags.
struct ColourCase
{
    const char* name;
    vd::test::ColourCoding coding;
    const char* scaleOptions;  // how the ffmpeg command is told to read the same picture
    std::function<juce::File()> before;  // a video open before this one, or none
};

class VideoDecoderColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P (VideoDecoderColours, MatchTheFfmpegCommandsConversion)
{
    const auto& c = GetParam();
    constexpr int width = 160, height = 120;
    VideoDecoder decoder;

    // Waiting for a frame makes sure that the earlier video has really been converted, so its
    // scaling setup exists when the next one opens. The decoder is not closed in between.
    if (c.before != nullptr)
    {
        openOrFail (decoder, c.before());
        ASSERT_NE (waitForAnyFrame (decoder), nullptr);
    }

    const auto file = vd::test::colourPatchesVideo (c.coding, width, height);
    openOrFail (decoder, file);
    const auto frame = waitForAnyFrame (decoder);
    ASSERT_NE (frame, nullptr);
    // Also proves that the frame belongs to the new video, because the earlier one is 96 × 64.
    ASSERT_EQ (frame->width, width);
    ASSERT_EQ (frame->height, height);

    const auto reference = vd::test::ffmpegFirstFrame (file, file.getFileNameWithoutExtension(), width, height, c.scaleOptions);
    ASSERT_EQ (reference.size(), frame->pixels.size());

    // The wrong matrix moves these colours by 10 to 18 steps, the wrong range by more.
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        for (const auto shift : { 16, 8, 0 })
        {
            const auto ours = vd::test::patchMean (frame->pixels, width, height, quadrant, shift);
            const auto theirs = vd::test::patchMean (reference, width, height, quadrant, shift);
            const auto known = (double) ((vd::test::kColourPatches[(size_t) quadrant] >> shift) & 0xff);

            // The first check compares with ffmpeg's conversion of the same file, the second with
            // the colour that was meant to be encoded. The second is looser because encoding
            // itself shifts colours, and it catches a mistake shared by both conversions.
            EXPECT_NEAR (ours, theirs, 2.5) << "quadrant " << quadrant << ", channel at bit " << shift;
            EXPECT_NEAR (ours, known, 4.0) << "quadrant " << quadrant << ", channel at bit " << shift;
        }
}

// Same tags as the cases below but 96 × 64 instead of 160 × 120, so the scaling setup has to
// change while the colour handling stays.
juce::File bt709LimitedOtherSize()  { return vd::test::colourPatchesVideo (vd::test::ColourCoding::bt709Limited, 96, 64); }
juce::File bt709FullOtherSize()     { return vd::test::colourPatchesVideo (vd::test::ColourCoding::bt709Full, 96, 64); }

// The last case opens a full-range BT.709 video before an untagged one, which is expected to be
// read as limited-range BT.601. Colour settings left over from the first video would show up
// there.
INSTANTIATE_TEST_SUITE_P (VideoDecoder, VideoDecoderColours, ::testing::Values (
    ColourCase { "Bt709Limited",                 vd::test::ColourCoding::bt709Limited, ":in_range=tv:in_color_matrix=bt709", nullptr },
    ColourCase { "Bt709Full",                    vd::test::ColourCoding::bt709Full,    ":in_range=pc:in_color_matrix=bt709", nullptr },
    ColourCase { "Bt709LimitedAfterAnotherSize", vd::test::ColourCoding::bt709Limited, ":in_range=tv:in_color_matrix=bt709", bt709LimitedOtherSize },
    ColourCase { "Bt709FullAfterAnotherSize",    vd::test::ColourCoding::bt709Full,    ":in_range=pc:in_color_matrix=bt709", bt709FullOtherSize },
    ColourCase { "UntaggedAfterBt709",           vd::test::ColourCoding::untagged,     ":in_range=tv:in_color_matrix=bt601", bt709FullOtherSize }),
    [] (const auto& param) { return std::string (param.param.name); });

} // namespace
