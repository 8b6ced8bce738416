#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

namespace vd::test
{

/** One thing a host hears of a parameter: a gesture beginning or ending, or a new value. */
struct ParameterEvent
{
    enum Kind { begin, change, end };

    Kind kind;
    juce::String id;
    float value;   // the plain value after a change; 0 for gestures

    /** Values compare to 1e-4, the rounding of a value through the normalised range. */

    bool operator== (const ParameterEvent& other) const
    {
        return kind == other.kind && id == other.id && (kind != change || std::abs (value - other.value) < 1.0e-4f);
    }
};

void PrintTo (const ParameterEvent& event, std::ostream* os);

/** Listens to every parameter of a processor, as a host does, and records what it hears
    in order: the gestures that begin and end and every value written. */
class ParameterEvents : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterEvents (juce::AudioProcessor& processor);
    ~ParameterEvents() override;

    std::vector<ParameterEvent> events;

    /** The events without the values written, in order. */
    std::vector<ParameterEvent> gestures() const;

    /** The last value written to `id`, or `fallback` when none was. */
    float lastValue (const juce::String& id, float fallback = -1.0f) const;

private:
    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int index, bool gestureIsStarting) override;

    juce::AudioProcessor& processor;
};

/** A gesture event, for writing expected sequences. */
inline ParameterEvent began (const juce::String& id)                  { return { ParameterEvent::begin, id, 0.0f }; }
inline ParameterEvent ended (const juce::String& id)                  { return { ParameterEvent::end, id, 0.0f }; }
inline ParameterEvent wrote (const juce::String& id, float value)     { return { ParameterEvent::change, id, value }; }

} // namespace vd::test
