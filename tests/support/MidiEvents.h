#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ostream>
#include <vector>

namespace vd::test
{

/** One channel message of a MIDI buffer in a form tests can compare. */
struct MidiEvent
{
    enum Kind { NoteOn, NoteOff, Controller, Other };

    int64_t position = 0;   // sample position; tests that join blocks make it absolute
    Kind kind = Other;
    int channel = 0;
    int number = 0;         // note or controller number
    int value = 0;          // velocity or controller value

    bool operator== (const MidiEvent& other) const
    {
        return position == other.position && kind == other.kind && channel == other.channel
            && number == other.number && value == other.value;
    }
};

inline MidiEvent on (int64_t position, int channel, int note, int velocity)  { return { position, MidiEvent::NoteOn, channel, note, velocity }; }
inline MidiEvent off (int64_t position, int channel, int note)               { return { position, MidiEvent::NoteOff, channel, note, 0 }; }
inline MidiEvent cc (int64_t position, int channel, int number, int value)   { return { position, MidiEvent::Controller, channel, number, value }; }

/** The buffer's events in order, positions shifted by `offset`. Note-offs keep
    their velocity of 0 out of the comparison. */
inline std::vector<MidiEvent> eventsOf (const juce::MidiBuffer& buffer, int64_t offset = 0)
{
    std::vector<MidiEvent> events;

    for (const auto metadata : buffer)
    {
        const auto message = metadata.getMessage();
        MidiEvent event;
        event.position = metadata.samplePosition + offset;
        event.channel = message.getChannel();

        if (message.isNoteOn())
        {
            event.kind = MidiEvent::NoteOn;
            event.number = message.getNoteNumber();
            event.value = message.getVelocity();
        }
        else if (message.isNoteOff())
        {
            event.kind = MidiEvent::NoteOff;
            event.number = message.getNoteNumber();
        }
        else if (message.isController())
        {
            event.kind = MidiEvent::Controller;
            event.number = message.getControllerNumber();
            event.value = message.getControllerValue();
        }

        events.push_back (event);
    }

    return events;
}

inline std::ostream& operator<< (std::ostream& stream, const MidiEvent& e)
{
    static const char* const names[] = { "on", "off", "cc", "other" };
    return stream << names[e.kind] << "@" << e.position << " ch" << e.channel << " #" << e.number << " v" << e.value;
}

} // namespace vd::test
