#include "core/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/MidiEvents.h"
#include "support/SetParameter.h"
#include "support/TestPlayHead.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace
{

using namespace vd::test;
using Events = std::vector<MidiEvent>;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kHostChannel = 10;

// Bar 1 alone plays by default: channel 1, octave 0, on C minor pentatonic from 48 to 84.
const std::set<int> kDefaultScale { 48, 51, 53, 55, 58, 60, 63, 65, 67, 70, 72, 75, 77, 79, 82, 84 };

int count (const Events& events, MidiEvent::Kind kind, int channel)
{
    return (int) std::count_if (events.begin(), events.end(), [&] (const MidiEvent& e)
    {
        return e.kind == kind && e.channel == channel;
    });
}

/** The processor played like a host plays it: a running transport from time 0 at
    120 bpm, blocks of 512 samples at 48 kHz paced in real time (the analyser scans on
    the wall clock), and a MIDI buffer that nobody reserved, as JUCE's standalone player
    hands it over. The audio thread's take of
    the analyser's snapshots runs here against the real threads, so ThreadSanitizer
    runs the suite too. */
class ProcessorMidiThreads : public ::testing::Test
{
protected:
    ProcessorMidiThreads()
    {
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);

        for (int ch = 0; ch < pattern.getNumChannels(); ++ch)
            for (int i = 0; i < kBlock; ++i)
                pattern.setSample (ch, i, std::sin (0.01f * (float) (i + 100 * ch)));
    }

    ~ProcessorMidiThreads() override
    {
        processor.releaseResources();
    }

    void openVideo (const juce::File& file)
    {
        juce::String error;
        ASSERT_TRUE (processor.loadVideo (file, error)) << error;
    }

    void setParameter (const juce::String& id, float value)                { vd::test::setParameter (processor.apvts, id, value); }

    /** One block; its events come back with positions counted from time 0. */
    Events block()
    {
        playHead.setPlaying ((double) now / kRate, 120.0, kRate);
        host.clear();

        if (hostInput)
        {
            host.addEvent (juce::MidiMessage::noteOn (kHostChannel, 100, (juce::uint8) 90), 7);
            host.addEvent (juce::MidiMessage::controllerEvent (kHostChannel, 1, 64), 300);
        }

        audio.makeCopyOf (pattern);
        processor.processBlock (audio, host);

        if (VandrelProcessor::isMidiEffectBuild)
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                if (std::memcmp (audio.getReadPointer (ch), pattern.getReadPointer (ch), sizeof (float) * kBlock) != 0)
                    ++touchedBlocks;

        auto events = eventsOf (host, now);

        for (const auto& e : events)
        {
            EXPECT_GE (e.position, now) << e;
            EXPECT_LT (e.position, now + kBlock) << e;
        }

        now += kBlock;
        return events;
    }

    /** Blocks in real time until `done` holds for all events since the call, or the time
        runs out (generous: the machine may be loaded). */
    bool playUntil (const std::function<bool (const Events&)>& done, int timeoutMs = 20000)
    {
        received.clear();

        return vd::test::runInRealTime (kBlock * 1000.0 / kRate, [&] (int64_t)
        {
            const auto events = block();
            received.insert (received.end(), events.begin(), events.end());
            return done (received);
        }, timeoutMs);
    }

    /** Real-time blocks for a fixed stretch of host time. */
    Events playFor (double seconds)
    {
        const auto blocks = (int64_t) (seconds * kRate / kBlock);
        int64_t played = 0;
        playUntil ([&] (const Events&) { return ++played >= blocks; }, 60000);
        return received;
    }

    TestPlayHead playHead;
    VandrelProcessor processor;
    juce::AudioBuffer<float> audio { 2, kBlock }, pattern { 2, kBlock };
    juce::MidiBuffer host;
    bool hostInput = false;
    int64_t now = 0;
    int touchedBlocks = 0;
    Events received;
};

/** Ends whatever still sounds by switching "MIDI Out" off, and checks that every
    note-on found exactly one note-off on its channel and note. */
void expectNotesPairUp (const Events& events)
{
    std::set<std::pair<int, int>> sounding;

    for (const auto& e : events)
    {
        const auto key = std::pair { e.channel, e.number };

        if (e.kind == MidiEvent::NoteOn)
        {
            EXPECT_TRUE (sounding.insert (key).second) << "struck while sounding: " << e;
        }
        else if (e.kind == MidiEvent::NoteOff)
        {
            EXPECT_EQ (sounding.erase (key), 1u) << "ended while silent: " << e;
        }
    }

    EXPECT_TRUE (sounding.empty()) << sounding.size() << " notes left sounding";
}

//==============================================================================
TEST_F (ProcessorMidiThreads, VideoPlaysNotesFromTheScaleAndControllersOnChannelOne)
{
    openVideo (smallVideo());

    ASSERT_TRUE (playUntil ([] (const Events& events)
    {
        return count (events, MidiEvent::NoteOn, 1) >= 4 && count (events, MidiEvent::Controller, 1) >= 2;
    })) << "notes and controllers did not arrive";

    auto events = received;

    for (const auto& e : events)
    {
        EXPECT_EQ (e.channel, 1) << e;

        if (e.kind == MidiEvent::NoteOn || e.kind == MidiEvent::NoteOff)
        {
            EXPECT_TRUE (kDefaultScale.count (e.number) == 1) << "not in the scale: " << e;
        }
        else if (e.kind == MidiEvent::Controller)
        {
            EXPECT_TRUE (e.number == 74 || e.number == 11) << e;   // the two default slots
        }
        else
        {
            ADD_FAILURE() << "unexpected message " << e;
        }
    }

    setParameter ("midi_on", 0.0f);
    const auto last = block();
    events.insert (events.end(), last.begin(), last.end());
    expectNotesPairUp (events);

    EXPECT_EQ (touchedBlocks, 0) << "the MIDI effect changed the audio passing through";
}

TEST_F (ProcessorMidiThreads, GridNotesFallOnTheHostsSixteenths)
{
    setParameter ("midi_trigger", 1.0f);
    openVideo (smallVideo());

    ASSERT_TRUE (playUntil ([] (const Events& events) { return count (events, MidiEvent::NoteOn, 1) >= 4; }));

    // At 120 bpm and 48 kHz a sixteenth is 6000 samples, counted from the host's time 0.
    // With "Gate" at 50 % a note lasts 3000 samples (less only when the video stops).
    std::map<int, int64_t> started;

    for (const auto& e : received)
    {
        if (e.kind == MidiEvent::NoteOn)
        {
            EXPECT_EQ (e.position % 6000, 0) << e;
            started[e.number] = e.position;
        }
        else if (e.kind == MidiEvent::NoteOff)
        {
            ASSERT_EQ (started.count (e.number), 1u) << e;
            EXPECT_LE (e.position - started[e.number], 3000) << e;
        }
    }
}

TEST_F (ProcessorMidiThreads, ThruOffDropsTheHostsInputButNotTheGeneratedEvents)
{
    openVideo (smallVideo());
    hostInput = true;
    setParameter ("midi_thru", 0.0f);

    ASSERT_TRUE (playUntil ([] (const Events& events) { return count (events, MidiEvent::NoteOn, 1) >= 2; }));
    EXPECT_EQ (count (received, MidiEvent::NoteOn, kHostChannel), 0);
    EXPECT_EQ (count (received, MidiEvent::Controller, kHostChannel), 0);

    // With thru on, the host's events pass at their own positions.
    setParameter ("midi_thru", 1.0f);
    const auto start = now;
    const auto events = block();
    EXPECT_NE (std::find (events.begin(), events.end(), on (start + 7, kHostChannel, 100, 90)), events.end());
    EXPECT_NE (std::find (events.begin(), events.end(), cc (start + 300, kHostChannel, 1, 64)), events.end());
}

TEST_F (ProcessorMidiThreads, WithoutAVideoNothingIsGenerated)
{
    const auto events = playFor (1.0);

    EXPECT_TRUE (events.empty()) << events.size() << " events arrived";
    EXPECT_EQ (touchedBlocks, 0);
}

TEST_F (ProcessorMidiThreads, BlocksWithAVideoDoNotAllocate)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    openVideo (smallVideo());
    ASSERT_TRUE (playUntil ([] (const Events& events) { return count (events, MidiEvent::NoteOn, 1) >= 1; }));

    // Count only the callbacks: the test's own bookkeeping allocates between them.
    size_t allocations = 0;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (int index = 0; index < 100; ++index)
    {
        const auto wait = start + index * kBlock * 1000.0 / kRate - juce::Time::getMillisecondCounterHiRes();

        if (wait >= 1.0)
            juce::Thread::sleep ((int) wait);

        playHead.setPlaying ((double) now / kRate, 120.0, kRate);
        host.clear();
        AllocationCounter counter;
        processor.processBlock (audio, host);
        allocations += counter.allocations();
        now += kBlock;
    }

    EXPECT_EQ (allocations, 0u);
}

TEST_F (ProcessorMidiThreads, AnUnreservedHostBufferNeverGrowsFromTheFirstBlock)
{
    // As JUCE's standalone player does it: one buffer it never reserves, cleared each
    // block, now and then holding a note from a MIDI device.
    juce::MidiBuffer player;
    openVideo (smallVideo());

    size_t allocations = 0, frees = 0;
    int generatedNotes = 0, deviceNotes = 0;

    ASSERT_TRUE (vd::test::runInRealTime (kBlock * 1000.0 / kRate, [&] (int64_t index)
    {
        playHead.setPlaying ((double) now / kRate, 120.0, kRate);
        player.clear();

        if (index % 40 == 0)
            player.addEvent (juce::MidiMessage::noteOn (kHostChannel, 100, (juce::uint8) 90), 7);

        {
            AllocationCounter counter;
            processor.processBlock (audio, player);
            allocations += counter.allocations();
            frees += counter.deallocations();
        }

        for (const auto& e : eventsOf (player, now))
        {
            generatedNotes += e.kind == MidiEvent::NoteOn && e.channel == 1 ? 1 : 0;
            deviceNotes += e.kind == MidiEvent::NoteOn && e.channel == kHostChannel ? 1 : 0;
        }

        now += kBlock;
        return index + 1 >= 300;
    }, 60000));

    // Sanitizer builds cannot count allocations; they still watch the trades of storage.
    if (AllocationCounter::isAvailable())
    {
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (frees, 0u);
    }

    EXPECT_GE (generatedNotes, 1) << "the video's notes reached the player's buffer";
    EXPECT_EQ (deviceNotes, 8) << "and so did the device's, by the thru rule";
}

} // namespace
