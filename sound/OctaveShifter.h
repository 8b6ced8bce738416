#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vd
{

/** Raises a signal by one octave with two delay-line taps half a window apart.

    Each tap reads the line twice as fast as it is written; its delay shrinks by one
    sample per sample and wraps once it reaches zero. The taps are cross-faded with
    sin² and cos² gains that vanish where a tap wraps, so the jumps are never heard
    and the gains always sum to one. */
class OctaveShifter
{
public:
    OctaveShifter() = default;

    /** Sizes the window (45 ms, kept within 512..8192 samples) and the line; allocates. */
    void prepare (double sampleRate);

    /** Clears the line and restarts the taps. */
    void reset();

    /** One sample in, one sample an octave higher out. */
    float process (float x) noexcept;

    /** The cross-fade window in samples. */
    float getWindowLength() const noexcept      { return window; }

    /** The length of the delay line in samples (a power of two). */
    int getBufferLength() const noexcept        { return (int) buffer.size(); }

private:
    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;
    float window = 2048.0f;
    float delay = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OctaveShifter)
};

} // namespace vd
