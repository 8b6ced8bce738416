#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace vd
{

/** Bytes an event of `numBytes` takes inside a juce::MidiBuffer: its position, its size
    and its data. */
constexpr int storedEventSize (int numBytes) noexcept
{
    return (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + numBytes;
}

/** Adds the events of `source` in [0, numSamples) to `target`, in order, as long as they
    fit into `capacityBytes`, the room reserved for `target`; the rest are dropped rather
    than allocated for. Returns how many went in: the first ones from position 0 on. For
    the audio thread. */
int addEventsWithin (juce::MidiBuffer& target, int capacityBytes, const juce::MidiBuffer& source, int numSamples) noexcept;

/** Hands a block's MIDI out through the host's buffer without growing it on the audio
    thread. Hosts reserve little room, or none (JUCE's standalone player), for what a
    plug-in adds, and a juce::MidiBuffer does not tell how much it has. So the output is
    written into a buffer reserved here and traded into the host's buffer object with
    swapWith, while the host's own storage is kept aside until the next `prepare`. A host
    buffer that comes back holding storage handed out before (the same object, next
    block) is written in place, as its room is known. */
class MidiHandOver
{
public:
    MidiHandOver() = default;

    /** Reserves the buffers, each of `bytes`, and frees the hosts' storage kept aside.
        Never while a block runs. */
    void prepare (int bytes);

    /** Appends the events of `events` in [0, numSamples) to `hostMidi`, after the events
        it holds. Audio thread: never allocates or frees. The events of a block are
        dropped, and the host's left as they are, before `prepare`, when the host's own
        events fill more than the room reserved, and when a host hands over a new buffer
        every block and every reserved one is out. */
    void handOut (juce::MidiBuffer& hostMidi, const juce::MidiBuffer& events, int numSamples) noexcept;

private:
    /** Enough for hosts that take turns with two or three buffers. */
    static constexpr int kSlots = 4;

    struct Slot
    {
        juce::MidiBuffer buffer;          // reserved and ours, or the host's storage kept aside
        const juce::uint8* out = nullptr; // while handed out: where our storage now is
    };

    std::array<Slot, kSlots> slots;
    int capacity = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiHandOver)
};

} // namespace vd
