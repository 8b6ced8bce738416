#include "core/MidiHandOver.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

using vd::MidiHandOver;

constexpr int kBlock = 512;
constexpr int kRoom = 16384;

struct Event
{
    int position;
    std::vector<juce::uint8> bytes;

    bool operator== (const Event& other) const { return position == other.position && bytes == other.bytes; }
};

std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;

    for (const auto e : buffer)
        events.push_back ({ e.samplePosition, std::vector<juce::uint8> (e.data, e.data + e.numBytes) });

    return events;
}

/** The events a busy block generates: notes and controllers spread over the block, and
    one past its end, which is not handed out. */
juce::MidiBuffer generatedEvents (int block)
{
    juce::MidiBuffer events;
    events.ensureSize (4096);

    for (int i = 0; i < 40; ++i)
        events.addEvent (juce::MidiMessage::noteOn (1 + i % 4, 40 + (block + i) % 40, (juce::uint8) 100), (i * 37) % kBlock);

    events.addEvent (juce::MidiMessage::controllerEvent (1, 74, block % 128), 0);
    events.addEvent (juce::MidiMessage::noteOff (1, 60), kBlock + 5);
    return events;
}

/** How a host hands its buffer over, block after block. */
struct Host
{
    const char* name;
    std::function<juce::MidiBuffer& (int block)> bufferFor;
    int blocksThatCarryEvents;   // the rest are dropped rather than allocated for
};

TEST (MidiHandOver, HandsOutEveryEventWithoutAllocatingWhateverTheHostsBuffer)
{
    // Buffers as hosts hand them: JUCE's standalone player reserves nothing, its VST3
    // wrapper 2 KB; some hosts take turns with two buffers; a careless one makes a new
    // buffer for every block.
    juce::MidiBuffer unreserved, vst3, first, second;
    vst3.ensureSize (2048);
    std::vector<std::unique_ptr<juce::MidiBuffer>> fresh;

    const Host hosts[] {
        { "one unreserved buffer", [&] (int) -> juce::MidiBuffer& { return unreserved; }, 300 },
        { "one buffer of 2 KB", [&] (int) -> juce::MidiBuffer& { return vst3; }, 300 },
        { "two buffers in turn", [&] (int b) -> juce::MidiBuffer& { return b % 2 == 0 ? first : second; }, 300 },
        { "a new buffer every block", [&] (int) -> juce::MidiBuffer& { return *fresh.emplace_back (std::make_unique<juce::MidiBuffer>()); }, 4 },
    };

    for (const auto& host : hosts)
    {
        SCOPED_TRACE (host.name);
        MidiHandOver handOver;
        handOver.prepare (kRoom);

        for (int b = 0; b < 300; ++b)
        {
            auto& buffer = host.bufferFor (b);
            buffer.clear();

            // The host's own input, as a device or the track gives it.
            if (b % 3 == 0)
            {
                buffer.addEvent (juce::MidiMessage::noteOn (10, 100, (juce::uint8) 90), 7);
                buffer.addEvent (juce::MidiMessage::controllerEvent (10, 1, 64), 300);
            }

            const auto hostEvents = eventsOf (buffer);
            const auto generated = generatedEvents (b);

            {
                vd::test::AllocationCounter counter;
                handOver.handOut (buffer, generated, kBlock);

                if (vd::test::AllocationCounter::isAvailable())
                {
                    ASSERT_EQ (counter.allocations(), 0u) << "block " << b;
                    ASSERT_EQ (counter.deallocations(), 0u) << "block " << b;
                }
            }

            if (b >= host.blocksThatCarryEvents)
                continue;

            // The host's events stay first; the block's generated ones follow in their order.
            auto expected = hostEvents;

            for (const auto& e : eventsOf (generated))
                if (e.position < kBlock)
                    expected.push_back (e);

            std::stable_sort (expected.begin(), expected.end(), [] (const Event& x, const Event& y) { return x.position < y.position; });
            ASSERT_TRUE (eventsOf (buffer) == expected) << "block " << b;
        }
    }
}

TEST (MidiHandOver, EventsBeyondTheRoomAreDroppedInOrderNotAllocatedFor)
{
    MidiHandOver handOver;
    handOver.prepare (1024);   // room for 113 three-byte events

    juce::MidiBuffer many;
    many.ensureSize (8192);

    for (int i = 0; i < 500; ++i)
        many.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 1), i);

    juce::MidiBuffer host;

    for (int b = 0; b < 3; ++b)
    {
        host.clear();
        vd::test::AllocationCounter counter;
        handOver.handOut (host, many, kBlock);

        if (vd::test::AllocationCounter::isAvailable())
        {
            EXPECT_EQ (counter.allocations(), 0u);
        }

        const auto events = eventsOf (host);
        ASSERT_EQ (events.size(), 113u) << "block " << b;
        EXPECT_EQ (events.back().position, 112) << "the first ones, in order";
    }
}

TEST (MidiHandOver, LeavesTheHostsOwnEventsAloneWhenThereIsNoRoomForThem)
{
    juce::MidiBuffer host;

    for (int i = 0; i < 10; ++i)
        host.addEvent (juce::MidiMessage::noteOn (10, 60 + i, (juce::uint8) 90), i);

    const auto hostEvents = eventsOf (host);
    const auto generated = generatedEvents (0);

    MidiHandOver unprepared;
    unprepared.handOut (host, generated, kBlock);
    EXPECT_TRUE (eventsOf (host) == hostEvents) << "before prepare";

    MidiHandOver small;
    small.prepare (64);   // less than the host's own ten events take
    small.handOut (host, generated, kBlock);
    EXPECT_TRUE (eventsOf (host) == hostEvents);
}

TEST (MidiHandOver, AddsEventsWithinAGivenRoom)
{
    juce::MidiBuffer target, source;
    target.ensureSize (100);
    source.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), -3);   // before the block
    source.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 0);
    source.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 10);
    source.addEvent (juce::MidiMessage::noteOn (1, 63, (juce::uint8) 100), kBlock);   // after it

    vd::addEventsWithin (target, 100, source, kBlock);
    const auto events = eventsOf (target);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].position, 0);
    EXPECT_EQ (events[1].position, 10);

    // Nine bytes an event: 90 bytes take the first ten of the twelve events in the block.
    juce::MidiBuffer full;
    full.ensureSize (90);

    for (int i = 0; i < 10; ++i)
        source.addEvent (juce::MidiMessage::controllerEvent (2, 7, i), 20 + i);

    vd::addEventsWithin (full, 90, source, kBlock);
    EXPECT_EQ (full.getNumEvents(), 10);
}

} // namespace
