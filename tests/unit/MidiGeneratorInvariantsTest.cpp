/*
 * Plays thousands of randomly varied blocks through the MIDI generator and checks each one against
 * a model of a listener and a small prediction of when sounding notes must end. A step changes
 * parameters, transport and snapshot first and then plays the block, since the checks read those
 * same settings before the generator runs. The listener's count of sounding notes carries over
 * from block to block and is compared with the generator's own voice count. A second test replays
 * dense blocks while counting memory allocations, which must stay at zero.
 */
#include "support/AllocationCounter.h"
#include "unit/MidiGeneratorRig.h"

#include <gtest/gtest.h>

namespace
{

using namespace vd;
using namespace vd::test;

/** What a receiver of the output hears: which notes sound. Fails the test on a
    note-on for a sounding note or a note-off for a silent one, so every note-on
    must be matched by exactly one note-off. */
struct Receiver
{
    // Controllers pass through unjudged. The range checks are fatal ones and come before the
    // lookup, because channel and number index the array directly: channel 16 with note 127 is the
    // last cell, [15][127]. A fatal failure leaves this method at once and makes RandomRun::run
    // stop its loop.
    void apply (const MidiEvent& e)
    {
        if (e.kind != MidiEvent::NoteOn && e.kind != MidiEvent::NoteOff)
            return;

        ASSERT_GE (e.channel, 1);
        ASSERT_LE (e.channel, 16);
        ASSERT_GE (e.number, 0);
        ASSERT_LE (e.number, 127);
        auto& sounds = sounding[(size_t) e.channel - 1][(size_t) e.number];

        if (e.kind == MidiEvent::NoteOn)
        {
            EXPECT_FALSE (sounds) << "struck while sounding: " << e;
            sounds = true;
            ++count;
            ++ons;
        }
        else
        {
            EXPECT_TRUE (sounds) << "ended while silent: " << e;
            sounds = false;
            --count;
            ++offs;
        }
    }

    std::array<std::array<bool, 128>, 16> sounding {};
    int count = 0;
    int64_t ons = 0, offs = 0;
};

/** Drives a generator with random parameters, snapshots, host transport, block sizes
    and prepares, the way a host and the analyser might, and checks what comes out. */
class RandomRun
{
public:
    explicit RandomRun (int64_t seed) : random (seed)
    {
        for (int b = 0; b < kNumBars; ++b)
            rig.cut (b, pick (4, kMaxSegments));
    }

    void run (int numBlocks)
    {
        for (int i = 0; i < numBlocks && ! ::testing::Test::HasFatalFailure(); ++i)
            step();

        // Switching the output off must end everything that still sounds.
        rig.set ("midi_on", 0.0f);
        playBlock (512);
        EXPECT_EQ (receiver.count, 0);
        EXPECT_EQ (receiver.ons, receiver.offs);
    }

    Receiver receiver;
    int64_t blocksWithNotes = 0, blocksWithControllers = 0;

private:
    bool chance (double p)         { return random.nextDouble() < p; }
    float pick (float lo, float hi) { return lo + random.nextFloat() * (hi - lo); }
    int pick (int lo, int hi)       { return lo + random.nextInt (hi - lo + 1); }

    void step()
    {
        if (chance (0.003))
        {
            const double rates[] { 44100.0, 48000.0, 96000.0 };
            rig.generator.prepare (rates[random.nextInt (3)]);
            // Mirrors what prepare does to the generator: notes still sounding must end in the
            // next block that has samples, and the play state seen before no longer counts.
            prepared = true;
            lastFramePlaying = false;
        }

        changeParameters();
        changeTransport();
        const auto isNew = changeSnapshot();

        // Length 0 is drawn on purpose, as notes due to end must then wait for the next block. 512
        // stands in the list three times and so comes up more often than the others.
        const int sizes[] { 0, 1, 16, 64, 128, 256, 441, 512, 512, 512, 1024, 2048, 4096 };
        const auto numSamples = chance (0.2) ? pick (1, 3000) : sizes[random.nextInt (13)];
        playBlock (numSamples, isNew);
    }

    // The chances are small so that a setting lasts a while: at 0.02 it is redrawn about once in
    // 50 blocks. Low and high bounds are drawn independently, so they can come out swapped.
    void changeParameters()
    {
        if (chance (0.02))  rig.set ("midi_on", chance (0.7) ? 1.0f : 0.0f);
        if (chance (0.02))  rig.set ("midi_trigger", (float) random.nextInt (2));
        if (chance (0.03))  rig.set ("midi_grid", (float) random.nextInt (6));
        if (chance (0.03))  rig.set ("midi_gate", pick (0.05f, 1.0f));
        if (chance (0.03))  rig.set ("midi_maxpoly", (float) pick (1, 32));
        if (chance (0.02))  rig.set ("midi_root", (float) random.nextInt (12));
        if (chance (0.02))  rig.set ("midi_scale", (float) random.nextInt (19));
        if (chance (0.02))  rig.set ("midi_low", (float) pick (0, 127));
        if (chance (0.02))  rig.set ("midi_high", (float) pick (0, 127));
        if (chance (0.02))  rig.set ("midi_pitch_src", (float) random.nextInt (3));
        if (chance (0.02))  rig.set ("midi_vel_src", (float) random.nextInt (5));
        if (chance (0.02))  rig.set ("midi_vel_min", (float) pick (1, 127));
        if (chance (0.02))  rig.set ("midi_vel_max", (float) pick (1, 127));

        if (chance (0.03))
        {
            const auto bar = random.nextInt (kNumBars);
            rig.setBar (bar, "channel", (float) pick (1, 4));   // few channels, so bars share notes
            rig.setBar (bar, "octave", (float) pick (-4, 4));
        }

        if (chance (0.03))
        {
            const auto slot = random.nextInt (kNumCcSlots);
            rig.set (pid::ccId (slot, "on"), chance (0.5) ? 1.0f : 0.0f);
            rig.set (pid::ccId (slot, "bar"), (float) random.nextInt (5));
            rig.set (pid::ccId (slot, "src"), (float) random.nextInt (11));
            rig.set (pid::ccId (slot, "num"), (float) random.nextInt (128));
        }
    }

    void changeTransport()
    {
        auto& c = rig.context;

        if (chance (0.02))
        {
            const double tempi[] { 0.0, 1.0, 60.0, 90.0, 120.0, 174.0, 300.0 };
            c.bpm = tempi[random.nextInt (7)];
        }

        if (chance (0.02))  c.hostPlaying = ! c.hostPlaying;
        if (chance (0.02))  c.hostHasPpq = ! c.hostHasPpq;
        if (chance (0.01))  c.ppq = pick (0.0f, 64.0f);   // loop or locate
    }

    bool changeSnapshot()
    {
        auto& s = rig.snapshot;

        // Mostly a playing video, with now and then a pause or a lost frame.
        if (chance (s.hasFrame ? 0.004 : 0.05))  s.hasFrame = ! s.hasFrame;
        if (chance (s.playing ? 0.01 : 0.05))    s.playing = ! s.playing;

        // Frame and play state may already have flipped above, so the generator must notice those
        // even in the 4 of 10 blocks that bring no new snapshot.
        if (! chance (0.6))
            return false;

        for (auto& bar : s.bars)
        {
            if (chance (bar.valid ? 0.005 : 0.05))  bar.valid = ! bar.valid;
            if (chance (0.01))  bar.segmentCount = pick (4, kMaxSegments);

            for (auto& f : bar.features)
                if (chance (0.05))
                    f = random.nextFloat();

            for (auto& segment : bar.segments)
            {
                if (chance (0.08))  segment.on = ! segment.on;
                if (chance (0.05))  segment.brightness = random.nextFloat();
                if (chance (0.05))  segment.hue = random.nextFloat();
                if (chance (0.05))  segment.contrast = random.nextFloat();
            }
        }

        for (auto& f : s.overall)
            if (chance (0.05))
                f = random.nextFloat();

        ++s.serial;
        return true;
    }

    void playBlock (int numSamples, bool isNew = true)
    {
        const auto midiOn = readSwitch (rig.host.refs.midi_on);
        const auto trigger = readInt (rig.host.refs.midi_trigger);
        const auto maxPoly = juce::jlimit (1, 32, readInt (rig.host.refs.midi_maxpoly));
        const auto& s = rig.snapshot;
        const auto soundingBefore = receiver.count;

        // The conditions under which everything sounding must end at the block's start.
        const auto runs = numSamples > 0;
        // Everything ends when the output is off or was off in the last block, after a prepare, on
        // a change of trigger mode, when the frame goes, or when a video last seen playing is
        // paused.
        const auto endsAll = runs && ((! midiOn) || prepared || trigger != lastTrigger || ! wasOn
                                      || (! s.hasFrame && hadFrame) || (s.hasFrame && lastFramePlaying && ! s.playing));

        const auto start = rig.now;
        const auto events = rig.block (numSamples, isNew);

        int64_t previous = start;
        int index = 0;
        bool sawNote = false, sawController = false;

        for (const auto& e : events)
        {
            EXPECT_GE (e.position, start) << e;
            EXPECT_LT (e.position, start + numSamples) << e;
            EXPECT_GE (e.position, previous) << "out of order: " << e;
            previous = e.position;

            // With 3 notes sounding, events 0, 1 and 2 must be note-offs at the first sample; new
            // notes and controllers may follow from event 3 on.
            if (endsAll && index < soundingBefore)
            {
                EXPECT_TRUE (e.kind == MidiEvent::NoteOff && e.position == start) << "expected an end first: " << e;
            }

            if (e.kind == MidiEvent::NoteOn)
            {
                // Checked before the receiver counts this note: at a limit of 4, a count of 3
                // passes and 4 fails. Notes already sounding when the limit is lowered may exceed
                // it, so only a new start is judged.
                EXPECT_LT (receiver.count, maxPoly) << "voice limit passed by " << e;
                EXPECT_GE (e.value, 1);
                EXPECT_LE (e.value, 127);
                sawNote = true;
            }

            if (e.kind == MidiEvent::Controller)
            {
                EXPECT_TRUE (midiOn && s.hasFrame) << "controller while off or without a frame: " << e;
                EXPECT_LE (e.value, 127);
                sawController = true;
            }

            receiver.apply (e);
            ++index;
        }

        if (endsAll)
        {
            EXPECT_GE (index, soundingBefore);
        }

        if (runs && (! midiOn || ! s.hasFrame))
        {
            EXPECT_EQ (receiver.count, 0) << "notes left sounding while off or without a frame";
        }

        EXPECT_EQ (rig.generator.getVoiceCount(), receiver.count);
        EXPECT_LE (rig.generator.getPendingOffCount(), rig.generator.getVoiceCount());

        blocksWithNotes += sawNote ? 1 : 0;
        blocksWithControllers += sawController ? 1 : 0;

        // An empty block leaves the remembered state untouched, so a prepare or a switch-off
        // before it still has to take effect in the next block with samples.
        if (! runs)
            return;

        // The state the generator carries into the next block, as seen from outside.
        prepared = false;
        wasOn = midiOn;

        // Trigger, frame and play state stand still while the output is off. They need no update
        // then, as wasOn being false makes the first block after it an ending one anyway.
        if (midiOn)
        {
            lastTrigger = trigger;
            hadFrame = s.hasFrame;

            // Kept through a lost frame: a video that played, lost its frame and comes back paused
            // still counts as stopped.
            if (s.hasFrame)
                lastFramePlaying = s.playing;
        }

        // On the host's clock the position moves with the block.
        if (rig.context.hostPlaying)
            rig.context.ppq += numSamples / (60.0 * 48000.0 / (rig.context.bpm > 1.0 ? rig.context.bpm : 120.0));
    }

    MidiGeneratorRig rig { 48000.0, true };
    juce::Random random;
    // The starting values make the first block with samples count as following a prepare, which
    // the rig's constructor has just done; -1 matches neither trigger mode.
    bool prepared = true, wasOn = false, hadFrame = false, lastFramePlaying = false;
    int lastTrigger = -1;
};

class MidiGeneratorInvariants : public ::testing::TestWithParam<int64_t> {};

TEST_P (MidiGeneratorInvariants, NotesPairUpAndStayWithinLimits)
{
    RandomRun run (GetParam());
    run.run (20000);

    // The run must actually have exercised the generator.
    EXPECT_GT (run.receiver.ons, 100);
    EXPECT_GT (run.blocksWithControllers, 10);
}

INSTANTIATE_TEST_SUITE_P (Seeds, MidiGeneratorInvariants, ::testing::Values (1, 2, 3, 42, 1234, 99991, 31337, 271828));

//==============================================================================
TEST (MidiGeneratorRealTime, ProcessAndControllersNeverAllocate)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    MidiGeneratorRig rig (48000.0, true);
    rig.set ("midi_maxpoly", 32.0f);

    for (int b = 0; b < kNumBars; ++b)
        rig.cut (b, kMaxSegments);

    size_t allocations = 0;
    int notes = 0;

    for (int i = 0; i < 2000; ++i)
    {
        // Alternate modes and flip every segment, so all paths write many events.
        if (i % 200 == 0)
            rig.set ("midi_trigger", (float) ((i / 200) % 2));

        // Segment j is on in one block out of three: segment 0 at i = 0, 3 and 6. From one block
        // to the next, about a third of the segments rise and another third fall.
        for (auto& bar : rig.snapshot.bars)
            for (int j = 0; j < kMaxSegments; ++j)
                bar.segments[(size_t) j].on = ((i + j) % 3) == 0;

        rig.snapshot.overall[kHue] = (float) (i % 128) / 127.0f;
        rig.out.clear();
        rig.context.newSnapshot = true;
        rig.context.numSamples = 512;

        // The generator is called directly, not through rig.block, because that builds a vector of
        // events and its allocations would be counted. Clearing and setup stay above the counter.
        AllocationCounter counter;
        rig.generator.process (rig.context, rig.host.refs, rig.out);
        rig.generator.sendControllers (rig.context, rig.host.refs, rig.out);
        allocations += counter.allocations();
        notes += rig.out.getNumEvents();
    }

    EXPECT_EQ (allocations, 0u);
    // Counts notes and controllers alike; it shows that the zero above was not reached by writing
    // next to nothing.
    EXPECT_GT (notes, 10000);
}

} // namespace
