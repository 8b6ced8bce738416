#include "support/Fixtures.h"
#include "support/ParameterHost.h"
#include "video/VideoAnalyzer.h"
#include "video/VideoDecoder.h"

#include <benchmark/benchmark.h>

namespace
{

enum Load { kDefaultBars, kWorstCase };

/** A real analyser on a real decoder holding a 640 x 360 frame and the frame before it. */
struct PassRig
{
    explicit PassRig (Load load)
    {
        if (load == kWorstCase)
        {
            // Everything the parameters allow at once: four bars of 64 segments, 15 pixels wide.
            for (int bar = 0; bar < vd::kNumBars; ++bar)
            {
                params.set (vd::pid::barId (bar, "on"), 1.0f);
                params.set (vd::pid::barId (bar, "segments"), 64.0f);
            }

            params.set ("scan_width", 15.0f);
        }

        params.set ("video_sync", 1.0f);
        const auto file = vd::test::makeFixture ("bench-640x360.mp4",
            "-f lavfi -i testsrc2=size=640x360:rate=30 -t 4 -c:v libx264 -pix_fmt yuv420p");

        juce::String error;

        if (! decoder.open (file, error))
        {
            problem = "the decoder could not open the fixture: " + error.toStdString();
            return;
        }

        // Play in real time until a second frame arrived, so a previous frame is held, then
        // hold the video still: passes at a fixed time keep using both frames.
        double lastPts = -1.0;
        int frames = 0;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;

        while (frames < 3 && juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            now = juce::Time::getMillisecondCounterHiRes();
            pass();
            const auto& snapshot = analyzer.buffer.take().value;

            if (snapshot.hasFrame && ! juce::exactlyEqual (snapshot.framePts, lastPts))
            {
                lastPts = snapshot.framePts;
                ++frames;
            }

            juce::Thread::sleep (10);
        }

        params.set ("video_play", 0.0f);

        if (frames < 3)
            problem = "the decoder delivered no frames";
    }

    void pass()
    {
        analyzer.updateClock (now, 0.01);
        analyzer.analyse (now, 0.01);
    }

    std::string check()
    {
        const auto& snapshot = analyzer.buffer.take().value;

        if (! snapshot.hasFrame || ! snapshot.bars[0].valid)
            return "the pass saw no frame";

        if (snapshot.bars[0].features[vd::kMotion] <= 0.0f)
            return "the pass used no previous frame";

        return {};
    }

    vd::test::ParameterHost params;
    vd::HostTransport transport;
    vd::VideoDecoder decoder;
    vd::VideoAnalyzer analyzer { decoder, params.refs, transport };
    double now = 0.0;
    std::string problem;
};

// One whole pass: clock, frame bookkeeping, four bars, overall features, the editor's
// copy and the publication. Budget 10 ms, target 0.5 ms.
void analysisPass (benchmark::State& state)
{
    PassRig rig ((Load) state.range (0));

    if (! rig.problem.empty())
    {
        state.SkipWithError (rig.problem.c_str());
        return;
    }

    for (auto _ : state)
        rig.pass();

    if (const auto problem = rig.check(); ! problem.empty())
        state.SkipWithError (problem.c_str());
}

} // namespace

BENCHMARK (analysisPass)
    ->ArgName ("worst")
    ->Arg (kWorstCase)
    ->Arg (kDefaultBars)
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (9)
    ->ReportAggregatesOnly (true);
