/*
 * Runs a two-value recurrence tuned to one frequency over the samples, then turns its final state
 * into an amplitude.
 */
#include "support/ToneAmplitude.h"

#include <algorithm>
#include <cmath>

namespace vd::test
{

double toneAmplitude (const float* samples, int count, double frequency, double sampleRate)
{
    if (count <= 0)
        return 0.0;

    const auto coefficient = 2.0 * std::cos (2.0 * 3.14159265358979323846 * frequency / sampleRate);
    double previous = 0.0, beforePrevious = 0.0;

    for (int i = 0; i < count; ++i)
    {
        const auto current = samples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }

    const auto power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // Whole cycles of a sine of amplitude A give a root of A * count / 2, hence the scaling;
    // clamping keeps rounding below zero from becoming NaN.
    return 2.0 * std::sqrt (std::max (power, 0.0)) / count;
}

} // namespace vd::test
