/*
 * Times one 512-sample block of MIDI generation under a dense, constantly changing scan picture. A
 * load object sets the parameters and context once; each block then rewrites the segments in
 * place, empties the output and runs the generator's two steps into the same buffer. The
 * benchmarks differ in trigger mode, and one also flips the output switch between blocks.
 */
#include "sound/MidiGenerator.h"
#include "support/ParameterHost.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace vd;

/** The heaviest load the generator meets: four bars of 64 segments whose gates
    change every block, 32 voices, on every controller slot. */
struct Load
{
    explicit Load (int triggerMode)
    {
        host.set ("midi_trigger", (float) triggerMode);
        host.set ("midi_maxpoly", 32.0f);
        host.set ("midi_grid", 5.0f);

        for (int slot = 0; slot < kNumCcSlots; ++slot)
            host.set (pid::ccId (slot, "on"), 1.0f);

        for (auto& bar : snapshot.bars)
        {
            bar.valid = bar.enabled = true;
            bar.segmentCount = kMaxSegments;
        }

        snapshot.hasFrame = snapshot.playing = true;
        // The context points at this object's own snapshot, so what block() writes there is seen
        // by the next process() without another assignment; a copied Load would still point at the
        // original's.
        context.snapshot = &snapshot;
        context.newSnapshot = true;
        context.numSamples = 512;
        context.bpm = 300.0;
        generator.prepare (48000.0);
        // Reserved up front, and clear() keeps the storage, so growing the buffer stays out of the
        // timings.
        out.ensureSize (8192);
    }

    void block (int64_t index)
    {
        for (auto& bar : snapshot.bars)
        {
            for (int j = 0; j < kMaxSegments; ++j)
            {
                auto& segment = bar.segments[(size_t) j];
                // Each segment is on for one block in three: segment 0 at blocks 0, 3 and 6,
                // segment 1 at 2, 5 and 8. So every block switches some on and others off.
                segment.on = ((index + j) % 3) == 0;
                // Steps by 7 of 64 levels per block and wraps, staying within 0 to 1: block 1,
                // segment 60 gives 67 % 64 = 3, so 3/63.
                segment.brightness = (float) ((index * 7 + j) % 64) / 63.0f;
            }

            bar.features[kHue] = (float) (index % 128) / 127.0f;
        }

        out.clear();
        generator.process (context, host.refs, out);
        generator.sendControllers (context, host.refs, out);
    }

    test::ParameterHost host;
    MidiGenerator generator;
    ScanSnapshot snapshot;
    MidiGenerator::Context context;
    juce::MidiBuffer out;
};

void runBlocks (benchmark::State& state, int triggerMode)
{
    Load load (triggerMode);
    int64_t index = 0;
    int64_t events = 0;

    for (auto _ : state)
    {
        load.block (index++);
        // block() clears the buffer first, so this adds one block's events only.
        events += load.out.getNumEvents();
        benchmark::DoNotOptimize (load.out.data.getRawDataPointer());
    }

    state.counters["events/block"] = benchmark::Counter ((double) events / (double) std::max<int64_t> (1, index));
}

void thresholdBlock (benchmark::State& state)  { runBlocks (state, 0); }
void gridBlock (benchmark::State& state)       { runBlocks (state, 1); }

// Switching "MIDI Out" every block: the 16 x 128 walk that ends all notes.
void allNotesOffBlock (benchmark::State& state)
{
    Load load (0);
    int64_t index = 0;

    for (auto _ : state)
    {
        // Even blocks play and odd ones switch off, so each switch-off follows a block that could
        // start notes.
        load.host.set ("midi_on", (index % 2) == 0 ? 1.0f : 0.0f);
        load.block (index++);
        benchmark::DoNotOptimize (load.out.data.getRawDataPointer());
    }
}

BENCHMARK (thresholdBlock);
BENCHMARK (gridBlock);
BENCHMARK (allNotesOffBlock);

} // namespace
