#pragma once

#include "sound/DcBlocker.h"
#include "sound/OctaveShifter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace vd
{

/** The effects that follow the grains: a state-variable filter, a tempo-synchronised
    stereo or ping-pong delay, and a reverb whose input receives an octave-up copy of
    its own previous output (the shimmer). Every setting is smoothed, so block-rate
    changes never zipper, and every tail dies away once the input falls silent.

    Audio thread only: prepare() and reset() run while no block is being processed;
    process() neither allocates nor locks. */
class EffectsChain
{
public:
    /** The settings of one block. Out-of-range values are clamped where they are used. */
    struct Params
    {
        bool filterOn = true;
        int filterType = 0;              // 0 low-pass, 1 high-pass, 2 band-pass; anything else low-pass
        float cutoffHz = 6000.0f;
        float reso = 0.15f;              // 0..1
        bool delayOn = true;
        double delaySeconds = 0.375;
        float feedback = 0.35f;
        float delayMix = 0.2f;           // level of the delayed signal added to the dry one
        bool pingPong = true;
        bool reverbOn = true;
        float roomSize = 0.75f;          // 0..1
        float damping = 0.4f;            // 0..1
        float reverbMix = 0.25f;         // level of the reverb's wet signal added to the signal
        float shimmer = 0.0f;            // 0..1
    };

    EffectsChain() = default;

    /** Sizes every buffer for this rate and block size, then clears all signal memory.
        Call before the first block and whenever either changes. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Clears all signal memory; the settings' smoothers keep their values. */
    void reset();

    /** Processes channels 0 and 1 of the buffer in place. A buffer with fewer than two
        channels or no samples is left untouched; further channels are never touched. */
    void process (juce::AudioBuffer<float>& buffer, const Params& params);

private:
    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using RatioSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    void processFilter (float* left, float* right, int numSamples, const Params& params);
    void processDelay (float* left, float* right, int numSamples, const Params& params);
    void processReverb (float* left, float* right, int numSamples, const Params& params);
    void resetShimmer();

    double sampleRate = 44100.0;

    juce::dsp::StateVariableTPTFilter<float> filter;
    RatioSmoother cutoffSmoothed;
    LinearSmoother resonanceSmoothed;

    juce::AudioBuffer<float> delayBuffer;
    int delayWritePos = 0;
    bool delayActive = false;
    LinearSmoother delayTimeSmoothed;   // in samples
    LinearSmoother delayMixSmoothed;
    LinearSmoother feedbackSmoothed;
    std::array<float, 2> feedbackState {};

    juce::Reverb reverb;
    juce::AudioBuffer<float> wetBuffer;
    juce::AudioBuffer<float> shimmerBuffer;
    LinearSmoother reverbMixSmoothed;
    LinearSmoother shimmerSmoothed;
    OctaveShifter shifterL, shifterR;
    DcBlocker shimmerDcL, shimmerDcR;
    juce::dsp::StateVariableTPTFilter<float> shimmerTone;    // two channels
    bool reverbActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsChain)
};

} // namespace vd
