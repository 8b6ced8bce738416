// The instrument's whole audio callback: one 512-sample block at 48 kHz, with the
// analyser and decoder threads running on a loaded video. The real-time budget of a
// block is 512 / 48000 s = 10.67 ms; "budget" reports the share of it one block takes.

#include "core/PluginProcessor.h"
#include "support/Fixtures.h"
#include "support/SetParameter.h"
#include "support/Signals.h"
#include "support/TestPlayHead.h"
#include "support/VideoFixtures.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void set (VandrelProcessor& processor, const juce::String& id, float value)
{
    vd::test::setParameter (processor.apvts, id, value);
}

/** Every feature at its heaviest: four bars of 64 segments, every controller slot,
    grid notes, a full grain pool from a stereo sample, all effects with shimmer. */
void turnEverythingOn (VandrelProcessor& processor)
{
    for (int bar = 0; bar < vd::kNumBars; ++bar)
    {
        set (processor, vd::pid::barId (bar, "on"), 1.0f);
        set (processor, vd::pid::barId (bar, "segments"), 64.0f);
    }

    for (int slot = 0; slot < vd::kNumCcSlots; ++slot)
        set (processor, vd::pid::ccId (slot, "on"), 1.0f);

    set (processor, "scan_width", 15.0f);
    set (processor, "midi_trigger", 1.0f);
    set (processor, "midi_maxpoly", 32.0f);
    set (processor, "gr_density", 200.0f);
    set (processor, "gr_size", 1000.0f);
    set (processor, "mod_size", 0.0f);
    set (processor, "mod_density", 0.0f);
    set (processor, "gr_pitch_rand", 12.0f);
    set (processor, "rev_shimmer", 1.0f);
}

void processBlocks (benchmark::State& state, bool everything)
{
    VandrelProcessor processor;
    vd::test::TestPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);

    juce::String error;
    const auto sample = vd::test::makeFixture ("bench-sine-stereo.wav",
        "-f lavfi -i sine=frequency=220:sample_rate=48000:duration=4 -ac 2 -c:a pcm_s16le");

    if (! processor.loadSample (sample, error) || ! processor.loadVideo (vd::test::smallVideo(), error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    if (everything)
        turnEverythingOn (processor);

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    const auto tone = vd::test::sine (330.0, kRate, kBlock, 0.3f);
    juce::int64 block = 0;

    // Host notes fill all sixteen note clouds; warm up until the grain pool is full.
    const auto runBlock = [&]
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, tone.data(), kBlock);

        midi.clear();

        if (everything && block % 4 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (int) (block / 4) % 48, 0.9f), 0);

        playHead.setPlaying ((double) block * kBlock / kRate, 120.0, kRate);
        processor.processBlock (buffer, midi);
        ++block;
    };

    for (int i = 0; i < 300; ++i)
        runBlock();

    for (auto _ : state)
        runBlock();

    state.counters["grains"] = processor.activeGrainCount.load();
    // Wall time per second of audio: the share of the real-time budget one block takes.
    state.counters["budget"] = benchmark::Counter ((double) state.iterations() * kBlock / kRate,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProcessBlockEverythingOn (benchmark::State& state)   { processBlocks (state, true); }
void BM_ProcessBlockDefaults (benchmark::State& state)       { processBlocks (state, false); }

BENCHMARK (BM_ProcessBlockEverythingOn)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_ProcessBlockDefaults)->Unit (benchmark::kMillisecond)->UseRealTime();

} // namespace
