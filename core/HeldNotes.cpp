#include "core/HeldNotes.h"
#include "core/MidiHandOver.h"

namespace vd
{

void HeldNotes::follow (const juce::MidiBuffer& events, int numSamples) noexcept
{
    for (const auto metadata : events)
    {
        if (metadata.samplePosition >= numSamples)
            break;

        // Only short channel messages start or end notes; building a message from a long
        // system-exclusive event would allocate.
        if (metadata.numBytes > 3)
            continue;

        const auto message = metadata.getMessage();

        if (message.isNoteOn())
            held.set ((size_t) message.getNoteNumber());
        else if (message.isNoteOff())
            held.reset ((size_t) message.getNoteNumber());
        else if (message.isAllNotesOff() || message.isAllSoundOff())
            held.reset();
    }
}

void HeldNotes::releaseInto (juce::MidiBuffer& target, int capacityBytes, int samplePosition) noexcept
{
    if (held.none())
        return;

    for (int note = 0; note < 128; ++note)
    {
        if (! held[(size_t) note])
            continue;

        if (target.data.size() + storedEventSize (3) > capacityBytes)
            break;

        const juce::uint8 noteOff[] { 0x80, (juce::uint8) note, 0 };
        target.addEvent (noteOff, 3, samplePosition);
    }

    held.reset();
}

} // namespace vd
