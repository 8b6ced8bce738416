#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <bitset>

namespace vd
{

/** The note numbers that a stream of MIDI has started in its listener and not yet ended,
    so that they can be let go of when that stream stops reaching the listener. Audio thread. */
class HeldNotes
{
public:
    /** Adds the events of `source` in [0, numSamples) to `target` as addEventsWithin does,
        and follows exactly those that went in: a note-on holds its note, a note-off lets
        go of it, all-notes-off and all-sound-off let go of every note. Bytes that make no
        well-formed note or controller message are passed on and otherwise ignored. */
    void addAndFollow (juce::MidiBuffer& target, int capacityBytes, const juce::MidiBuffer& source, int numSamples) noexcept;

    /** Adds a note-off at `samplePosition` for each held note, as long as they fit into
        `capacityBytes` (the room reserved for `target`), and forgets them all. */
    void releaseInto (juce::MidiBuffer& target, int capacityBytes, int samplePosition) noexcept;

    void clear() noexcept               { held.reset(); }

private:
    void follow (const juce::uint8* data, int numBytes) noexcept;

    std::bitset<128> held;
};

} // namespace vd
