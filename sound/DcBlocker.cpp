/*
 * Derives the filter's pole and clears its memory.
 */
#include "sound/DcBlocker.h"

#include <cmath>

namespace vd
{

void DcBlocker::prepare (double sampleRate, double cornerHz)
{
    // 20 Hz at 48 kHz gives about 0.9974.
    pole = (float) std::exp (-juce::MathConstants<double>::twoPi * cornerHz / sampleRate);
    reset();
}

void DcBlocker::reset() noexcept
{
    lastIn = 0.0f;
    lastOut = 0.0f;
}

} // namespace vd
