#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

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

/** A play head as JUCE's standalone player gives one: the sound device's samples since it
    started, as a time in samples and in seconds, and the machine's time; no tempo, no
    musical position, no play state. The device thread moves it on after each block. */
class DeviceClockPlayHead : public juce::AudioPlayHead
{
public:
    DeviceClockPlayHead (double startSeconds, double rate)
        : sampleRate (rate), samples ((int64_t) std::llround (startSeconds * rate)) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto now = samples.load();
        PositionInfo position;
        position.setTimeInSamples (now);
        position.setTimeInSeconds ((double) now / sampleRate);
        position.setHostTimeNs ((uint64_t) (juce::Time::getMillisecondCounterHiRes() * 1.0e6));
        return position;
    }

    void advance (int numSamples)   { samples += numSamples; }
    double seconds() const          { return (double) samples.load() / sampleRate; }

private:
    const double sampleRate;
    std::atomic<int64_t> samples;
};

} // namespace vd::test
