#include "sound/GranularEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr double kBlockSeconds = kBlockSize / kSampleRate;     // the real-time budget, 10.67 ms

enum Scenario { kPoolFullSample, kPoolFullLive, kDefaultOneNote };

vd::SampleData makeStereoSample()
{
    // Ten seconds at 44.1 kHz, so grains also convert the rate as they read.
    vd::SampleData sample;
    sample.sampleRate = 44100.0;
    sample.buffer.setSize (2, 441000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < sample.buffer.getNumSamples(); ++i)
            sample.buffer.setSample (ch, i, 0.5f * (float) std::sin ((ch == 0 ? 0.031 : 0.047) * i));

    return sample;
}

// One block as the processor runs it: live input recorded, the buffer cleared, the grains
// rendered and the picture published. Reports the share of the block's real-time budget
// ("budget_%") and the time per grain-sample ("ns_per_grain_sample", one grain playing
// one output sample).
void renderBlock (benchmark::State& state)
{
    const auto scenario = (Scenario) state.range (0);

    vd::GranularEngine engine;
    engine.prepare (kSampleRate, kBlockSize);
    engine.setRandomSeed (1);

    const auto sample = makeStereoSample();
    engine.sample = &sample;

    vd::GranularEngine::Params params;
    juce::MidiBuffer start, none;

    if (scenario == kDefaultOneNote)
    {
        start.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    }
    else
    {
        // Sixteen notes and the drone, 400 grains a second each, two seconds long: the
        // clouds ask for 13600 grains at a time, so every free slot is taken at once.
        params.source = scenario == kPoolFullLive ? 1 : 0;
        params.density = 400.0f;
        params.sizeMs = 2000.0f;
        params.spray = 1.0f;
        params.panSpread = 1.0f;
        params.pitchRand = 3.0f;
        params.reverse = 0.3f;
        params.pitch = 2.0f;

        for (int n = 0; n < vd::GranularEngine::kNumNoteClouds; ++n)
            start.addEvent (juce::MidiMessage::noteOn (1, 48 + n, (juce::uint8) 100), 0);
    }

    juce::AudioBuffer<float> input (2, kBlockSize), block (2, kBlockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlockSize; ++i)
            input.setSample (ch, i, 0.25f * (float) std::sin (0.02 * i + ch));

    const juce::ScopedNoDenormals noDenormals;
    vd::GranularEngine::GrainView view;

    const auto runBlock = [&] (const juce::MidiBuffer& midi)
    {
        engine.writeLiveInput (input, 2, kBlockSize);
        block.clear();
        engine.render (block, midi, params);
        engine.publishGrainView (view);
    };

    // Three seconds first: the ring holds enough input for two-second grains, and the
    // pool is full (or the one note in its steady state).
    runBlock (start);

    for (int b = 0; b < (int) (3.0 / kBlockSeconds); ++b)
        runBlock (none);

    auto grainSamples = 0.0;
    const auto started = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        runBlock (none);
        grainSamples += (double) engine.activeGrains * kBlockSize;
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    state.counters["grains"] = engine.activeGrains;
    state.counters["budget_%"] = 100.0 * seconds / ((double) state.iterations() * kBlockSeconds);
    state.counters["ns_per_grain_sample"] = grainSamples > 0.0 ? seconds * 1.0e9 / grainSamples : 0.0;
}

}

BENCHMARK (renderBlock)
    ->ArgName ("scenario")
    ->Arg (kPoolFullSample)     // 384 grains from a stereo sample: the figure that counts
    ->Arg (kPoolFullLive)       // 384 grains from the live ring
    ->Arg (kDefaultOneNote)     // default settings, one note held
    ->Unit (benchmark::kMillisecond);
