// One paint of the granular view at 1172 × 426, as the editor repaints it 30 times a
// second: a three-minute sample, a full picture of 96 grains (every one loud enough to
// glow), a video frame in the picture box and four scan bars over it. The view must stay
// well inside a frame's share of the message thread: the aim is 4 ms per paint.

#include "core/PluginProcessor.h"
#include "editor/GranularHero.h"
#include "editor/LookAndFeel.h"
#include "support/Fixtures.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <benchmark/benchmark.h>

#include <limits>

namespace
{

constexpr int width = 1172;
constexpr int height = 426;

/** The test suite's three-minute textured tone (mono, 8 kHz). */
juce::File threeMinuteSample()
{
    return vd::test::makeFixture ("granular-texture-180s.wav",
                                  "-f lavfi -i aevalsrc=0.8*sin(2*PI*196*t)*(0.55+0.45*sin(2*PI*t/7))*exp(-1.5*mod(t\\,1.7)):s=8000:d=180 -c:a pcm_s16le");
}

/** What the audio thread would publish with a dense cloud sounding. */
void publishFullGrainPicture (VandrelProcessor& processor)
{
    auto& view = processor.grainView.back();
    juce::Random random (42);
    view.count = vd::GranularEngine::kGrainViewSize;

    for (size_t i = 0; i < (size_t) view.count; ++i)
    {
        view.position[i] = 0.3f + 0.25f * random.nextFloat();
        view.amplitude[i] = 0.25f + 0.75f * random.nextFloat();
        view.hue[i] = random.nextFloat();
    }

    processor.grainView.publish();
}

/** Four enabled bars of 64 segments, every other segment lit. */
vd::ScanSnapshot fourBars()
{
    vd::ScanSnapshot snapshot;
    snapshot.hasFrame = true;

    for (size_t b = 0; b < snapshot.bars.size(); ++b)
    {
        auto& bar = snapshot.bars[b];
        bar.enabled = bar.valid = true;
        bar.segmentCount = vd::kMaxSegments;
        bar.x0 = 0.1f, bar.y0 = 0.2f + 0.2f * (float) b, bar.x1 = 0.9f, bar.y1 = 0.8f - 0.15f * (float) b;

        for (size_t s = 0; s < bar.segments.size(); s += 2)
            bar.segments[s].on = true;
    }

    return snapshot;
}

void paintGranularView (benchmark::State& state)
{
    VandrelProcessor processor;
    juce::String error;

    if (! processor.loadSample (threeMinuteSample(), error) || ! processor.loadVideo (vd::test::fullHdVideo(), error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    // Once a frame is there, the analyser (and with it the decoder) rests, so that only
    // the paint is timed on the benchmark's core.
    vd::test::waitUntil ([&] { return processor.decoder.getLatestFrame() != nullptr; });
    processor.analyzer.stop();
    processor.displayPosition.store (0.42f);
    processor.displaySpray.store (0.25f);
    processor.displaySizeMs.store (900.0f);
    processor.activeGrainCount.store (140);
    processor.displayStampMs.store (std::numeric_limits<double>::infinity());   // as if the device ran on
    publishFullGrainPicture (processor);

    vd::ui::LookAndFeel lookAndFeel;
    vd::ui::GranularHero hero (processor);
    hero.setLookAndFeel (&lookAndFeel);
    hero.setSize (width, height);
    hero.update (fourBars());

    juce::Image image (juce::Image::ARGB, width, height, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        hero.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (width / 2, height / 2));
    }

    hero.setLookAndFeel (nullptr);
}

} // namespace

BENCHMARK (paintGranularView)->Unit (benchmark::kMillisecond);
