#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <bitset>

namespace vd
{

/** The note numbers that a stream of MIDI has started and not yet ended, so that they
    can be let go of when that stream stops reaching its listener. Audio thread. */
class HeldNotes
{
public:
    /** Follows the events in [0, numSamples): a note-on holds its note, a note-off lets
        go of it, all-notes-off and all-sound-off let go of every note. */
    void follow (const juce::MidiBuffer& events, int numSamples) noexcept;

    /** Adds a note-off at `samplePosition` for each held note, as long as they fit into
        `capacityBytes` (the room reserved for `target`), and forgets them all. */
    void releaseInto (juce::MidiBuffer& target, int capacityBytes, int samplePosition) noexcept;

    void clear() noexcept               { held.reset(); }

private:
    std::bitset<128> held;
};

} // namespace vd
