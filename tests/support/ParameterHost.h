#pragma once

#include "core/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vd::test
{

/** The real parameter tree and its `ParamRefs`, without a processor's engines, for
    driving the audio-thread parts the way the processor does. */
class ParameterHost : public juce::AudioProcessor
{
public:
    ParameterHost() : state (*this, nullptr, "Vandrel", createParameterLayout()), refs (state) {}

    /** Stores a raw (unnormalised) value, as automation does, without range checks,
        so out-of-range values reach the reader too. */
    void set (const juce::String& id, float value)
    {
        auto* handle = state.getRawParameterValue (id);
        jassert (handle != nullptr);
        handle->store (value);
    }

    float get (const juce::String& id) const        { return state.getRawParameterValue (id)->load(); }

    const juce::String getName() const override                 { return "ParameterHost"; }
    void prepareToPlay (double, int) override                    {}
    void releaseResources() override                             {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override                 { return 0; }
    bool acceptsMidi() const override                            { return false; }
    bool producesMidi() const override                           { return false; }
    juce::AudioProcessorEditor* createEditor() override          { return nullptr; }
    bool hasEditor() const override                              { return false; }
    int getNumPrograms() override                                { return 1; }
    int getCurrentProgram() override                             { return 0; }
    void setCurrentProgram (int) override                        {}
    const juce::String getProgramName (int) override             { return {}; }
    void changeProgramName (int, const juce::String&) override   {}
    void getStateInformation (juce::MemoryBlock&) override       {}
    void setStateInformation (const void*, int) override         {}

    juce::AudioProcessorValueTreeState state;
    ParamRefs refs;
};

} // namespace vd::test
