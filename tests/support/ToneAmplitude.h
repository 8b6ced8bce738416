#pragma once

namespace vd::test
{

/** Amplitude of a sine of the given frequency in `count` samples (Goertzel's algorithm):
    1 for a full-scale sine, 0 where the frequency is absent. */
double toneAmplitude (const float* samples, int count, double frequency, double sampleRate);

} // namespace vd::test
