#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vd::test
{

/** A play head whose report the test sets before each block; `reportNothing`
    makes it return no position at all. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (reportNothing)
            return {};

        return info;
    }

    /** A running host: time, tempo, musical position and play state. */
    void setPlaying (double seconds, double bpm, double sampleRate)
    {
        info = {};
        info.setTimeInSeconds (seconds);
        info.setTimeInSamples ((int64_t) std::llround (seconds * sampleRate));
        info.setBpm (bpm);
        info.setPpqPosition (seconds * bpm / 60.0);
        info.setIsPlaying (true);
    }

    PositionInfo info;
    bool reportNothing = false;
};

} // namespace vd::test
