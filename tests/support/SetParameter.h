#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vd::test
{

/** Sets a parameter to a plain value through its parameter object, as a host's
    automation or the editor does (the value is kept in range and listeners hear it). */
inline void setParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* parameter = state.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

} // namespace vd::test
