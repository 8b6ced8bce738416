/*
 * Feeds hand-built snapshots to the MIDI generator block by block and compares the events that
 * come out, position by position. A snapshot says which segments of each bar are on; the generator
 * turns them into notes from a scale list, either as they rise and fall or on a beat grid, and
 * then sends controller values. Each test builds its own rig, but within a test the order of
 * blocks matters: notes, gates and the free clock carry over, and positions keep counting from the
 * first block.
 */
#include "sound/Scales.h"
#include "unit/MidiGeneratorRig.h"

#include <gtest/gtest.h>

namespace
{

using namespace vd;
using namespace vd::test;
using Events = std::vector<MidiEvent>;

// The default range 48 to 84 in the default scale with key C, 16 notes. Many expected notes below
// follow from it: segment j of n takes index j × 15 / (n - 1), rounded, so with 8 segments segment
// 1 gives 2.14, index 2, note 53, and segment 7 gives index 15, note 84.
const std::vector<int> kDefaultList { 48, 51, 53, 55, 58, 60, 63, 65, 67, 70, 72, 75, 77, 79, 82, 84 };

/** The notes of the note-ons, in order. */
std::vector<int> notesStarted (const Events& events)
{
    std::vector<int> notes;

    for (const auto& e : events)
        if (e.kind == MidiEvent::NoteOn)
            notes.push_back (e.number);

    return notes;
}

std::vector<int64_t> positionsOf (const Events& events, MidiEvent::Kind kind)
{
    std::vector<int64_t> positions;

    for (const auto& e : events)
        if (e.kind == kind)
            positions.push_back (e.position);

    return positions;
}

/** Plays every note of the scale list once: as many segments as the list is long,
    all rising together, pitch from position. */
std::vector<int> scaleListOf (MidiGeneratorRig& rig, int length)
{
    // Raised so that no start is refused and missing from the result. The rig must be a fresh one,
    // since a segment starts its note only when it rises.
    rig.set ("midi_maxpoly", 32.0f);
    rig.cut (0, length);

    for (int j = 0; j < length; ++j)
        rig.bar (0).segments[(size_t) j].on = true;

    return notesStarted (rig.block());
}

//==============================================================================
TEST (MidiGeneratorScales, EveryScaleHoldsItsPitchClassesInTheChoiceOrder)
{
    // Semitones above the key, one row per scale in the order of the parameter's choices; row 11
    // is the default scale, the one behind kDefaultList.
    const std::vector<std::vector<int>> semitones {
        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, { 0, 2, 4, 5, 7, 9, 11 }, { 0, 2, 3, 5, 7, 8, 10 },
        { 0, 2, 3, 5, 7, 8, 11 }, { 0, 2, 3, 5, 7, 9, 11 }, { 0, 2, 3, 5, 7, 9, 10 }, { 0, 1, 3, 5, 7, 8, 10 },
        { 0, 2, 4, 6, 7, 9, 11 }, { 0, 2, 4, 5, 7, 9, 10 }, { 0, 1, 3, 5, 6, 8, 10 }, { 0, 2, 4, 7, 9 },
        { 0, 3, 5, 7, 10 }, { 0, 3, 5, 6, 7, 10 }, { 0, 2, 4, 6, 8, 10 }, { 0, 1, 3, 4, 6, 7, 9, 10 },
        { 0, 1, 4, 5, 7, 8, 10 }, { 0, 2, 3, 6, 7, 8, 11 }, { 0, 2, 3, 7, 8 }, { 0, 1, 5, 7, 10 },
    };

    ParameterHost host;
    const auto* scaleParameter = dynamic_cast<juce::AudioParameterChoice*> (host.state.getParameter ("midi_scale"));
    ASSERT_NE (scaleParameter, nullptr);
    ASSERT_EQ (scaleParameter->choices.size(), kNumScales);

    for (int s = 0; s < kNumScales; ++s)
    {
        SCOPED_TRACE (kScales[(size_t) s].name);
        EXPECT_EQ (juce::String (kScales[(size_t) s].name), scaleParameter->choices[s]);

        // Key E over one octave from E: the list is the key plus each interval.
        MidiGeneratorRig rig;
        rig.set ("midi_root", 4.0f);
        rig.set ("midi_scale", (float) s);
        // 64 is an E and 75 the D sharp below the next one, so each interval of the scale occurs
        // once: row 1 must give 64, 66, 68, 69, 71, 73 and 75.
        rig.set ("midi_low", 64.0f);
        rig.set ("midi_high", 75.0f);

        std::vector<int> expected;

        for (auto semitone : semitones[(size_t) s])
            expected.push_back (64 + semitone);

        EXPECT_EQ (scaleListOf (rig, (int) expected.size()), expected);
    }
}

TEST (MidiGeneratorScales, ScaleListFollowsKeyAndRange)
{
    struct Case
    {
        const char* name;
        float key, scale, low, high;
        std::vector<int> expected;
    };

    // D major, key 2 and scale 1, has a C sharp below its root within 60 to 72, so the list starts
    // at 61 and not at the key. In C the same scale has no note at 61, which is how the range 61
    // to 61 comes out empty and falls back to its bound.
    const Case cases[] {
        { "defaults", 0, 11, 48, 84, kDefaultList },
        { "bounds swapped", 0, 11, 84, 48, kDefaultList },
        { "D major across the key", 2, 1, 60, 72, { 61, 62, 64, 66, 67, 69, 71 } },
        { "range without a scale note gives its lower bound", 0, 1, 61, 61, { 61 } },
        { "empty range with bounds swapped", 0, 11, 62, 61, { 61 } },
        { "bounds beyond MIDI are clamped", 0, 1, -20, 2, { 0, 2 } },
        { "top of the MIDI range", 0, 0, 300, 124, { 124, 125, 126, 127 } },
        { "scale index beyond the table is the last scale", 0, 40, 60, 72, { 60, 61, 65, 67, 70, 72 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiGeneratorRig rig;
        rig.set ("midi_root", c.key);
        rig.set ("midi_scale", c.scale);
        rig.set ("midi_low", c.low);
        rig.set ("midi_high", c.high);
        EXPECT_EQ (scaleListOf (rig, (int) c.expected.size()), c.expected);
    }
}

//==============================================================================
TEST (MidiGeneratorPitch, DefaultsPlayTheListInSegmentOrderOnChannelOne)
{
    MidiGeneratorRig rig;
    rig.set ("midi_maxpoly", 32.0f);
    rig.cut (0, 16);

    for (auto& segment : rig.bar (0).segments)
    {
        segment.on = true;
        segment.brightness = 0.5f;   // velocity 40 + 0.5 x 80
    }

    Events expected;

    for (auto note : kDefaultList)
        expected.push_back (on (0, 1, note, 80));

    EXPECT_EQ (rig.block(), expected);
}

TEST (MidiGeneratorPitch, NoteFollowsSourceOctaveAndBarChannel)
{
    struct Case
    {
        const char* name;
        float pitchSource;
        int segments, segment;
        float hue, brightness;
        float octave;
        int expectedNote;
    };

    // Hue 0.25 gives 0.25 × 15 = 3.75, index 4, note 58, while the position of segment 3 would
    // give 63, so a wrong source shows. A single segment takes the value 0.5: 7.5 rounds up to
    // index 8, note 67. Octave 4 would lift 84 to 132, held at 127, and -5 would take 48 to -12,
    // held at 0.
    const Case cases[] {
        { "one segment takes the middle of the list", 0, 1, 0, 0, 0, 0, 67 },
        { "last segment takes the top", 0, 8, 7, 0, 0, 0, 84 },
        { "hue picks along the list", 1, 8, 3, 0.25f, 0.9f, 0, 58 },
        { "brightness picks along the list", 2, 8, 3, 0.9f, 0.25f, 0, 58 },
        { "values beyond 0..1 are clamped", 2, 8, 3, 0, 1.7f, 0, 84 },
        { "unknown source takes the middle", 7, 8, 0, 0, 0, 0, 67 },
        { "octave shifts by twelve", 0, 8, 0, 0, 0, -2, 24 },
        { "octave is clamped to MIDI at the top", 0, 8, 7, 0, 0, 4, 127 },
        { "octave is clamped to MIDI at the bottom", 0, 8, 0, 0, 0, -5, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiGeneratorRig rig;
        rig.set ("midi_pitch_src", c.pitchSource);
        rig.setBar (2, "channel", 9.0f);
        rig.setBar (2, "octave", c.octave);
        rig.cut (2, c.segments);
        auto& segment = rig.bar (2).segments[(size_t) c.segment];
        segment.on = true;
        segment.hue = c.hue;
        segment.brightness = c.brightness;

        const auto events = rig.block();
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].kind, MidiEvent::NoteOn);
        EXPECT_EQ (events[0].channel, 9);
        EXPECT_EQ (events[0].number, c.expectedNote);
    }
}

TEST (MidiGeneratorPitch, ChannelIsClampedToMidiChannels)
{
    for (const auto& [raw, expected] : { std::pair { 0.0f, 1 }, { -3.0f, 1 }, { 16.4f, 16 }, { 40.0f, 16 } })
    {
        MidiGeneratorRig rig;
        rig.setBar (0, "channel", raw);
        rig.cut (0, 4);
        rig.gates (0, { 0 });
        const auto events = rig.block();
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].channel, expected) << "raw channel " << raw;
    }
}

TEST (MidiGeneratorVelocity, RunsFromTheSmallerBoundToTheLarger)
{
    struct Case
    {
        float source, velMin, velMax;
        float brightness, contrast, motion, saturation;
        int expected;
    };

    // The velocity is the smaller bound plus value × (larger - smaller), whichever parameter holds
    // which: with 100 and 20, brightness 0.5 gives 20 + 40 = 60. In the first four rows the other
    // features sit at the opposite end from brightness, so reading the wrong one gives the
    // opposite bound.
    const Case cases[] {
        { 0, 40, 120, 0, 1, 1, 1, 40 },
        { 0, 40, 120, 1, 0, 0, 0, 120 },
        { 0, 100, 20, 0, 1, 1, 1, 20 },
        { 0, 100, 20, 1, 0, 0, 0, 100 },
        { 0, 100, 20, 0.5f, 0, 0, 0, 60 },
        { 4, 100, 20, 0, 0, 0, 0, 100 },          // Fixed gives the larger bound
        { 4, 20, 100, 0, 0, 0, 0, 100 },
        { 9, 20, 100, 0, 0, 0, 0, 100 },          // an unknown source counts as Fixed
        { 1, 1, 127, 0, 0.25f, 0, 0, 33 },        // 0.25 x 126 + 1 = 32.5, halves away from zero
        { 2, 0, 127, 0, 0, 0.75f, 0, 95 },
        { 3, 0, 127, 0, 0, 0, 1, 127 },
        { 0, 0, 0, 0.5f, 0, 0, 0, 1 },            // never below 1: a velocity of 0 would be a note-off
        { 0, 0, 300, 1, 0, 0, 0, 127 },
    };

    for (const auto& c : cases)
    {
        MidiGeneratorRig rig;
        rig.set ("midi_vel_src", c.source);
        rig.set ("midi_vel_min", c.velMin);
        rig.set ("midi_vel_max", c.velMax);
        rig.cut (0, 4);
        auto& segment = rig.bar (0).segments[0];
        // Filled by position, so the order must match the segment's fields: brightness fourth,
        // saturation sixth, then contrast and motion, and the on flag last.
        segment = { 0, 0, 0, c.brightness, 0, c.saturation, c.contrast, c.motion, 0, 0, true };

        const auto events = rig.block();
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].value, c.expected) << "source " << c.source << ", bounds " << c.velMin << ".." << c.velMax;
    }
}

//==============================================================================
TEST (MidiGeneratorThreshold, NotesFollowRisingAndFallingEdgesAtBlockStart)
{
    MidiGeneratorRig rig;
    rig.cut (0, 8);
    rig.gates (0, { 0, 7 });
    EXPECT_EQ (rig.block(), (Events { on (0, 1, 48, 40), on (0, 1, 84, 40) }));

    rig.gates (0, { 7 });
    EXPECT_EQ (rig.block(), (Events { off (512, 1, 48) }));

    rig.gates (0, {});
    EXPECT_EQ (rig.block(), (Events { off (1024, 1, 84) }));
    EXPECT_EQ (rig.generator.getVoiceCount(), 0);
}

TEST (MidiGeneratorThreshold, RepeatedSnapshotChangesNothing)
{
    MidiGeneratorRig rig;
    rig.cut (0, 8);
    rig.gates (0, { 2 });
    ASSERT_EQ (rig.block().size(), 1u);

    // The same snapshot again, even with the segments changed in place, is not a new pass.
    EXPECT_TRUE (rig.block (512, false).empty());
    rig.gates (0, { 3 });
    EXPECT_TRUE (rig.block (512, false).empty());

    // The change from segment 2 to 3 was made one block ago but is acted on only now, with the new
    // snapshot. The old note ends before the new one starts, both at the start of the fourth
    // block, 3 × 512 = 1536.
    EXPECT_EQ (rig.block (512, true), (Events { off (1536, 1, 58), on (1536, 1, 63, 40) }));
}

TEST (MidiGeneratorThreshold, NewSegmentCountReleasesTheBarAndRestartsItsSegments)
{
    MidiGeneratorRig rig;
    rig.cut (0, 8);
    rig.gates (0, { 0, 1 });
    EXPECT_EQ (notesStarted (rig.block()), (std::vector<int> { 48, 53 }));

    // Re-cut to 12 segments with the same two on: segment 1 now means another note.
    rig.bar (0).segmentCount = 12;
    // Segment 1 moves from 1 × 15 / 7, index 2, note 53, to 1 × 15 / 11, index 1, note 51. Segment
    // 0 keeps note 48 but is still ended and struck again, because the gates of the bar are
    // dropped with the old count.
    EXPECT_EQ (rig.block(), (Events { off (512, 1, 48), off (512, 1, 53), on (512, 1, 48, 40), on (512, 1, 51, 40) }));
}

TEST (MidiGeneratorThreshold, BarThatBecomesInvalidReleasesItsNotes)
{
    MidiGeneratorRig rig;
    rig.cut (0, 8);
    rig.cut (1, 4);
    rig.gates (0, { 0 });
    rig.gates (1, { 3 });
    ASSERT_EQ (rig.block().size(), 2u);

    rig.bar (0).valid = false;
    EXPECT_EQ (rig.block(), (Events { off (512, 1, 48) }));
    EXPECT_EQ (rig.generator.getVoiceCount(), 1);
}

TEST (MidiGeneratorThreshold, VoiceLimitRefusesUntilTheSegmentRisesAgain)
{
    MidiGeneratorRig rig;
    rig.set ("midi_maxpoly", 1.0f);
    rig.cut (0, 8);
    rig.gates (0, { 0, 1 });
    EXPECT_EQ (rig.block(), (Events { on (0, 1, 48, 40) }));

    // The voice frees up, but segment 1 stays on: it was refused and has not risen since.
    rig.gates (0, { 1 });
    EXPECT_EQ (rig.block(), (Events { off (512, 1, 48) }));
    EXPECT_TRUE (rig.block().empty());

    rig.gates (0, {});
    EXPECT_TRUE (rig.block().empty());
    rig.gates (0, { 1 });
    EXPECT_EQ (rig.block(), (Events { on (2048, 1, 53, 40) }));
}

TEST (MidiGeneratorThreshold, LoweringTheVoiceLimitCutsNothing)
{
    MidiGeneratorRig rig;
    rig.cut (0, 8);
    rig.gates (0, { 0, 1, 2 });
    ASSERT_EQ (rig.block().size(), 3u);

    rig.set ("midi_maxpoly", 1.0f);
    // Segment 3 rises with three voices already above the limit of 1 and is refused. The limit is
    // applied to starts alone.
    rig.gates (0, { 0, 1, 2, 3 });
    EXPECT_TRUE (rig.block().empty());
    EXPECT_EQ (rig.generator.getVoiceCount(), 3);
}

TEST (MidiGeneratorThreshold, SegmentsSharingANoteSoundItFromFirstRiseToLastFall)
{
    MidiGeneratorRig rig;
    rig.set ("midi_pitch_src", 2.0f);   // brightness: equal brightness, equal note
    rig.cut (0, 8);
    rig.cut (1, 8);
    // A sounding note is known by channel and number, so bar 1 must get the channel and octave of
    // bar 0 to share one. Brightness 0.5 then gives note 67 and velocity 80 in both bars.
    rig.setBar (1, "channel", 1.0f);
    rig.setBar (1, "octave", 0.0f);

    for (auto* bar : { &rig.bar (0), &rig.bar (1) })
        for (auto& segment : bar->segments)
            segment.brightness = 0.5f;

    rig.gates (0, { 2 });
    EXPECT_EQ (rig.block(), (Events { on (0, 1, 67, 80) }));
    rig.gates (1, { 5 });
    EXPECT_TRUE (rig.block().empty());
    rig.gates (0, {});
    EXPECT_TRUE (rig.block().empty());
    rig.gates (1, {});
    EXPECT_EQ (rig.block(), (Events { off (1536, 1, 67) }));
}

TEST (MidiGeneratorThreshold, HoldersSaturateAt255)
{
    MidiGeneratorRig rig;
    rig.set ("midi_pitch_src", 2.0f);

    // 256 holders of one note: four bars of 64 segments on one channel.
    for (int b = 0; b < kNumBars; ++b)
    {
        rig.setBar (b, "channel", 1.0f);
        rig.setBar (b, "octave", 0.0f);
        rig.cut (b, kMaxSegments);

        for (auto& segment : rig.bar (b).segments)
            segment = { 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, true };
    }

    EXPECT_EQ (rig.block(), (Events { on (0, 1, 67, 80) }));

    // The count stopped at 255, so the note ends when 255 holders have fallen...
    for (int b = 0; b < 3; ++b)
        rig.gates (b, {});

    // Three bars down makes 3 × 64 = 192 fallen holders; 63 more here make 255. Segment 63 of bar
    // 3 is still on when the note ends.
    for (int j = 0; j < kMaxSegments - 1; ++j)
        rig.bar (3).segments[(size_t) j].on = false;

    EXPECT_EQ (rig.block(), (Events { off (512, 1, 67) }));

    // ...and the last one falling finds nothing left to end.
    rig.gates (3, {});
    EXPECT_TRUE (rig.block().empty());
    EXPECT_EQ (rig.generator.getVoiceCount(), 0);
}

TEST (MidiGeneratorThreshold, ReleaseUsesTheChannelAndNoteOfTheStart)
{
    MidiGeneratorRig rig;
    rig.cut (0, 8);
    rig.gates (0, { 0 });
    ASSERT_EQ (rig.block(), (Events { on (0, 1, 48, 40) }));

    // All that decides the note changes while it sounds. The note-off must still name channel 1
    // and note 48, or the receiver would never hear the end of what was started.
    rig.setBar (0, "channel", 5.0f);
    rig.setBar (0, "octave", 2.0f);
    rig.set ("midi_scale", 1.0f);
    rig.set ("midi_root", 3.0f);
    rig.gates (0, {});
    EXPECT_EQ (rig.block(), (Events { off (512, 1, 48) }));
}

//==============================================================================
struct GridRig : MidiGeneratorRig
{
    // One segment at the lowest position gives a single repeating note, 48 at velocity 40, which
    // leaves the tests to look at timing.
    GridRig()
    {
        set ("midi_trigger", 1.0f);
        cut (0, 16);
        gates (0, { 0 });
    }
};

TEST (MidiGeneratorGrid, SixteenthsAt120BpmTickEvery6000SamplesWithHalfGate)
{
    GridRig rig;
    const auto events = rig.blocks (188);   // two seconds of 512-sample blocks at 48 kHz

    Events expected;

    // At 120 bpm a beat is 24000 samples, a sixteenth 6000 and half of that 3000. 188 blocks reach
    // sample 96256, so the 17th tick at 96000 still falls inside while its note-off at 99000 does
    // not; that one stays pending.
    for (int64_t tick = 0; tick < rig.now; tick += 6000)
    {
        expected.push_back (on (tick, 1, 48, 40));

        if (tick + 3000 < rig.now)
            expected.push_back (off (tick + 3000, 1, 48));
    }

    EXPECT_EQ (events, expected);
    EXPECT_EQ (rig.generator.getPendingOffCount(), 1);
}

TEST (MidiGeneratorGrid, EveryGridLengthAndTheShortestGate)
{
    const int64_t spacing[] { 24000, 12000, 8000, 6000, 4000, 3000 };

    for (int grid = 0; grid < 6; ++grid)
    {
        SCOPED_TRACE ("grid " + std::to_string (grid));
        GridRig rig;
        rig.set ("midi_grid", (float) grid);
        rig.set ("midi_gate", 0.25f);
        const auto events = rig.blocks (150);

        const auto ons = positionsOf (events, MidiEvent::NoteOn);
        const auto offs = positionsOf (events, MidiEvent::NoteOff);
        ASSERT_GE (ons.size(), 3u);
        ASSERT_GE (offs.size(), 2u);

        for (size_t i = 0; i < ons.size(); ++i)
            EXPECT_EQ (ons[i], (int64_t) i * spacing[grid]);

        // A quarter of a grid step, truncated to whole samples.
        for (size_t i = 0; i < offs.size(); ++i)
            EXPECT_NEAR ((double) (offs[i] - ons[i]), spacing[grid] / 4.0, 1.0);
    }

    GridRig rig;
    rig.set ("midi_gate", 0.0f);
    // A gate of 0 still leaves one sample between note-on and note-off; with both at one position
    // the note would have no length.
    EXPECT_EQ (rig.block(), (Events { on (0, 1, 48, 40), off (1, 1, 48) }));
}

TEST (MidiGeneratorGrid, TempoAtOrBelowOneCountsAs120)
{
    for (const auto bpm : { 0.0, 1.0, 0.5, -30.0 })
    {
        GridRig rig;
        rig.context.bpm = bpm;
        const auto ons = positionsOf (rig.blocks (30), MidiEvent::NoteOn);
        EXPECT_EQ (ons, (std::vector<int64_t> { 0, 6000, 12000 })) << "tempo " << bpm;
    }

    GridRig rig;
    rig.context.bpm = 60.0;
    EXPECT_EQ (positionsOf (rig.blocks (30), MidiEvent::NoteOn), (std::vector<int64_t> { 0, 12000 }));
}

TEST (MidiGeneratorGrid, NoteOffDueAtATickComesBeforeItsNoteOn)
{
    GridRig rig;
    rig.set ("midi_gate", 1.0f);
    const auto events = rig.blocks (23);

    // The full gate puts the note-off on the next tick. If the note-on came first, it would find
    // the note still sounding and not strike it. 23 blocks end at 11776, just before the third
    // tick.
    EXPECT_EQ (events, (Events { on (0, 1, 48, 40), off (6000, 1, 48), on (6000, 1, 48, 40) }));
}

TEST (MidiGeneratorGrid, NoteStillSoundingAtATickIsNeitherStruckNorLengthened)
{
    GridRig rig;
    rig.set ("midi_gate", 1.0f);
    auto events = rig.blocks (1);   // struck at 0 at 120 bpm, due to end at 6000

    // At 240 bpm the next tick (beat 0.25) comes at 512 + (0.25 - 512 / 24000) x 12000 = 3256.
    rig.context.bpm = 240.0;
    const auto later = rig.blocks (20);
    events.insert (events.end(), later.begin(), later.end());

    // The tick at 3256 finds the first note sounding until 6000 and does nothing to it. Ticks then
    // follow every 12000 / 4 = 3000 samples, at 6256 and 9256, and the full gate puts a note-off
    // and the next note-on together at 9256.
    EXPECT_EQ (events, (Events { on (0, 1, 48, 40), off (6000, 1, 48), on (6256, 1, 48, 40),
                                 off (9256, 1, 48), on (9256, 1, 48, 40) }));
}

TEST (MidiGeneratorGrid, SegmentsSharingANoteStrikeItOnce)
{
    GridRig rig;
    rig.cut (1, 16);
    rig.gates (1, { 0 });
    rig.setBar (1, "channel", 1.0f);
    rig.setBar (1, "octave", 0.0f);

    EXPECT_EQ (rig.blocks (7), (Events { on (0, 1, 48, 40), off (3000, 1, 48) }));
}

TEST (MidiGeneratorGrid, VoiceLimitHoldsAtEveryTick)
{
    GridRig rig;
    rig.set ("midi_maxpoly", 2.0f);
    rig.cut (0, 4);
    rig.gates (0, { 0, 1, 2, 3 });

    const auto events = rig.blocks (15);
    // The four segments give 48, 60, 72 and 84. The two voices go to the first two at tick 0, are
    // free again by 3000, and the tick at 6000 makes the same choice.
    EXPECT_EQ (notesStarted (events), (std::vector<int> { 48, 60, 48, 60 }));
}

TEST (MidiGeneratorGrid, HostClockPlacesTicksByMusicalPosition)
{
    GridRig rig;
    rig.context.hostPlaying = rig.context.hostHasPpq = true;

    // 375 samples are exactly 1/64 beat at 120 bpm and 48 kHz. From beat 0.1 the
    // first tick, beat 0.25, lies 0.15 x 24000 samples on.
    Events events;

    for (int i = 0; i < 12; ++i)
    {
        // The rig does not move the host position, so the test sets it for each block. The tick at
        // sample 3600 lies in the tenth block, which starts at 3375.
        rig.context.ppq = 0.1 + i / 64.0;
        const auto block = rig.block (375);
        events.insert (events.end(), block.begin(), block.end());
    }

    EXPECT_EQ (events, (Events { on (3600, 1, 48, 40) }));

    // A tick exactly at a block start belongs to that block, not to the one before.
    GridRig exact;
    exact.context.hostPlaying = exact.context.hostHasPpq = true;
    exact.set ("midi_gate", 0.05f);
    exact.context.ppq = 0.25 - 1.0 / 64.0;
    // This block runs from beat 15/64 to exactly 0.25, which is its end and so outside it. The
    // gate of 0.05 makes the note 6000 × 0.05 = 300 samples long, so that its end fits into the
    // next block.
    EXPECT_TRUE (exact.block (375).empty());
    exact.context.ppq = 0.25;
    EXPECT_EQ (exact.block (375), (Events { on (375, 1, 48, 40), off (375 + 300, 1, 48) }));
}

TEST (MidiGeneratorGrid, HostClockNeedsPlayAndPosition)
{
    // Without both, the free clock runs from beat 0 whatever the host reports.
    for (const auto& [playing, hasPpq] : { std::pair { true, false }, { false, true } })
    {
        GridRig rig;
        rig.context.hostPlaying = playing;
        rig.context.hostHasPpq = hasPpq;
        // The position stays at 0.2 in each block and a block covers only 512 / 24000 = 0.021
        // beats, so the host clock would never reach the tick at 0.25. Notes at 0 and 6000 can
        // come only from the free clock.
        rig.context.ppq = 0.2;
        EXPECT_EQ (positionsOf (rig.blocks (20), MidiEvent::NoteOn), (std::vector<int64_t> { 0, 6000 }));
    }
}

TEST (MidiGeneratorGrid, VideoStopEndsNotesAndTheFreeClockResumesWhereItStopped)
{
    GridRig rig;
    EXPECT_EQ (rig.blocks (12), (Events { on (0, 1, 48, 40), off (3000, 1, 48), on (6000, 1, 48, 40) }));

    rig.snapshot.playing = false;
    EXPECT_EQ (rig.block(), (Events { off (6144, 1, 48) }));
    // The note struck at 6000 was due to end at 9000. Its entry goes with the early note-off, for
    // a second one later could cut a new note short.
    EXPECT_EQ (rig.generator.getPendingOffCount(), 0);
    EXPECT_TRUE (rig.blocks (19).empty());

    // Stopped at beat 6144 / 24000 = 0.256; the next tick, beat 0.5, comes 5856 samples after resuming.
    rig.snapshot.playing = true;
    const auto resumedAt = rig.now;
    EXPECT_EQ (positionsOf (rig.blocks (12), MidiEvent::NoteOn), (std::vector<int64_t> { resumedAt + 5856 }));
}

//==============================================================================
TEST (MidiGeneratorConditions, MidiOutOffEndsNotesAndSilencesEverything)
{
    MidiGeneratorRig rig;
    rig.cut (0, 8);
    rig.gates (0, { 0, 1 });
    ASSERT_EQ (rig.block().size(), 2u);

    rig.set ("midi_on", 0.0f);
    EXPECT_EQ (rig.block(), (Events { off (512, 1, 48), off (512, 1, 53) }));

    rig.gates (0, { 3 });
    EXPECT_TRUE (rig.block().empty());
    rig.gates (0, { 1, 3 });
    EXPECT_TRUE (rig.block().empty());

    // Back on, the gates start from scratch: whatever is on now starts.
    rig.set ("midi_on", 1.0f);
    EXPECT_EQ (notesStarted (rig.block()), (std::vector<int> { 53, 63 }));
}

TEST (MidiGeneratorConditions, TriggerModeChangeEndsNotesFirst)
{
    MidiGeneratorRig rig;
    rig.cut (0, 8);
    rig.gates (0, { 0 });
    ASSERT_EQ (rig.block().size(), 1u);

    rig.set ("midi_trigger", 1.0f);
    // The first tick of the grid falls at the start of the block that switches mode, so the note
    // is struck again at once. It would be due to end at 3512; the way back to threshold mode
    // drops that entry, as the last check shows.
    EXPECT_EQ (rig.block(), (Events { off (512, 1, 48), on (512, 1, 48, 40) }));

    rig.set ("midi_trigger", 0.0f);
    const auto back = rig.block();
    ASSERT_EQ (back.size(), 2u);
    EXPECT_EQ (back[0], off (1024, 1, 48));
    EXPECT_EQ (back[1], on (1024, 1, 48, 40));
    EXPECT_EQ (rig.generator.getPendingOffCount(), 0);
}

TEST (MidiGeneratorConditions, LosingTheFrameEndsNotesAndResetsTheGates)
{
    for (const auto trigger : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (trigger < 0.5f ? "threshold" : "grid");
        MidiGeneratorRig rig;
        rig.set ("midi_trigger", trigger);
        rig.set ("midi_gate", 1.0f);
        rig.cut (0, 8);
        rig.gates (0, { 0 });
        ASSERT_EQ (rig.block().size(), 1u);

        rig.snapshot.hasFrame = false;
        EXPECT_EQ (rig.block(), (Events { off (512, 1, 48) }));
        EXPECT_EQ (rig.generator.getPendingOffCount(), 0);
        EXPECT_TRUE (rig.blocks (30).empty());

        // The segment never fell, yet it starts again with the frame.
        rig.snapshot.hasFrame = true;
        // 12 blocks are 6144 samples, more than a sixteenth of 6000, so in grid mode a tick falls
        // within them wherever the clock stands.
        EXPECT_EQ (notesStarted (rig.blocks (12)), (std::vector<int> { 48 }));
    }
}

TEST (MidiGeneratorConditions, VideoStopInThresholdModeKeepsTheGates)
{
    MidiGeneratorRig rig;
    rig.cut (0, 8);
    rig.gates (0, { 0 });
    ASSERT_EQ (rig.block().size(), 1u);

    rig.snapshot.playing = false;
    EXPECT_EQ (rig.block(), (Events { off (512, 1, 48) }));

    // A segment still on does not restart; one that rises while paused does.
    rig.gates (0, { 0, 7 });
    EXPECT_EQ (rig.block(), (Events { on (1024, 1, 84, 40) }));
    rig.snapshot.playing = true;
    EXPECT_TRUE (rig.block().empty());

    rig.gates (0, { 7 });
    // The pause already ended segment 0's note, so its fall sends no second note-off; it only
    // makes the next rise count. Segment 7 goes on holding 84.
    EXPECT_TRUE (rig.block().empty());
    rig.gates (0, { 0, 7 });
    EXPECT_EQ (rig.block(), (Events { on (2560, 1, 48, 40) }));
}

TEST (MidiGeneratorConditions, NotesSoundingAtPrepareEndInTheNextBlock)
{
    for (const auto midiOn : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (midiOn > 0 ? "MIDI Out on" : "MIDI Out off after prepare");
        MidiGeneratorRig rig;
        rig.cut (0, 8);
        rig.gates (0, { 0 });
        ASSERT_EQ (rig.block().size(), 1u);

        // prepare is given no buffer to write to, so the note-off has to wait for the next block,
        // and it must come even when the output has been switched off in between.
        rig.generator.prepare (44100.0);
        rig.set ("midi_on", midiOn);
        auto events = rig.block();
        ASSERT_FALSE (events.empty());
        EXPECT_EQ (events[0], off (512, 1, 48));
        EXPECT_EQ (events.size(), midiOn > 0 ? 2u : 1u);   // on: the segment starts again
    }
}

TEST (MidiGeneratorConditions, EmptyBlockWritesNothingAndLosesNothing)
{
    MidiGeneratorRig rig;
    rig.cut (0, 8);
    rig.gates (0, { 0 });
    ASSERT_EQ (rig.block().size(), 1u);

    rig.set ("midi_on", 0.0f);
    // An event has no sample to sit on in an empty block. The switch-off must not be taken as done
    // here, or note 48 would sound for good.
    EXPECT_TRUE (rig.block (0).empty());
    EXPECT_EQ (rig.block(), (Events { off (512, 1, 48) }));
}

//==============================================================================
struct ControllerRig : MidiGeneratorRig
{
    ControllerRig() : MidiGeneratorRig (48000.0, true)
    {
        snapshot.overall[kHue] = 0.5f;          // slot 1: All Bars, Hue, CC 74
        snapshot.overall[kBrightness] = 0.25f;  // slot 2: All Bars, Brightness, CC 11
    }

    // Slots and bars count from 0 here, so index 0 is the slot called 1 in the constructor; a bar
    // number past the last bar, such as 9, means all bars.
    void slot (int index, bool isOn, float bar, float source, float number)
    {
        set (pid::ccId (index, "on"), isOn ? 1.0f : 0.0f);
        set (pid::ccId (index, "bar"), bar);
        set (pid::ccId (index, "src"), source);
        set (pid::ccId (index, "num"), number);
    }
};

TEST (MidiGeneratorControllers, DefaultSlotsSendOverallFeaturesOnceUntilTheyChange)
{
    ControllerRig rig;
    // Values are scaled by 127 and rounded: 0.5 gives 63.5 and so 64, 0.25 gives 31.75 and so 32.
    EXPECT_EQ (rig.block(), (Events { cc (0, 1, 74, 64), cc (0, 1, 11, 32) }));
    EXPECT_TRUE (rig.block().empty());
    EXPECT_TRUE (rig.block (512, false).empty());

    rig.snapshot.overall[kHue] = 0.6f;
    EXPECT_EQ (rig.block(), (Events { cc (1536, 1, 74, 76) }));

    // All Bars take bar 1's channel; a new channel or number sends again.
    rig.setBar (0, "channel", 3.0f);
    EXPECT_EQ (rig.block(), (Events { cc (2048, 3, 74, 76), cc (2048, 3, 11, 32) }));
    rig.set (pid::ccId (1, "num"), 7.0f);
    EXPECT_EQ (rig.block(), (Events { cc (2560, 3, 7, 32) }));
}

TEST (MidiGeneratorControllers, BarSlotsUseTheBarsFeaturesAndChannel)
{
    struct Case
    {
        const char* name;
        float bar, source, number;
        MidiEvent expected;
    };

    // Motion 1.5 is held at 1 and sent as 127; 0.1 gives 12.7 and so 13, and activity 0.4 gives
    // 50.8 and so 51. Controller number 200 becomes 127, with value 0 because that bar's
    // brightness is not set.
    const Case cases[] {
        { "bar 3 motion", 2, 7, 20, cc (0, 3, 20, 127) },
        { "negative bar counts as bar 1", -2, 7, 20, cc (0, 1, 20, 13) },
        { "source beyond the list is Activity", 1, 30, 20, cc (0, 2, 20, 51) },
        { "number is clamped", 1, 0, 200, cc (0, 2, 127, 0) },
        { "All Bars beyond 4", 9, 0, 1, cc (0, 1, 1, 32) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ControllerRig rig;
        rig.slot (0, true, c.bar, c.source, c.number);
        rig.slot (1, false, 0, 0, 0);

        for (int b = 0; b < 3; ++b)
            rig.cut (b, 4);

        rig.bar (0).features[kMotion] = 0.1f;
        rig.bar (1).features[kActivity] = 0.4f;
        rig.bar (2).features[kMotion] = 1.5f;

        EXPECT_EQ (rig.block(), (Events { c.expected }));
    }
}

TEST (MidiGeneratorControllers, InvalidBarSendsNothingAndKeepsTheMemory)
{
    ControllerRig rig;
    rig.slot (0, true, 1, 0, 30);
    rig.slot (1, false, 0, 0, 0);

    EXPECT_TRUE (rig.block().empty());

    rig.cut (1, 4).features[kBrightness] = 0.5f;
    EXPECT_EQ (rig.block(), (Events { cc (512, 2, 30, 64) }));

    rig.bar (1).valid = false;
    EXPECT_TRUE (rig.block().empty());

    rig.bar (1).valid = true;
    EXPECT_TRUE (rig.block().empty());
}

TEST (MidiGeneratorControllers, SlotTurnedOffAndOnSendsItsValueAgain)
{
    ControllerRig rig;
    ASSERT_EQ (rig.block().size(), 2u);

    rig.set (pid::ccId (0, "on"), 0.0f);
    EXPECT_TRUE (rig.block().empty());
    rig.set (pid::ccId (0, "on"), 1.0f);
    // Turning a slot off forgets what it last sent, unlike an invalid bar, so the unchanged 64
    // goes out again. The other slot keeps its memory and stays silent.
    EXPECT_EQ (rig.block(), (Events { cc (1024, 1, 74, 64) }));
}

TEST (MidiGeneratorControllers, MidiOutOffSilencesThemAndBackOnSendsEverySlot)
{
    ControllerRig rig;
    ASSERT_EQ (rig.block().size(), 2u);

    rig.set ("midi_on", 0.0f);
    rig.snapshot.overall[kHue] = 0.9f;
    EXPECT_TRUE (rig.blocks (3).empty());

    rig.set ("midi_on", 1.0f);
    // Brightness is unchanged, yet both slots send, because switching the output off clears their
    // memory. Hue 0.9 gives 114.3, sent as 114.
    EXPECT_EQ (rig.block(), (Events { cc (2048, 1, 74, 114), cc (2048, 1, 11, 32) }));
}

TEST (MidiGeneratorControllers, WithoutAFrameTheyHoldTheirLastValues)
{
    ControllerRig rig;
    rig.snapshot.hasFrame = false;
    EXPECT_TRUE (rig.block().empty());

    rig.snapshot.hasFrame = true;
    ASSERT_EQ (rig.block().size(), 2u);

    // The empty snapshot's zeros are not sent; with the frame back, only changes are.
    rig.snapshot.hasFrame = false;
    rig.snapshot.overall = {};
    EXPECT_TRUE (rig.blocks (3).empty());

    rig.snapshot.hasFrame = true;
    rig.snapshot.overall[kHue] = 0.5f;
    rig.snapshot.overall[kBrightness] = 0.3f;
    // Hue is back at 0.5, the value last sent, so it is left out; had the zeros been remembered it
    // would be sent again. Brightness 0.3 gives 38.1 and so 38.
    EXPECT_EQ (rig.block(), (Events { cc (2560, 1, 11, 38) }));
}

TEST (MidiGeneratorControllers, ComeAfterTheNotesOfTheBlock)
{
    ControllerRig rig;
    rig.cut (0, 8);
    rig.gates (0, { 0 });
    // All three events share sample 0. The buffer keeps equal positions in the order they were
    // added, so the rig's call order, process and then sendControllers, decides this.
    EXPECT_EQ (rig.block(), (Events { on (0, 1, 48, 40), cc (0, 1, 74, 64), cc (0, 1, 11, 32) }));
}

} // namespace
