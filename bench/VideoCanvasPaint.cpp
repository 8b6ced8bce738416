#include "editor/LookAndFeel.h"
#include "editor/VideoCanvas.h"
#include "support/Fixtures.h"
#include "support/ParameterHost.h"
#include "video/VideoDecoder.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

/** The video view's canvas at its usual size over a real 640 × 360 frame, with the most
    a paint can hold: four bars of 64 segments, every segment lit, every bar trailing. */
struct PaintRig
{
    PaintRig()
    {
        canvas.setLookAndFeel (&lookAndFeel);
        canvas.setSize (756, 426);

        const auto file = vd::test::makeFixture ("bench-640x360.mp4",
            "-f lavfi -i testsrc2=size=640x360:rate=30 -t 4 -c:v libx264 -pix_fmt yuv420p");

        juce::String error;

        if (! decoder.open (file, error))
        {
            problem = "the decoder could not open the fixture: " + error.toStdString();
            return;
        }

        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;

        while (decoder.getLatestFrame() == nullptr && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::Thread::sleep (5);

        // Twelve editor ticks of bars drifting sideways, 4 px a tick: every bar has a trail.
        for (int tick = 0; tick < 12; ++tick)
            canvas.update (snapshotAt ((float) tick * 4.0f / 426.0f));

        if (decoder.getLatestFrame() == nullptr)
            problem = "the decoder delivered no frame";
    }

    static vd::ScanSnapshot snapshotAt (float drift)
    {
        vd::ScanSnapshot snapshot;
        snapshot.hasFrame = true;

        for (int b = 0; b < vd::kNumBars; ++b)
        {
            auto& bar = snapshot.bars[(size_t) b];
            const auto angle = (float) b * 0.6f;
            const auto centreX = 0.3f + 0.15f * (float) b;
            const auto centreY = 0.3f + 0.1f * (float) b + drift;

            bar.enabled = true;
            bar.valid = true;
            bar.segmentCount = vd::kMaxSegments;
            bar.x0 = centreX - 0.4f * std::cos (angle);
            bar.y0 = centreY - 0.4f * std::sin (angle);
            bar.x1 = centreX + 0.4f * std::cos (angle);
            bar.y1 = centreY + 0.4f * std::sin (angle);

            for (auto& segment : bar.segments)
            {
                segment.on = true;
                segment.level = 1.0f;
            }
        }

        return snapshot;
    }

    vd::test::ParameterHost parameters;
    vd::VideoDecoder decoder;
    vd::ui::LookAndFeel lookAndFeel;
    vd::ui::VideoCanvas canvas { parameters.state, decoder };
    std::string problem;
};

// One whole paint of the canvas into an image of its size. Target 4 ms on one core: an
// eighth of the editor's 30 Hz frame.
void canvasPaint (benchmark::State& state)
{
    PaintRig rig;

    if (! rig.problem.empty())
    {
        state.SkipWithError (rig.problem.c_str());
        return;
    }

    juce::Image image (juce::Image::ARGB, rig.canvas.getWidth(), rig.canvas.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        rig.canvas.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    }

    rig.canvas.setLookAndFeel (nullptr);
}

// What an update costs when the frame must be shown anew (a new frame, or a new size):
// the frame is scaled and shaded once then, so that paints only copy it.
void canvasUpdateShowingANewFrame (benchmark::State& state)
{
    PaintRig rig;

    if (! rig.problem.empty())
    {
        state.SkipWithError (rig.problem.c_str());
        return;
    }

    const auto snapshot = PaintRig::snapshotAt (0.0f);
    auto width = rig.canvas.getWidth();

    for (auto _ : state)
    {
        width = width == 756 ? 755 : 756;
        rig.canvas.setSize (width, 426);
        rig.canvas.update (snapshot);
    }

    rig.canvas.setLookAndFeel (nullptr);
}

} // namespace

BENCHMARK (canvasPaint)
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (9)
    ->ReportAggregatesOnly (true);

BENCHMARK (canvasUpdateShowingANewFrame)
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (9)
    ->ReportAggregatesOnly (true);
