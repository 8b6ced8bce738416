#include "core/MidiHandOver.h"

namespace vd
{

int addEventsWithin (juce::MidiBuffer& target, int capacityBytes, const juce::MidiBuffer& source, int numSamples) noexcept
{
    auto used = target.data.size();
    auto added = 0;

    for (auto it = source.findNextSamplePosition (0); it != source.cend(); ++it)
    {
        const auto event = *it;

        if (event.samplePosition >= numSamples || used + storedEventSize (event.numBytes) > capacityBytes)
            break;

        target.addEvent (event.data, event.numBytes, event.samplePosition);
        used = target.data.size();
        ++added;
    }

    return added;
}

void MidiHandOver::prepare (int bytes)
{
    capacity = bytes;

    // A buffer still out stays with its host, which will hand it back as any other.
    for (auto& slot : slots)
    {
        if (slot.out != nullptr)
            slot.buffer = juce::MidiBuffer();

        slot.out = nullptr;
        slot.buffer.ensureSize ((size_t) bytes);
    }
}

void MidiHandOver::handOut (juce::MidiBuffer& hostMidi, const juce::MidiBuffer& events, int numSamples) noexcept
{
    const auto* storage = hostMidi.data.begin();
    const auto hostBytes = hostMidi.data.size();

    // Nothing reserved yet, or more of the host's own events than the room reserved:
    // the host's buffer stays as it is, and this block's events are dropped.
    if (capacity == 0 || hostBytes > capacity)
        return;

    for (const auto& slot : slots)
    {
        if (storage != nullptr && storage == slot.out)
        {
            addEventsWithin (hostMidi, capacity, events, numSamples);
            return;
        }
    }

    for (auto& slot : slots)
    {
        if (slot.out != nullptr)
            continue;

        auto& output = slot.buffer;
        output.clear();
        output.data.addArray (storage, hostBytes);
        addEventsWithin (output, capacity, events, numSamples);
        hostMidi.swapWith (output);
        slot.out = hostMidi.data.begin();
        return;
    }
}

} // namespace vd
