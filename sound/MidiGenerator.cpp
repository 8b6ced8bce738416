/*
 * Turns scan snapshots into MIDI notes and controller events for the block being processed.
 * process first settles the cases that silence everything (output off, mode change, no frame,
 * playback stopped), rebuilds the table of playable notes, then hands over to one of two triggers:
 * segment on/off edges, or ticks of a beat grid. Both triggers share one counter per channel and
 * note and one count of sounding voices, which is what lets allNotesOff end notes from either of
 * them. Edge notes are remembered per segment until their off edge, grid notes in a pending list
 * with an off time. sendControllers works apart from the notes and sends a value only when
 * something about it has changed.
 */
#include "sound/MidiGenerator.h"
#include "sound/ControllerValue.h"
#include "sound/Scales.h"

#include <algorithm>
#include <cmath>

namespace vd
{

namespace
{
    // This value selects processGrid; process sends every other value to processThreshold.
    constexpr int kGridSyncMode = 1;

    /** Whole number nearest to x, halves away from zero. */
    int roundedInt (double x) noexcept
    {
        return (int) std::round (x);
    }

    void clearAll (std::array<std::array<bool, kMaxSegments>, kNumBars>& gates) noexcept
    {
        for (auto& bar : gates)
            bar.fill (false);
    }
}

MidiGenerator::MidiGenerator() = default;

void MidiGenerator::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    // A host may re-prepare while notes sound on its output. Their counters stay, so
    // the "all notes off" of the first block after this call ends them; everything
    // else starts afresh.
    for (auto& bar : held)
        bar.fill (HeldNote {});

    clearAll (prevGate);
    lastSegCount.fill (0);
    pendingCount = 0;
    // Controller numbers run from 0 to 127 and channels from 1 to 16, so -1 matches neither, and
    // the first reading of a slot that sends goes out.
    lastCcValue.fill (-1);
    lastCcNumber.fill (-1);
    lastCcChannel.fill (-1);
    freeBeatPos = 0.0;
    // Makes the next process call with the output on run allNotesOff. If the output is off by
    // then, the voice count, which is kept here, triggers it instead.
    wasOn = false;
    wasPlaying = false;
    wasActive = false;
    lastTriggerMode = -1;
}

//==============================================================================
void MidiGenerator::process (const Context& context, const ParamRefs& params, juce::MidiBuffer& out)
{
    // An empty block has no sample position for an event; the state waits for the next one.
    if (context.numSamples <= 0)
        return;

    const auto midiOn = readSwitch (params.midi_on);
    const auto triggerMode = readInt (params.midi_trigger);

    if (! midiOn)
    {
        if (wasOn || voices > 0)
            allNotesOff (out, 0, true);

        wasOn = false;
        // Forgets the sent values, so each controller is sent again once the output is back on,
        // even if its reading has not changed.
        lastCcValue.fill (-1);
        return;
    }

    if (! wasOn || triggerMode != lastTriggerMode)
    {
        allNotesOff (out, 0, true);
        wasOn = true;
        lastTriggerMode = triggerMode;
    }

    const auto& snapshot = *context.snapshot;

    if (! snapshot.hasFrame)
    {
        if (wasActive)
            allNotesOff (out, 0, true);

        wasActive = false;
        return;
    }

    wasActive = true;

    // The gates are kept, so a segment that stays on through the stop is not struck again until it
    // goes off and on, or its bar is re-cut.
    if (wasPlaying && ! snapshot.playing)
        allNotesOff (out, 0, false);

    wasPlaying = snapshot.playing;

    // Must come before either trigger runs, because noteForSegment indexes the table built here.
    rebuildScale (params);

    if (triggerMode == kGridSyncMode)
        processGrid (context, params, out);
    else
        processThreshold (context, params, out);
}

void MidiGenerator::rebuildScale (const ParamRefs& params)
{
    const auto key = readInt (params.midi_root);
    const auto mask = kScales[(size_t) juce::jlimit (0, kNumScales - 1, readInt (params.midi_scale))].mask;
    auto low = juce::jlimit (0, 127, readInt (params.midi_low));
    auto high = juce::jlimit (0, 127, readInt (params.midi_high));

    if (low > high)
        std::swap (low, high);

    scaleCount = 0;

    for (int note = low; note <= high; ++note)
    {
        // The remainder of a negative number is negative in C++, hence the second step: note 2
        // with key 9 gives -7, then 5, which is the bit tested in the mask.
        const auto pitchClass = ((note - key) % 12 + 12) % 12;

        if ((mask >> pitchClass) & 1)
            scaleNotes[(size_t) scaleCount++] = (uint8_t) note;
    }

    // A narrow range may hold no note of the scale. The table must never be empty, since
    // noteForSegment clamps its index to scaleCount - 1, so the lowest note stands in.
    if (scaleCount == 0)
    {
        scaleNotes[0] = (uint8_t) low;
        scaleCount = 1;
    }
}

MidiGenerator::NoteSettings MidiGenerator::readNoteSettings (const ParamRefs& params)
{
    // The sources are cast unchecked; a value outside the enum lands in the default branch of the
    // switches that use it. The polyphony is at least 1.
    return { (PitchSource) readInt (params.midi_pitch_src),
             (VelSource) readInt (params.midi_vel_src),
             readInt (params.midi_vel_min),
             readInt (params.midi_vel_max),
             juce::jlimit (1, kMaxPolyphony, readInt (params.midi_maxpoly)) };
}

//==============================================================================
void MidiGenerator::processThreshold (const Context& context, const ParamRefs& params, juce::MidiBuffer& out)
{
    // Edges exist only between two snapshots; a repeated one changes nothing.
    if (! context.newSnapshot)
        return;

    const auto settings = readNoteSettings (params);

    for (int b = 0; b < kNumBars; ++b)
    {
        const auto& bar = context.snapshot->bars[(size_t) b];
        auto& barHeld = held[(size_t) b];
        auto& barGates = prevGate[(size_t) b];
        // An invalid bar counts as having no segments, so the comparison below releases whatever
        // it still held.
        const auto count = bar.valid ? juce::jlimit (0, kMaxSegments, (int) bar.segmentCount) : 0;

        // Segment j of a re-cut bar is another place on the picture: end what the old cut held.
        if (count != lastSegCount[(size_t) b])
        {
            for (auto& slot : barHeld)
            {
                if (slot.note >= 0)
                    stopNote (out, slot.channel, slot.note, 0);

                slot = {};
            }

            barGates.fill (false);
            lastSegCount[(size_t) b] = count;
        }

        if (count == 0)
            continue;

        const auto& barParams = params.bars[(size_t) b];
        const auto channel = juce::jlimit (1, 16, readInt (barParams.channel));
        const auto octave = readInt (barParams.octave);

        for (int j = 0; j < count; ++j)
        {
            const auto& segment = bar.segments[(size_t) j];
            auto& slot = barHeld[(size_t) j];

            if (segment.on && ! barGates[(size_t) j])
            {
                const auto note = noteForSegment (segment, j, count, settings.pitchSource, octave);
                const auto velocity = velocityForSegment (segment, settings.velSource, settings.velMin, settings.velMax);

                // When the polyphony is full the slot stays empty, yet the gate is still stored
                // below. The segment therefore does not try again on later snapshots, only at its
                // next on edge.
                if (startNote (out, channel, note, velocity, 0, settings.maxPoly))
                    slot = { note, channel };
            }
            else if (! segment.on && barGates[(size_t) j] && slot.note >= 0)
            {
                // The stored channel and note, so edits made meanwhile never leave a note hanging.
                stopNote (out, slot.channel, slot.note, 0);
                slot = {};
            }

            barGates[(size_t) j] = segment.on;
        }
    }
}

void MidiGenerator::processGrid (const Context& context, const ParamRefs& params, juce::MidiBuffer& out)
{
    const auto numSamples = context.numSamples;
    const auto& snapshot = *context.snapshot;
    // A tempo of 1 or less falls back to 120. At 48000 Hz and 120 beats per minute a beat is 24000
    // samples.
    const auto samplesPerBeat = sampleRate * 60.0 / (context.bpm > 1.0 ? context.bpm : 120.0);
    const auto gridBeats = kGridBeats[(size_t) juce::jlimit (0, (int) kGridBeats.size() - 1, readInt (params.midi_grid))];
    // A gate value of 0.5 on a grid of 0.25 beats, at 24000 samples per beat, lasts 3000 samples.
    // The minimum of one sample keeps the off after its on.
    const auto gateSamples = std::max ((int64_t) 1, (int64_t) (readFloat (params.midi_gate) * gridBeats * samplesPerBeat));

    const auto onHostClock = context.hostPlaying && context.hostHasPpq;

    // Taking over the host position in each block also means that the free clock carries on from
    // there when the host stops.
    if (onHostClock)
        freeBeatPos = context.ppq;

    const auto start = freeBeatPos;
    const auto end = start + numSamples / samplesPerBeat;

    if (snapshot.playing)
    {
        if (! onHostClock)
            freeBeatPos = end;

        const auto settings = readNoteSettings (params);

        // A tick within rounding of the block start belongs to this block, not the previous one.
        auto tickIndex = std::ceil (start / gridBeats - 1e-9);

        // Each tick is multiplied out from its index, so rounding errors don't add up. With a grid
        // of 0.25 and 24000 samples per beat, a block starting at beat 0.99 gets index 4, tick 1.0
        // and sample 240.
        for (auto tick = gridBeats * tickIndex; tick < end; tick = gridBeats * ++tickIndex)
        {
            // Rounding can reach numSamples for a tick just before the end, so the position is
            // held inside the block.
            const auto pos = juce::jlimit (0, numSamples - 1, roundedInt ((tick - start) * samplesPerBeat));

            // Offs due at the tick go first, so a note ending there can be struck again.
            flushPendingOffs (out, pos);

            for (int b = 0; b < kNumBars; ++b)
            {
                const auto& bar = snapshot.bars[(size_t) b];

                if (! bar.valid)
                    continue;

                const auto& barParams = params.bars[(size_t) b];
                const auto channel = juce::jlimit (1, 16, readInt (barParams.channel));
                const auto count = juce::jlimit (0, kMaxSegments, (int) bar.segmentCount);
                const auto octave = readInt (barParams.octave);

                for (int j = 0; j < count; ++j)
                {
                    const auto& segment = bar.segments[(size_t) j];

                    if (! segment.on)
                        continue;

                    const auto note = noteForSegment (segment, j, count, settings.pitchSource, octave);
                    auto& noteHolders = countOf (channel, note);

                    // A note still sounding is neither struck again nor lengthened.
                    if (noteHolders > 0)
                        continue;

                    // A note without a pending entry would never be ended, so none is started once
                    // the list is full.
                    if (pendingCount >= kMaxPendingOffs)
                        break;

                    if (voices >= settings.maxPoly)
                        continue;

                    const auto velocity = velocityForSegment (segment, settings.velSource, settings.velMin, settings.velMax);
                    out.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), pos);
                    noteHolders = 1;
                    ++voices;
                    // The off time counts from the start of this block and may lie well beyond its
                    // end.
                    pending[(size_t) pendingCount++] = { note, channel, pos + gateSamples };
                }
            }
        }
    }

    // Ends the notes due after the last tick, or in a block without ticks.
    flushPendingOffs (out, numSamples - 1);

    // Moves the remaining times to the start of the next block: an off at sample 700 of a
    // 512-sample block becomes 188.
    for (int i = 0; i < pendingCount; ++i)
        pending[(size_t) i].offSample -= numSamples;
}

void MidiGenerator::flushPendingOffs (juce::MidiBuffer& out, int64_t upTo)
{
    int i = 0;

    while (i < pendingCount)
    {
        auto& entry = pending[(size_t) i];

        if (entry.offSample > upTo)
        {
            ++i;
            continue;
        }

        if (auto& holders = countOf (entry.channel, entry.note); holders > 0 && --holders == 0)
        {
            out.addEvent (juce::MidiMessage::noteOff (entry.channel, entry.note), (int) std::max ((int64_t) 0, entry.offSample));
            --voices;
        }

        // The last entry fills the gap and i stays put, so the moved entry is examined next. The
        // list is therefore in no particular order.
        entry = pending[(size_t) --pendingCount];
    }
}

//==============================================================================
void MidiGenerator::allNotesOff (juce::MidiBuffer& out, int samplePos, bool resetGates)
{
    // Walks the counters rather than the held slots or the pending list, so notes that outlived
    // prepare are found too. A note with several holders gets a single off.
    for (int channel = 1; channel <= 16; ++channel)
    {
        for (int note = 0; note < 128; ++note)
        {
            auto& holders = countOf (channel, note);

            if (holders > 0)
            {
                out.addEvent (juce::MidiMessage::noteOff (channel, note), samplePos);
                holders = 0;
            }
        }
    }

    voices = 0;
    pendingCount = 0;

    for (auto& bar : held)
        bar.fill (HeldNote {});

    // With the gates cleared, segments that are already on count as new edges at the next snapshot
    // and strike again.
    if (resetGates)
    {
        clearAll (prevGate);
        lastSegCount.fill (0);
    }
}

bool MidiGenerator::startNote (juce::MidiBuffer& out, int channel, int note, int velocity, int samplePos, int maxPoly)
{
    auto& holders = countOf (channel, note);

    // Several segments can map to the same note. Later ones only add a holder and report success,
    // so each caller stores the note and gives it back through stopNote; the off goes out with the
    // last holder.
    if (holders > 0)
    {
        if (holders < 255)
            ++holders;

        return true;
    }

    // The limit counts sounding notes, not holders, so joining a note above is possible even when
    // the polyphony is full.
    if (voices >= maxPoly)
        return false;

    out.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), samplePos);
    holders = 1;
    ++voices;
    return true;
}

void MidiGenerator::stopNote (juce::MidiBuffer& out, int channel, int note, int samplePos)
{
    auto& holders = countOf (channel, note);

    // Without this check a note already ended elsewhere would take the counter below zero.
    if (holders == 0)
        return;

    if (--holders == 0)
    {
        out.addEvent (juce::MidiMessage::noteOff (channel, note), samplePos);
        --voices;
    }
}

int MidiGenerator::noteForSegment (const SegmentData& segment, int segmentIndex, int segmentCount,
                                   PitchSource source, int octave) const
{
    auto v = 0.5f;

    switch (source)
    {
        case PitchSource::Hue:        v = segment.hue; break;
        case PitchSource::Brightness: v = segment.brightness; break;
        case PitchSource::Position:   v = segmentCount >= 2 ? (float) segmentIndex / (float) (segmentCount - 1) : 0.5f; break;
        default:                      break;
    }

    // The clamped reading picks a place in the table: with 15 notes, 0.5 gives index 7. Equal
    // steps of the reading are thus equal steps along the scale, not in semitones.
    v = juce::jlimit (0.0f, 1.0f, v);
    const auto index = juce::jlimit (0, scaleCount - 1, (int) std::round ((float) (scaleCount - 1) * v));
    // The octave is added after the lookup, so the result may leave the low to high range but
    // stays a valid MIDI note.
    return juce::jlimit (0, 127, scaleNotes[(size_t) index] + 12 * octave);
}

int MidiGenerator::velocityForSegment (const SegmentData& segment, VelSource source, int velMin, int velMax) const
{
    // Stays 1 for a fixed velocity, which yields the larger of the two bounds.
    auto v = 1.0f;

    switch (source)
    {
        case VelSource::Brightness: v = segment.brightness; break;
        case VelSource::Contrast:   v = segment.contrast; break;
        case VelSource::Motion:     v = segment.motion; break;
        case VelSource::Saturation: v = segment.saturation; break;
        case VelSource::Fixed:
        default:                    break;
    }

    // The range runs from the smaller bound to the larger whichever way round they are set.
    const auto velocity = v * (float) std::abs (velMax - velMin) + (float) std::min (velMin, velMax);
    // Bounds of 40 and 100 with a reading of 0.5 give 70. The floor is 1 because a note-on with
    // velocity 0 means note-off in MIDI.
    return juce::jlimit (1, 127, (int) std::round (velocity));
}

//==============================================================================
void MidiGenerator::sendControllers (const Context& context, const ParamRefs& params, juce::MidiBuffer& out)
{
    // Controllers follow the picture: with the output off or nothing to scan they stay
    // where they are rather than falling to the zeros of an empty snapshot.
    if (context.numSamples <= 0 || ! readSwitch (params.midi_on) || ! context.snapshot->hasFrame)
        return;

    const auto& snapshot = *context.snapshot;

    for (int slot = 0; slot < kNumCcSlots; ++slot)
    {
        const auto& slotParams = params.ccs[(size_t) slot];
        const auto s = (size_t) slot;

        if (! readSwitch (slotParams.on))
        {
            // Makes the slot send its current value as soon as it is switched on again.
            lastCcValue[s] = -1;
            continue;
        }

        const auto reading = controllerValue (snapshot, readInt (slotParams.bar), readInt (slotParams.src));

        if (! reading.sends)
            continue;

        const auto value = reading.value;
        const auto number = juce::jlimit (0, 127, readInt (slotParams.num));
        const auto channel = juce::jlimit (1, 16, readInt (params.bars[(size_t) reading.channelBar].channel));

        // The number and channel are compared as well, so a slot pointed at another controller
        // sends its value there at once, even if the value is the same.
        if (value != lastCcValue[s] || number != lastCcNumber[s] || channel != lastCcChannel[s])
        {
            out.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), 0);
            lastCcValue[s] = value;
            lastCcNumber[s] = number;
            lastCcChannel[s] = channel;
        }
    }
}

} // namespace vd
