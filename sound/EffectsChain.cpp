#include "sound/EffectsChain.h"

#include <cmath>

namespace vd
{

namespace
{
    // The filter's coefficients cost a tan() each; recomputing them every 32 samples
    // follows a sweep closely enough without paying that per sample.
    constexpr int kFilterChunkSamples = 32;

    constexpr double kFilterRampSeconds = 0.03;
    constexpr double kDelayTimeRampSeconds = 0.12;
    constexpr double kLevelRampSeconds = 0.05;

    constexpr double kDelayLineSeconds = 4.0;
    constexpr double kFeedbackLowPassHz = 5000.0;
    constexpr float kMaxFeedback = 0.95f;

    constexpr float kMaxShimmerGain = 0.45f;

    // The shimmer loop runs through the reverb, whose gain reaches about 12 at DC and
    // wherever several of its combs resonate together, so the loop must lose at every
    // frequency that the octave shifter maps onto itself, or the tail never dies. DC
    // is one (the shifter passes it at unity): a blocker takes it out, and with it the
    // slow drifts that would take many round trips to climb out of the bass. The
    // others lie where the octave folds back about Nyquist (a third of the rate maps
    // onto itself): a low-pass at most an octave below a quarter of the rate takes
    // them out, while the octave the shimmer adds to the body of the tail passes.
    constexpr double kShimmerDcCornerHz = 20.0;
    constexpr double kShimmerToneHz = 6000.0;
    constexpr double kShimmerToneMaxRateRatio = 0.125;

    int rampSamples (double seconds, double sampleRate)
    {
        return (int) std::floor (seconds * sampleRate);
    }

    juce::dsp::StateVariableTPTFilterType filterTypeFor (int type)
    {
        switch (type)
        {
            case 1:  return juce::dsp::StateVariableTPTFilterType::highpass;
            case 2:  return juce::dsp::StateVariableTPTFilterType::bandpass;
            default: return juce::dsp::StateVariableTPTFilterType::lowpass;
        }
    }

    // Wet only: the chain adds the reverb to the signal itself, at its own smoothed mix.
    juce::Reverb::Parameters reverbSettings (const EffectsChain::Params& params)
    {
        juce::Reverb::Parameters settings;
        settings.roomSize = juce::jlimit (0.0f, 1.0f, params.roomSize);
        settings.damping = juce::jlimit (0.0f, 1.0f, params.damping);
        settings.wetLevel = 0.33f;
        settings.dryLevel = 0.0f;
        settings.width = 1.0f;
        settings.freezeMode = 0.0f;
        return settings;
    }
}

void EffectsChain::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    const auto blockSize = juce::jmax (0, maximumBlockSize);

    filter.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, blockSize), 2 });
    cutoffSmoothed.reset (rampSamples (kFilterRampSeconds, sampleRate));
    resonanceSmoothed.reset (rampSamples (kFilterRampSeconds, sampleRate));
    cutoffSmoothed.setCurrentAndTargetValue (6000.0f);
    resonanceSmoothed.setCurrentAndTargetValue (0.7f);

    delayBuffer.setSize (2, (int) (kDelayLineSeconds * sampleRate) + 4);

    delayTimeSmoothed.reset (rampSamples (kDelayTimeRampSeconds, sampleRate));

    for (auto* smoother : { &delayMixSmoothed, &feedbackSmoothed, &reverbMixSmoothed, &shimmerSmoothed })
        smoother->reset (rampSamples (kLevelRampSeconds, sampleRate));

    // The reverb glides its own gains from whatever it was last given; handing it the
    // wet-only settings before the rate makes it start there instead of fading the
    // dry signal out over its first block.
    reverb.setParameters (reverbSettings (Params{}));
    reverb.setSampleRate (sampleRate);
    wetBuffer.setSize (2, blockSize);
    shimmerBuffer.setSize (2, blockSize);

    shifterL.prepare (sampleRate);
    shifterR.prepare (sampleRate);
    shimmerDcL.prepare (sampleRate, kShimmerDcCornerHz);
    shimmerDcR.prepare (sampleRate, kShimmerDcCornerHz);
    shimmerTone.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, blockSize), 2 });
    shimmerTone.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    shimmerTone.setResonance (1.0f / juce::MathConstants<float>::sqrt2);
    shimmerTone.setCutoffFrequency ((float) juce::jmin (kShimmerToneHz, kShimmerToneMaxRateRatio * sampleRate));

    reset();
}

void EffectsChain::reset()
{
    filter.reset();

    delayBuffer.clear();
    delayWritePos = 0;
    feedbackState = {};

    reverb.reset();
    wetBuffer.clear();
    shimmerBuffer.clear();
    resetShimmer();
}

void EffectsChain::resetShimmer()
{
    shifterL.reset();
    shifterR.reset();
    shimmerDcL.reset();
    shimmerDcR.reset();
    shimmerTone.reset();
}

void EffectsChain::process (juce::AudioBuffer<float>& buffer, const Params& params)
{
    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() < 2 || numSamples <= 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    if (params.filterOn)
        processFilter (left, right, numSamples, params);

    // A stage that was off keeps its memory untouched; clearing it when the stage
    // comes back stops stale echoes or an old tail from sounding again.
    if (params.delayOn)
    {
        if (! delayActive)
        {
            delayBuffer.clear();
            feedbackState = {};
        }

        processDelay (left, right, numSamples, params);
    }

    delayActive = params.delayOn;

    if (params.reverbOn)
    {
        if (! reverbActive)
        {
            // The shimmer's lines and filters still hold the old tail too; left alone,
            // they would feed it back.
            reverb.reset();
            shimmerBuffer.clear();
            resetShimmer();
        }

        processReverb (left, right, numSamples, params);
    }

    reverbActive = params.reverbOn;
}

void EffectsChain::processFilter (float* left, float* right, int numSamples, const Params& params)
{
    filter.setType (filterTypeFor (params.filterType));

    const auto r = juce::jlimit (0.0f, 1.0f, params.reso);
    cutoffSmoothed.setTargetValue (juce::jlimit (20.0f, (float) (0.45 * sampleRate), params.cutoffHz));
    resonanceSmoothed.setTargetValue (0.6f + 11.0f * r * r);

    for (int start = 0; start < numSamples; start += kFilterChunkSamples)
    {
        const auto end = juce::jmin (numSamples, start + kFilterChunkSamples);
        const auto length = end - start;

        filter.setCutoffFrequency (cutoffSmoothed.skip (length));
        filter.setResonance (resonanceSmoothed.skip (length));

        for (int i = start; i < end; ++i)
        {
            left[i] = filter.processSample (0, left[i]);
            right[i] = filter.processSample (1, right[i]);
        }
    }

    filter.snapToZero();
}

void EffectsChain::processDelay (float* left, float* right, int numSamples, const Params& params)
{
    const auto length = delayBuffer.getNumSamples();

    // Only an unprepared chain has no line to run on.
    if (length < 3)
        return;

    const auto targetDelay = juce::jlimit (1.0, (double) (length - 2), params.delaySeconds * sampleRate);
    delayTimeSmoothed.setTargetValue ((float) targetDelay);

    // A fresh chain starts at its delay time instead of sweeping up from zero.
    if (delayTimeSmoothed.getCurrentValue() < 1.0f)
        delayTimeSmoothed.setCurrentAndTargetValue ((float) targetDelay);

    delayMixSmoothed.setTargetValue (juce::jlimit (0.0f, 1.0f, params.delayMix));
    feedbackSmoothed.setTargetValue (juce::jlimit (0.0f, kMaxFeedback, params.feedback));

    const auto k = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * kFeedbackLowPassHz / sampleRate));
    const auto pingPong = params.pingPong;

    auto* lineL = delayBuffer.getWritePointer (0);
    auto* lineR = delayBuffer.getWritePointer (1);
    auto w = delayWritePos;
    auto sL = feedbackState[0];
    auto sR = feedbackState[1];

    for (int n = 0; n < numSamples; ++n)
    {
        const auto t = delayTimeSmoothed.getNextValue();
        const auto m = delayMixSmoothed.getNextValue();
        const auto f = feedbackSmoothed.getNextValue();

        auto r = (double) w - (double) t;

        if (r < 0.0)
            r += length;

        const auto i = (int) r;
        const auto j = i + 1 == length ? 0 : i + 1;
        const auto phi = (float) (r - i);

        const auto dL = lineL[i] + phi * (lineL[j] - lineL[i]);
        const auto dR = lineR[i] + phi * (lineR[j] - lineR[i]);

        sL += k * (dL - sL);
        sR += k * (dR - sR);

        const auto inL = left[n];
        const auto inR = right[n];

        if (pingPong)
        {
            // The input enters the left line only; each line feeds the other.
            lineL[w] = 0.5f * (inL + inR) + f * sR;
            lineR[w] = f * sL;
        }
        else
        {
            lineL[w] = inL + f * sL;
            lineR[w] = inR + f * sR;
        }

        left[n] = inL + m * dL;
        right[n] = inR + m * dR;

        if (++w == length)
            w = 0;
    }

    delayWritePos = w;
    feedbackState = { sL, sR };
}

void EffectsChain::processReverb (float* left, float* right, int numSamples, const Params& params)
{
    // The scratch buffers were sized for the longest block announced in prepare();
    // a longer one goes without reverb rather than allocate on the audio thread.
    if (numSamples > wetBuffer.getNumSamples())
        return;

    reverb.setParameters (reverbSettings (params));
    reverbMixSmoothed.setTargetValue (juce::jlimit (0.0f, 1.0f, params.reverbMix));
    shimmerSmoothed.setTargetValue (juce::jlimit (0.0f, 1.0f, params.shimmer) * kMaxShimmerGain);

    auto* wetL = wetBuffer.getWritePointer (0);
    auto* wetR = wetBuffer.getWritePointer (1);
    auto* shimmerL = shimmerBuffer.getWritePointer (0);
    auto* shimmerR = shimmerBuffer.getWritePointer (1);

    // tanh keeps the shimmer's feedback bounded however loud the tail grows.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto g = shimmerSmoothed.getNextValue();
        wetL[i] = left[i] + std::tanh (g * shimmerL[i]);
        wetR[i] = right[i] + std::tanh (g * shimmerR[i]);
    }

    reverb.processStereo (wetL, wetR, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        shimmerL[i] = shimmerTone.processSample (0, shimmerDcL.process (shifterL.process (wetL[i])));
        shimmerR[i] = shimmerTone.processSample (1, shimmerDcR.process (shifterR.process (wetR[i])));

        const auto m = reverbMixSmoothed.getNextValue();
        left[i] += m * wetL[i];
        right[i] += m * wetR[i];
    }

    shimmerTone.snapToZero();
}

} // namespace vd
