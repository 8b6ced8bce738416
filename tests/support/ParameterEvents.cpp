/*
 * Records what a processor's parameters report, listening to each of them for as long as the
 * recorder lives. The callbacks append to one list in order of arrival, and the queries read that
 * list without changing it. No lock guards the list, so callbacks and queries must not overlap on
 * different threads.
 */
#include "support/ParameterEvents.h"

#include <ostream>

namespace vd::test
{

void PrintTo (const ParameterEvent& event, std::ostream* os)
{
    static const char* const kinds[] { "begin", "change", "end" };
    *os << kinds[event.kind] << ' ' << event.id;

    if (event.kind == ParameterEvent::change)
        *os << " = " << event.value;
}

ParameterEvents::ParameterEvents (juce::AudioProcessor& p) : processor (p)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

ParameterEvents::~ParameterEvents()
{
    // Reads the processor again, so it must outlive this recorder.
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

std::vector<ParameterEvent> ParameterEvents::gestures() const
{
    std::vector<ParameterEvent> result;

    for (const auto& event : events)
        if (event.kind != ParameterEvent::change)
            result.push_back (event);

    return result;
}

float ParameterEvents::lastValue (const juce::String& id, float fallback) const
{
    // Searches from the newest event: after 0.2 and then 0.7 for one id, it returns 0.7.
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == ParameterEvent::change && it->id == id)
            return it->value;

    return fallback;
}

void ParameterEvents::parameterValueChanged (int index, float newValue)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    // The callback's value is normalised; on a linear range of 0 to 200, 0.25 is stored as 50.
    events.push_back ({ ParameterEvent::change, parameter->getParameterID(), parameter->convertFrom0to1 (newValue) });
}

void ParameterEvents::parameterGestureChanged (int index, bool gestureIsStarting)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    events.push_back ({ gestureIsStarting ? ParameterEvent::begin : ParameterEvent::end, parameter->getParameterID(), 0.0f });
}

} // namespace vd::test
