// Decoding speed of a 10 s 1920 x 1080 30 fps H.264 video into 640 x 360 BGRA frames:
// the decoder's own path (track reader + frame converter) against the ffmpeg command
// doing the same work, in the same run. Also: the real decoder thread following the
// video frame by frame, and whether its frames come from the pool once it is warm.

#include "video/FrameConverter.h"
#include "video/VideoDecoder.h"
#include "video/VideoTrackReader.h"

#include "support/AllocationCounter.h"
#include "support/Fixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace
{

constexpr double kFps = 30.0;
constexpr int kFrames = 300;

juce::File benchVideo()
{
    // Light noise keeps the encoder busy the way camera footage does, at a camera's 8 Mbit/s.
    return vd::test::makeFixture ("bench-1080p30-10s.mp4",
                                  "-f lavfi -i testsrc2=size=1920x1080:rate=30 -t 10 -vf noise=alls=6:allf=t "
                                  "-c:v libx264 -preset veryfast -b:v 8M -maxrate 8M -bufsize 16M -pix_fmt yuv420p");
}

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** Reads the whole video with the decoder's reader; `perPicture` gets each picture. */
template <typename PerPicture>
int readWholeVideo (PerPicture&& perPicture)
{
    vd::VideoTrackReader reader;
    int errorCode = 0;

    if (reader.open (benchVideo(), errorCode) != vd::VideoTrackReader::Opened::yes || ! reader.startReading (0.0, 1.0 / kFps))
        return 0;

    int count = 0;

    while (const auto* picture = reader.readNext())
        perPicture (*picture, count++);

    return count;
}

void reportRate (benchmark::State& state, double frames, double seconds)
{
    state.counters["frames"] = frames / (double) state.iterations();
    state.counters["frames_per_s"] = seconds > 0.0 ? frames / seconds : 0.0;
}

//==============================================================================
void DecoderPath (benchmark::State& state)
{
    benchVideo();
    double frames = 0.0, seconds = 0.0;
    size_t allocationsAfterWarmUp = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        vd::FrameConverter converter;
        vd::VideoFrame pool[2];

        // The decoder converts into pooled frames, which keep their pixel storage.
        frames += readWholeVideo ([&] (const vd::VideoPicture& picture, int index)
        {
            auto& frame = pool[index % 2];

            if (index < 2)
            {
                converter.convert (picture, frame);
                return;
            }

            const vd::test::AllocationCounter allocations;
            converter.convert (picture, frame);
            allocationsAfterWarmUp += allocations.allocations();
        });

        const auto elapsed = secondsSince (start);
        seconds += elapsed;
        state.SetIterationTime (elapsed);
    }

    reportRate (state, frames, seconds);
    state.counters["convert_allocations_after_warm_up"] = (double) allocationsAfterWarmUp;
}

void ReaderOnly (benchmark::State& state)
{
    benchVideo();
    double frames = 0.0, seconds = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        frames += readWholeVideo ([] (const vd::VideoPicture& picture, int) { benchmark::DoNotOptimize (picture.pts); });
        const auto elapsed = secondsSince (start);
        seconds += elapsed;
        state.SetIterationTime (elapsed);
    }

    reportRate (state, frames, seconds);
}

void FfmpegCommand (benchmark::State& state)
{
    const auto path = benchVideo().getFullPathName();
    double frames = 0.0, seconds = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        if (vd::test::runCommand ({ "ffmpeg", "-nostdin", "-loglevel", "error", "-i", path,
                                    "-vf", "scale=640:360", "-pix_fmt", "bgra", "-f", "null", "-" }) != 0)
        {
            state.SkipWithError ("the ffmpeg command failed");
            break;
        }

        const auto elapsed = secondsSince (start);
        frames += kFrames;
        seconds += elapsed;
        state.SetIterationTime (elapsed);
    }

    reportRate (state, frames, seconds);
}

/** The real decoder, its requested time moved to the next frame as soon as a frame is
    published; counts the distinct frames it publishes and whether any was freed. */
void DecoderThreadFollowing (benchmark::State& state)
{
    double frames = 0.0, seconds = 0.0;
    size_t distinctFrames = 0, framesFreed = 0;

    for (auto _ : state)
    {
        vd::VideoDecoder decoder;
        decoder.requestedTime = 0.0;
        juce::String error;

        if (! decoder.open (benchVideo(), error))
        {
            state.SkipWithError (error.toRawUTF8());
            break;
        }

        std::set<const vd::VideoFrame*> distinct;
        std::vector<std::weak_ptr<const vd::VideoFrame>> seen;
        const auto start = std::chrono::steady_clock::now();

        for (int n = 0; n < kFrames; ++n)
        {
            decoder.requestedTime = (n + 0.5) / kFps;
            std::shared_ptr<const vd::VideoFrame> frame;
            const auto asked = std::chrono::steady_clock::now();

            while (frame == nullptr || std::lround (frame->pts * kFps) != n)
            {
                if (secondsSince (asked) > 10.0)
                {
                    state.SkipWithError ("the decoder did not publish the frame asked for");
                    return;
                }

                std::this_thread::yield();
                frame = decoder.getLatestFrame();
            }

            distinct.insert (frame.get());
            seen.push_back (frame);
        }

        const auto elapsed = secondsSince (start);
        frames += kFrames;
        seconds += elapsed;
        state.SetIterationTime (elapsed);

        // Pooled frames live as long as the decoder: a frame made and dropped would show here.
        distinctFrames = std::max (distinctFrames, distinct.size());
        framesFreed += (size_t) std::count_if (seen.begin(), seen.end(), [] (auto& f) { return f.expired(); });
    }

    reportRate (state, frames, seconds);
    state.counters["distinct_frames"] = (double) distinctFrames;
    state.counters["frames_freed"] = (double) framesFreed;
}

BENCHMARK (DecoderPath)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (ReaderOnly)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (FfmpegCommand)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (DecoderThreadFollowing)->UseManualTime()->Unit (benchmark::kMillisecond);

/** Prints the results as usual and keeps each benchmark's frame rate for the summary. */
class RateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (const auto counter = run.counters.find ("frames_per_s"); run.run_type == Run::RT_Iteration && counter != run.counters.end())
                rates[run.benchmark_name().substr (0, run.benchmark_name().find ('/'))].push_back (counter->second.value);

        ConsoleReporter::ReportRuns (runs);
    }

    double median (const std::string& name) const
    {
        const auto found = rates.find (name);

        if (found == rates.end() || found->second.empty())
            return 0.0;

        auto values = found->second;
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> rates;
};

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto ours = reporter.median ("DecoderPath");
    const auto ffmpeg = reporter.median ("FfmpegCommand");

    if (ours > 0.0 && ffmpeg > 0.0)
        std::printf ("\ndecoder path %.1f frames/s (%.1fx real time), ffmpeg command %.1f frames/s; "
                     "decoder time / ffmpeg time = %.2f\n",
                     ours, ours / kFps, ffmpeg, ffmpeg / ours);

    benchmark::Shutdown();
    return 0;
}
