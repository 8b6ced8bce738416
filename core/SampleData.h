#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vd
{

/** A decoded sample or soundtrack: 1 or 2 channels, at most 180 s, at its own rate.
    Owned by whichever side holds its pointer; freed only on the message thread. */
struct SampleData
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 44100.0;
    juce::String name;
};

} // namespace vd
