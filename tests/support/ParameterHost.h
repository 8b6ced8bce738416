#pragma once

#include "core/Parameters.h"
#include "support/TreeHost.h"

namespace vd::test
{

/** The real parameter tree and its `ParamRefs`, without a processor's engines, for
    driving the audio-thread parts the way the processor does. */
class ParameterHost : public TreeHost
{
public:
    ParameterHost() : TreeHost (createParameterLayout()), refs (state) {}

    /** Stores a raw (unnormalised) value, as automation does, without range checks,
        so out-of-range values reach the reader too. */
    void set (const juce::String& id, float value)
    {
        auto* handle = state.getRawParameterValue (id);
        jassert (handle != nullptr);
        handle->store (value);
    }

    float get (const juce::String& id) const        { return state.getRawParameterValue (id)->load(); }

    ParamRefs refs;
};

} // namespace vd::test
