// One tick of the editor's 30 Hz timer with a video playing (the analyser's snapshot
// copied, the shown view updated, the header refreshed) and the paint of the 1200 × 800
// window that follows it. The aim is 8 ms per tick on one core: a quarter of the 30 Hz
// frame.
//
// "...Tick" shows the editor in a window on the display and times the tick with the
// window's own paint of what the tick marked for repainting, as it happens 30 times a
// second. "...TickPaintingAll" paints the whole editor after the tick instead, as when
// the window is first shown or resized.
//
// Between ticks the benchmark waits a frame's time, untimed, so that every tick finds a
// new frame from the decoder as it does in the window; meanwhile the audio blocks of that
// time run too, so the granular view shows sounding grains.

#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "support/Fixtures.h"
#include "support/SetParameter.h"
#include "support/VandrelEditorTestAccess.h"
#include "support/Waiting.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int frameMs = 1000 / 30;

/** The editor, counting its paints: a tick timed in the window must bring its paint
    with it, not leave it to the untimed wait. (Its own paint runs for every repaint of a
    view, as none of them covers its area without gaps.) */
struct CountedEditor : public VandrelEditor
{
    using VandrelEditor::VandrelEditor;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        VandrelEditor::paint (g);
    }

    int paints = 0;
};

/** The instrument at work: a playing video scanned by four bars of 64 segments, a sample
    under a held note, and the editor on it. */
struct Scene
{
    Scene()
    {
        const auto video = vd::test::makeFixture ("bench-640x360.mp4",
            "-f lavfi -i testsrc2=size=640x360:rate=30 -t 4 -c:v libx264 -pix_fmt yuv420p");
        const auto sample = vd::test::makeFixture ("granular-texture-20s.wav",
            "-f lavfi -i aevalsrc=0.8*sin(2*PI*196*t)*(0.55+0.45*sin(2*PI*t/7))*exp(-1.5*mod(t\\,1.7)):s=8000:d=20 -c:a pcm_s16le");

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        for (int bar = 0; bar < vd::kNumBars; ++bar)
        {
            vd::test::setParameter (processor.apvts, vd::pid::barId (bar, "on"), 1.0f);
            vd::test::setParameter (processor.apvts, vd::pid::barId (bar, "segments"), 64.0f);
        }

        juce::String error;

        if (! processor.loadVideo (video, error) || ! processor.loadSample (sample, error))
        {
            problem = error.toStdString();
            return;
        }

        editor = std::make_unique<CountedEditor> (processor);
        VandrelEditorTestAccess::stopTicking (*editor);   // the benchmark ticks it

        if (! vd::test::waitUntil ([this] { return processor.decoder.getLatestFrame() != nullptr; }))
            problem = "the decoder delivered no frame";

        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
    }

    ~Scene()
    {
        editor.reset();
        processor.releaseResources();
    }

    /** A frame's worth of audio blocks, the first of them starting the held note. */
    void playAFrame()
    {
        for (int done = 0; done < (int) sampleRate / 30; done += blockSize)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();
        }
    }

    VandrelProcessor processor;
    std::unique_ptr<CountedEditor> editor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    std::string problem;
};

/** Ticks as the timer does, then paints: in a window on the display only what the tick
    marked for repainting, as the window's own paint would; otherwise the whole editor into
    an image, as when the window is shown or resized. */
void tickAndPaint (benchmark::State& state, int view, bool inWindow)
{
    Scene scene;

    if (! scene.problem.empty())
    {
        state.SkipWithError (scene.problem.c_str());
        return;
    }

    auto& editor = *scene.editor;
    editor.setView (view);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    if (inWindow)
    {
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (0);
        editor.setVisible (true);
        vd::test::pumpMessagesFor (500);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        scene.playAFrame();
        vd::test::pumpMessagesFor (frameMs);    // the display hears of the last paint meanwhile
        state.ResumeTiming();

        const auto paintsBefore = editor.paints;
        VandrelEditorTestAccess::tick (editor);

        if (inWindow)
        {
            // The window paints what the tick marked, unless the display has not yet taken
            // in its last picture: then it waits for that, here, within the timed part.
            const auto painted = vd::test::waitUntil ([&]
            {
                editor.getPeer()->performAnyPendingRepaintsNow();
                return editor.paints > paintsBefore;
            }, 2000);

            if (! painted)
            {
                state.SkipWithError ("the window did not paint after the tick");
                break;
            }
        }
        else
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (600, 400));
        }
    }

    if (inWindow)
        editor.removeFromDesktop();
}

void videoViewTick (benchmark::State& state)                { tickAndPaint (state, 0, true); }
void granularViewTick (benchmark::State& state)             { tickAndPaint (state, 1, true); }
void videoViewTickPaintingAll (benchmark::State& state)     { tickAndPaint (state, 0, false); }
void granularViewTickPaintingAll (benchmark::State& state)  { tickAndPaint (state, 1, false); }

} // namespace

BENCHMARK (videoViewTick)->Unit (benchmark::kMillisecond)->Repetitions (3)->ReportAggregatesOnly (true);
BENCHMARK (granularViewTick)->Unit (benchmark::kMillisecond)->Repetitions (3)->ReportAggregatesOnly (true);
BENCHMARK (videoViewTickPaintingAll)->Unit (benchmark::kMillisecond)->Repetitions (3)->ReportAggregatesOnly (true);
BENCHMARK (granularViewTickPaintingAll)->Unit (benchmark::kMillisecond)->Repetitions (3)->ReportAggregatesOnly (true);
