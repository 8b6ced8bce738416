#include "core/HeldNotes.h"
#include "core/MidiHandOver.h"

namespace vd
{

void HeldNotes::addAndFollow (juce::MidiBuffer& target, int capacityBytes, const juce::MidiBuffer& source, int numSamples) noexcept
{
    // What did not fit never reached the listener: following it would let go, later, of
    // a note that someone else holds there.
    auto added = addEventsWithin (target, capacityBytes, source, numSamples);

    for (auto it = source.findNextSamplePosition (0); added > 0 && it != source.cend(); ++it, --added)
    {
        const auto event = *it;
        follow (event.data, event.numBytes);
    }
}

void HeldNotes::follow (const juce::uint8* data, int numBytes) noexcept
{
    // Note and controller messages are three bytes, each data byte below 128; a host or a
    // file may hand over anything else, which holds and ends nothing.
    if (numBytes != 3 || data[1] > 127 || data[2] > 127)
        return;

    const auto type = data[0] & 0xf0;
    const auto number = (size_t) data[1];

    if (type == 0x90 && data[2] > 0)
        held.set (number);
    else if (type == 0x80 || type == 0x90)
        held.reset (number);
    else if (type == 0xb0 && (number == 123 || number == 120))   // all notes off, all sound off
        held.reset();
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
