#pragma once

#include "core/Parameters.h"
#include "video/ScanSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace vd
{

/** Grid lengths in beats, in the order of the "Grid" parameter's choices. */
inline constexpr std::array<double, 6> kGridBeats { 1.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };

/** Turns scan snapshots into notes and controller messages on the audio thread.
    Everything lives in fixed arrays: it never allocates and never waits. */
class MidiGenerator
{
public:
    /** What the processor knows about the block being generated. */
    struct Context
    {
        const ScanSnapshot* snapshot = nullptr;   // never null when passed in
        bool newSnapshot = false;
        bool hostPlaying = false;
        bool hostHasPpq = false;
        double ppq = 0.0;
        double bpm = 120.0;
        int32_t numSamples = 0;
    };

    /** In the order of the "Pitch From" and "Velocity From" choices. */
    enum class PitchSource { Position, Hue, Brightness };
    enum class VelSource { Brightness, Contrast, Motion, Saturation, Fixed };

    MidiGenerator();

    /** Forgets the trigger, grid and controller state without writing anything. Notes
        that still sound are remembered only so the next block can end them. */
    void prepare (double newSampleRate);

    /** Writes the block's note messages into `out`, which the caller has cleared. */
    void process (const Context& context, const ParamRefs& params, juce::MidiBuffer& out);

    /** Writes a controller message for every active slot whose value, number or
        channel changed. Sends nothing while "MIDI Out" is off or there is no frame. */
    void sendControllers (const Context& context, const ParamRefs& params, juce::MidiBuffer& out);

    /** Number of notes sounding (distinct channel and note pairs). */
    int getVoiceCount() const noexcept      { return voices; }

    /** Number of grid note-offs still waiting. */
    int getPendingOffCount() const noexcept { return pendingCount; }

    static constexpr int kMaxPendingOffs = 512;
    static constexpr int kMaxPolyphony = 32;

private:
    struct HeldNote
    {
        int32_t note = -1;
        int32_t channel = 0;
    };

    struct PendingOff
    {
        int32_t note = 0;
        int32_t channel = 0;
        int64_t offSample = 0;
    };

    /** The settings both trigger modes read once per block. */
    struct NoteSettings
    {
        PitchSource pitchSource;
        VelSource velSource;
        int velMin, velMax, maxPoly;
    };

    void processThreshold (const Context& context, const ParamRefs& params, juce::MidiBuffer& out);
    void processGrid (const Context& context, const ParamRefs& params, juce::MidiBuffer& out);
    void flushPendingOffs (juce::MidiBuffer& out, int64_t upTo);

    void allNotesOff (juce::MidiBuffer& out, int samplePos, bool resetGates);
    bool startNote (juce::MidiBuffer& out, int channel, int note, int velocity, int samplePos, int maxPoly);
    void stopNote (juce::MidiBuffer& out, int channel, int note, int samplePos);
    int noteForSegment (const SegmentData& segment, int segmentIndex, int segmentCount,
                        PitchSource source, int octave) const;
    int velocityForSegment (const SegmentData& segment, VelSource source, int velMin, int velMax) const;

    void rebuildScale (const ParamRefs& params);
    static NoteSettings readNoteSettings (const ParamRefs& params);
    uint8_t& countOf (int channel, int note) noexcept { return noteCount[(size_t) channel - 1][(size_t) note]; }

    double sampleRate = 44100.0;
    std::array<uint8_t, 128> scaleNotes {};
    int32_t scaleCount = 0;
    std::array<std::array<HeldNote, kMaxSegments>, kNumBars> held {};
    std::array<std::array<bool, kMaxSegments>, kNumBars> prevGate {};
    std::array<int32_t, kNumBars> lastSegCount {};
    std::array<std::array<uint8_t, 128>, 16> noteCount {};
    int32_t voices = 0;
    std::array<PendingOff, kMaxPendingOffs> pending {};
    int32_t pendingCount = 0;
    std::array<int32_t, kNumCcSlots> lastCcValue {};
    std::array<int32_t, kNumCcSlots> lastCcNumber {};
    std::array<int32_t, kNumCcSlots> lastCcChannel {};
    double freeBeatPos = 0.0;
    bool wasOn = false;
    bool wasPlaying = false;
    bool wasActive = false;
    int32_t lastTriggerMode = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiGenerator)
};

} // namespace vd
