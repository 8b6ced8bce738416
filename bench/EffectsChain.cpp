#include "sound/EffectsChain.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;     // 10.67 ms at 48 kHz

enum Stage { kFilter = 1, kDelay = 2, kReverb = 4 };

// One 512-sample stereo block at 48 kHz, as the processor hands it over: fresh grain
// output each block (the copy costs well under a microsecond), denormals flushed.
void processBlock (benchmark::State& state)
{
    const auto stages = (int) state.range (0);

    vd::EffectsChain fx;
    fx.prepare (kSampleRate, kBlockSize);

    vd::EffectsChain::Params params;
    params.filterOn = (stages & kFilter) != 0;
    params.delayOn = (stages & kDelay) != 0;
    params.reverbOn = (stages & kReverb) != 0;
    params.shimmer = 1.0f;

    juce::AudioBuffer<float> input (2, kBlockSize), block (2, kBlockSize);
    juce::Random random (1);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlockSize; ++i)
            input.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, 0, kBlockSize);

        fx.process (block, params);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * kBlockSize);
}

}

BENCHMARK (processBlock)
    ->ArgName ("stages")
    ->Arg (kFilter | kDelay | kReverb)  // every stage, shimmer 1: the figure that counts
    ->Arg (kFilter)
    ->Arg (kDelay)
    ->Arg (kReverb)
    ->Unit (benchmark::kMicrosecond);
