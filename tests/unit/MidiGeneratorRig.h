#pragma once

#include "sound/MidiGenerator.h"
#include "support/MidiEvents.h"
#include "support/ParameterHost.h"

#include <initializer_list>

namespace vd::test
{

/** A generator driven block by block the way the processor drives it: the real
    parameter tree, a hand-built snapshot and a reserved output buffer. Positions
    of the returned events count from the first block. */
struct MidiGeneratorRig
{
    explicit MidiGeneratorRig (double sampleRate = 48000.0, bool controllersOn = false)
    {
        generator.prepare (sampleRate);
        out.ensureSize (8192);
        snapshot.hasFrame = true;
        snapshot.playing = true;
        context.snapshot = &snapshot;

        // The default layout sends two controllers; most tests look at notes alone.
        if (! controllersOn)
            for (int slot = 0; slot < kNumCcSlots; ++slot)
                host.set (pid::ccId (slot, "on"), 0.0f);
    }

    void set (const juce::String& id, float value)   { host.set (id, value); }
    void setBar (int bar, const char* suffix, float value)  { host.set (pid::barId (bar, suffix), value); }

    BarData& bar (int index)    { return snapshot.bars[(size_t) index]; }

    /** Makes a bar valid with `segments` segments, all off. */
    BarData& cut (int index, int segments)
    {
        auto& b = bar (index);
        b.enabled = b.valid = true;
        b.segmentCount = segments;

        for (auto& segment : b.segments)
            segment.on = false;

        return b;
    }

    /** Turns on exactly the listed segments of a bar. */
    void gates (int index, std::initializer_list<int> onSegments)
    {
        auto& b = bar (index);

        for (auto& segment : b.segments)
            segment.on = false;

        for (auto j : onSegments)
            b.segments[(size_t) j].on = true;
    }

    /** One block: note generation, then the controllers, as the processor runs them. */
    std::vector<MidiEvent> block (int numSamples = 512, bool newSnapshot = true)
    {
        out.clear();
        context.newSnapshot = newSnapshot;
        context.numSamples = numSamples;
        generator.process (context, host.refs, out);
        generator.sendControllers (context, host.refs, out);
        auto events = eventsOf (out, now);
        now += numSamples;
        return events;
    }

    /** Several blocks joined into one event list. */
    std::vector<MidiEvent> blocks (int count, int numSamples = 512)
    {
        std::vector<MidiEvent> all;

        for (int i = 0; i < count; ++i)
        {
            const auto events = block (numSamples);
            all.insert (all.end(), events.begin(), events.end());
        }

        return all;
    }

    ParameterHost host;
    MidiGenerator generator;
    ScanSnapshot snapshot;
    MidiGenerator::Context context;
    juce::MidiBuffer out;
    int64_t now = 0;
};

} // namespace vd::test
