#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vd::test
{

/** A sine of the given frequency, starting at phase 0. */
inline std::vector<float> sine (double hz, double sampleRate, int numSamples, float amplitude = 1.0f)
{
    std::vector<float> out ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);

    return out;
}

/** Uniform white noise in [-amplitude, amplitude] on every channel, from a fixed seed. */
inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::int64 seed, float amplitude = 1.0f)
{
    juce::Random random (seed);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

inline double rms (const float* data, int numSamples)
{
    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += (double) data[i] * data[i];

    return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
}

inline float peak (const float* data, int numSamples)
{
    auto biggest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        biggest = std::max (biggest, std::abs (data[i]));

    return biggest;
}

inline bool allFinite (const float* data, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (data[i]))
            return false;

    return true;
}

/** Magnitude spectrum of the first 2^order samples, Hann-windowed; bin b lies at
    b * sampleRate / 2^order Hz. */
inline std::vector<float> magnitudeSpectrum (const float* data, int order)
{
    const auto size = 1 << order;
    std::vector<float> work ((size_t) (2 * size), 0.0f);

    for (int i = 0; i < size; ++i)
        work[(size_t) i] = data[i] * 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size));

    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (work.data(), true);
    work.resize ((size_t) (size / 2 + 1));
    return work;
}

/** The frequency of the strongest bin of magnitudeSpectrum(), in Hz. */
inline double dominantFrequency (const float* data, int order, double sampleRate)
{
    const auto spectrum = magnitudeSpectrum (data, order);
    size_t best = 1;

    for (size_t b = 1; b < spectrum.size(); ++b)
        if (spectrum[b] > spectrum[best])
            best = b;

    return (double) best * sampleRate / (double) (1 << order);
}

} // namespace vd::test
