#pragma once

#include <juce_core/juce_core.h>

namespace vd
{

/** A one-pole high-pass that removes DC and the slowest drifts from a signal while
    passing everything audible: y[n] = x[n] - x[n-1] + r y[n-1]. */
class DcBlocker
{
public:
    DcBlocker() = default;

    /** Sets the corner frequency for this sample rate; the memory is cleared. */
    void prepare (double sampleRate, double cornerHz);

    /** Clears the memory. */
    void reset() noexcept;

    float process (float x) noexcept
    {
        const auto y = x - lastIn + pole * lastOut;
        lastIn = x;
        lastOut = y;
        return y;
    }

private:
    float pole = 0.0f;
    float lastIn = 0.0f;
    float lastOut = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DcBlocker)
};

} // namespace vd
