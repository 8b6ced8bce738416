#include "sound/EffectsChain.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <functional>

namespace
{

using Params = vd::EffectsChain::Params;

enum Stage { kFilter = 1, kDelay = 2, kReverb = 4 };

// Default settings with only the named stages running.
Params only (int stages)
{
    Params p;
    p.filterOn = (stages & kFilter) != 0;
    p.delayOn = (stages & kDelay) != 0;
    p.reverbOn = (stages & kReverb) != 0;
    return p;
}

// A delay that repeats its input plainly: full mix, no feedback, no ping-pong.
Params plainDelay (double seconds)
{
    auto p = only (kDelay);
    p.delaySeconds = seconds;
    p.delayMix = 1.0f;
    p.feedback = 0.0f;
    p.pingPong = false;
    return p;
}

double mean (const float* data, int numSamples)
{
    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += data[i];

    return numSamples > 0 ? sum / numSamples : 0.0;
}

juce::AudioBuffer<float> silence (double seconds, double rate)
{
    juce::AudioBuffer<float> buffer (2, (int) std::lround (seconds * rate));
    buffer.clear();
    return buffer;
}

juce::AudioBuffer<float> noise (double seconds, double rate, juce::int64 seed = 1)
{
    juce::AudioBuffer<float> buffer (2, (int) std::lround (seconds * rate));
    vd::test::fillNoise (buffer, seed);
    return buffer;
}

// A prepared chain fed block by block, as the processor feeds it.
struct Rig
{
    explicit Rig (double sampleRate = 48000.0, int maximumBlockSize = 512)
        : rate (sampleRate), blockSize (maximumBlockSize)
    {
        fx.prepare (rate, blockSize);
    }

    // Processes samples [from, to) of the signal in place (to < 0: up to its end).
    void run (juce::AudioBuffer<float>& signal, const Params& params, int from = 0, int to = -1)
    {
        if (to < 0)
            to = signal.getNumSamples();

        for (auto start = from; start < to; start += blockSize)
        {
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, std::min (blockSize, to - start));
            fx.process (block, params);
        }
    }

    // Lets the settings' smoothers arrive at the given params on a silent input.
    void settle (const Params& params)
    {
        auto quiet = silence (0.2, rate);
        run (quiet, params);
    }

    vd::EffectsChain fx;
    double rate;
    int blockSize;
};

//==============================================================================
// Filter: sines through each response, gain measured as an RMS ratio.
struct FilterCase
{
    const char* name;
    double rate;
    int type;
    float cutoffHz, reso;
    double probeHz;
    double gain;    // of the state-variable response at probeHz, from its transfer function
};

class EffectsChainFilter : public testing::TestWithParam<FilterCase> {};

TEST_P (EffectsChainFilter, ShapesASineAsItsResponseSays)
{
    const auto c = GetParam();
    Rig rig (c.rate);

    auto p = only (kFilter);
    p.filterType = c.type;
    p.cutoffHz = c.cutoffHz;
    p.reso = c.reso;

    const auto length = (int) c.rate;
    const auto input = vd::test::sine (c.probeHz, c.rate, length, 0.05f);
    juce::AudioBuffer<float> signal (2, length);

    for (int ch = 0; ch < 2; ++ch)
        signal.copyFrom (ch, 0, input.data(), length);

    rig.run (signal, p);

    // The second half, once the cutoff has glided in and the response has settled.
    const auto half = length / 2;
    const auto inputLevel = vd::test::rms (input.data() + half, length - half);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (vd::test::rms (signal.getReadPointer (ch) + half, length - half) / inputLevel, c.gain, 0.03 * c.gain)
            << "channel " << ch;
}

// Resonance r gives Q = 0.6 + 11 r²; a state-variable filter's gain at its cutoff is Q
// (low-pass) and its band-pass peak is Q too.
INSTANTIATE_TEST_SUITE_P (Responses, EffectsChainFilter, testing::Values (
    FilterCase { "LowPassPasses200Hz",         48000.0,  0, 1000.0f,  0.15f, 200.0,   1.0115 },
    FilterCase { "LowPassCuts5kHz",            48000.0,  0, 1000.0f,  0.15f, 5000.0,  0.0377 },
    FilterCase { "HighPassCuts200Hz",          48000.0,  1, 1000.0f,  0.15f, 200.0,   0.0403 },
    FilterCase { "HighPassPasses5kHz",         48000.0,  1, 1000.0f,  0.15f, 5000.0,  1.0108 },
    FilterCase { "BandPassPeaksAtCutoff",      48000.0,  2, 1000.0f,  0.15f, 1000.0,  0.8475 },
    FilterCase { "BandPassCuts5kHz",           48000.0,  2, 1000.0f,  0.15f, 5000.0,  0.1952 },
    FilterCase { "OtherTypeIsLowPass",         48000.0,  7, 1000.0f,  0.15f, 5000.0,  0.0377 },
    FilterCase { "NegativeTypeIsLowPass",      48000.0, -1, 1000.0f,  0.15f, 5000.0,  0.0377 },
    FilterCase { "NoResonanceIsQ06",           48000.0,  0, 1000.0f,  0.0f,  1000.0,  0.6 },
    FilterCase { "FullResonanceIsQ116",        48000.0,  0, 1000.0f,  1.0f,  1000.0,  11.6 },
    FilterCase { "ResonanceAboveOneIsFull",    48000.0,  0, 1000.0f,  3.0f,  1000.0,  11.6 },
    FilterCase { "ResonanceBelowZeroIsNone",   48000.0,  0, 1000.0f, -1.0f,  1000.0,  0.6 },
    FilterCase { "Cutoff30kHzIs19845At44k1",   44100.0,  0, 30000.0f, 0.0f,  19845.0, 0.6 },
    FilterCase { "Cutoff5HzIs20Hz",            44100.0,  0, 5.0f,     0.0f,  20.0,    0.6 }),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
// A new cutoff glides there over 30 ms at a constant ratio per sample. A 2 kHz sine shows
// it: its level through the low-pass follows the filter's response at the cutoff in force.
struct GlideCase
{
    float fromHz, toHz;
};

class EffectsChainCutoffGlide : public testing::TestWithParam<GlideCase> {};

TEST_P (EffectsChainCutoffGlide, ANewCutoffGlidesThereOver30Ms)
{
    const auto c = GetParam();
    const auto rate = 48000.0;
    const auto probeHz = 2000.0;
    Rig rig (rate, 480);

    auto p = only (kFilter);
    p.reso = 0.0f;              // Q 0.6
    p.cutoffHz = c.fromHz;
    rig.settle (p);

    const auto change = 9600;
    const auto input = vd::test::sine (probeHz, rate, 2 * change, 0.5f);
    juce::AudioBuffer<float> signal (2, 2 * change);

    for (int ch = 0; ch < 2; ++ch)
        signal.copyFrom (ch, 0, input.data(), signal.getNumSamples());

    rig.run (signal, p, 0, change);
    p.cutoffHz = c.toHz;
    rig.run (signal, p, change);

    // The state-variable low-pass is its analogue prototype seen through the bilinear map.
    const auto response = [rate, probeHz] (double cutoffHz)
    {
        const auto w = std::tan (juce::MathConstants<double>::pi * probeHz / rate)
                     / std::tan (juce::MathConstants<double>::pi * cutoffHz / rate);
        return 1.0 / std::sqrt ((1.0 - w * w) * (1.0 - w * w) + w * w / 0.36);
    };

    // The level over the two periods before sample i, against the input's.
    const auto level = [&] (int i) { return vd::test::peak (signal.getReadPointer (0) + i - 48, 48) / 0.5; };

    const auto glide = 0.03 * rate;

    // Before the change, through the glide (after the first two milliseconds, whose
    // transient the level measure cannot follow) and after it: the sine's level is the
    // response at the cutoff of the moment, within what a moving filter's ringing adds
    // until 5 ms after the glide.
    for (int i = change - 480; i < 2 * change; i += 48)
    {
        if (i > change && i < change + 96)
            continue;

        const auto progress = juce::jlimit (0.0, 1.0, (i - 24 - change) / glide);
        const auto expected = response (c.fromHz * std::pow (c.toHz / c.fromHz, progress));
        const auto settled = i <= change || i > change + glide + 240;
        const auto tolerance = settled ? 1.05 : 1.6;
        ASSERT_LT (std::abs (std::log (level (i) / expected)), std::log (tolerance))
            << (i - change) * 1000.0 / rate << " ms after the change: level " << level (i) << ", expected " << expected;
    }
}

INSTANTIATE_TEST_SUITE_P (Directions, EffectsChainCutoffGlide, testing::Values (
    GlideCase { 200.0f, 8000.0f },
    GlideCase { 8000.0f, 200.0f }));

//==============================================================================
// Delay: where and how loud the echoes of an impulse come.
struct EchoCase
{
    double rate, seconds;
};

class EffectsChainEcho : public testing::TestWithParam<EchoCase> {};

TEST_P (EffectsChainEcho, FirstEchoOfAnImpulseComesAfterTheDelayAtTheMixLevel)
{
    const auto c = GetParam();
    Rig rig (c.rate);

    auto p = plainDelay (c.seconds);
    p.delayMix = 0.2f;

    auto signal = silence (1.5 * c.seconds, c.rate);
    signal.setSample (0, 0, 1.0f);
    signal.setSample (1, 0, 1.0f);
    rig.run (signal, p);

    // A fractional delay time shares the echo between its two neighbouring samples.
    const auto position = c.seconds * c.rate;
    const auto first = (int) std::floor (position);
    const auto fraction = (float) (position - first);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* out = signal.getReadPointer (ch);

        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const auto expected = i == 0 ? 1.0f
                                : i == first ? 0.2f * (1.0f - fraction)
                                : i == first + 1 ? 0.2f * fraction
                                : 0.0f;
            ASSERT_NEAR (out[i], expected, 1.0e-6f) << "channel " << ch << ", sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Times, EffectsChainEcho, testing::Values (
    EchoCase { 48000.0, 0.375 },
    EchoCase { 96000.0, 0.375 },
    EchoCase { 44100.0, 0.5 },
    EchoCase { 44100.0, 0.375 },    // 16537.5 samples
    EchoCase { 48000.0, 3.99 }));   // the longest musical delay

TEST (EffectsChain, FirstBlockAfterPrepareEchoesAtTheTargetTime)
{
    // A short delay shows it: gliding up from zero would put the echo nowhere near 480.
    Rig rig (48000.0);
    auto signal = silence (0.1, rig.rate);
    signal.setSample (0, 0, 1.0f);
    signal.setSample (1, 0, 1.0f);
    rig.run (signal, plainDelay (0.01));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 1; i < signal.getNumSamples(); ++i)
            if (i == 480)
                EXPECT_GT (signal.getSample (ch, i), 0.0f);
            else
                ASSERT_EQ (signal.getSample (ch, i), 0.0f) << "channel " << ch << ", sample " << i;
}

TEST (EffectsChain, ANewDelayTimeGlidesThereOver120Ms)
{
    // The echo of a ramp x[n] = n / 1024 is (n - delay) / 1024, so the delay in force at
    // every sample can be read back from the output.
    const auto rate = 48000.0;
    Rig rig (rate, 480);
    const auto change = 24000;
    const auto glide = (int) (0.12 * rate);

    juce::AudioBuffer<float> signal (2, 48000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.setSample (ch, i, (float) i / 1024.0f);

    const auto input = signal;
    rig.run (signal, plainDelay (0.1), 0, change);
    rig.run (signal, plainDelay (0.2), change);

    const auto delayAt = [&] (int i) { return i - (signal.getSample (0, i) - input.getSample (0, i)) * 1024.0; };

    EXPECT_NEAR (delayAt (change - 1), 4800.0, 0.05);
    EXPECT_NEAR (delayAt (change + glide / 2 - 1), 7200.0, 2.0);
    EXPECT_LT (delayAt (change + glide - 2), 9599.5);
    EXPECT_NEAR (delayAt (change + glide - 1), 9600.0, 0.05);
    EXPECT_NEAR (delayAt (signal.getNumSamples() - 1), 9600.0, 0.05);

    // A straight line between the two times, one step per sample.
    const auto step = 4800.0 / glide;

    for (int i = change; i < change + glide; ++i)
        ASSERT_NEAR (delayAt (i), 4800.0 + step * (i - change + 1), 2.0) << "sample " << i;
}

//==============================================================================
// Feedback: each echo carries the previous one times the feedback (the low-pass in the
// loop passes DC at unity, so the sum over an echo is its level).
struct FeedbackCase
{
    float feedback;
    float used;
};

class EffectsChainFeedback : public testing::TestWithParam<FeedbackCase> {};

TEST_P (EffectsChainFeedback, EachEchoIsThePreviousTimesTheFeedbackInUse)
{
    const auto c = GetParam();
    Rig rig (48000.0);

    auto p = plainDelay (0.05);
    p.feedback = c.feedback;
    rig.settle (p);

    auto signal = silence (0.2, rig.rate);
    signal.setSample (0, 0, 1.0f);
    signal.setSample (1, 0, 1.0f);
    rig.run (signal, p);

    const auto echoSum = [&] (int ch, int echo)
    {
        double sum = 0.0;

        for (int i = echo * 2400; i < echo * 2400 + 2000; ++i)
            sum += signal.getSample (ch, i);

        return sum;
    };

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (echoSum (ch, 1), 1.0, 1.0e-4) << "channel " << ch;
        EXPECT_NEAR (echoSum (ch, 2), c.used, 1.0e-3) << "channel " << ch;
        EXPECT_NEAR (echoSum (ch, 3), c.used * c.used, 1.0e-3) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (Clamps, EffectsChainFeedback, testing::Values (
    FeedbackCase { 0.5f, 0.5f },
    FeedbackCase { 0.95f, 0.95f },
    FeedbackCase { 1.0f, 0.95f },
    FeedbackCase { 4.0f, 0.95f },
    FeedbackCase { -1.0f, 0.0f }));

//==============================================================================
// The feedback path darkens each repeat through one pole at 5 kHz: a high tone's second
// echo comes back at the feedback times that pole's gain at its frequency, a low tone's
// at the feedback alone. (The first echo is read before the pole, so it is untouched.)
struct DarkeningCase
{
    double rate, hz;
};

class EffectsChainEchoDarkening : public testing::TestWithParam<DarkeningCase> {};

TEST_P (EffectsChainEchoDarkening, EachRepeatPassesOnePoleAt5kHz)
{
    const auto c = GetParam();
    Rig rig (c.rate);

    auto p = plainDelay (0.05);
    p.feedback = 0.5f;
    rig.settle (p);

    // A 30 ms burst, echoed every 50 ms. Each echo is measured over whole cycles of both
    // tones, away from its edges, where the pole's own onset dies away.
    const auto delay = (int) std::lround (0.05 * c.rate);
    const auto burst = (int) std::lround (0.03 * c.rate);
    const auto edge = (int) std::lround (0.005 * c.rate);
    auto signal = silence (0.2, c.rate);

    for (int ch = 0; ch < 2; ++ch)
        signal.copyFrom (ch, 0, vd::test::sine (c.hz, c.rate, burst).data(), burst);

    rig.run (signal, p);

    const auto echoLevel = [&] (int ch, int echo)
    {
        return vd::test::rms (signal.getReadPointer (ch, echo * delay + edge), burst - 2 * edge);
    };

    const auto k = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * 5000.0 / c.rate);
    const auto w = juce::MathConstants<double>::twoPi * c.hz / c.rate;
    const auto pole = k / std::abs (std::complex<double> (1.0, 0.0) - (1.0 - k) * std::polar (1.0, -w));

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (echoLevel (ch, 1), std::sqrt (0.5), 1.0e-3) << "channel " << ch;
        EXPECT_NEAR (echoLevel (ch, 2) / echoLevel (ch, 1), 0.5 * pole, 2.0e-3) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (Tones, EffectsChainEchoDarkening, testing::Values (
    DarkeningCase { 48000.0, 200.0 },      // the pole passes it: 0.9992
    DarkeningCase { 48000.0, 8000.0 },     // 0.5545 (0.513 at 4.5 kHz, 0.593 at 5.5 kHz)
    DarkeningCase { 96000.0, 8000.0 }));   // the pole follows the rate: 0.5361

TEST (EffectsChain, PingPongSendsARightInputLeftFirstThenRight)
{
    Rig rig (48000.0);
    auto p = plainDelay (0.05);
    p.pingPong = true;
    p.feedback = 0.5f;
    rig.settle (p);

    auto signal = silence (0.2, rig.rate);
    signal.setSample (1, 0, 1.0f);
    rig.run (signal, p);

    const auto sum = [&] (int ch, int echo)
    {
        double total = 0.0;

        for (int i = echo * 2400 - 10; i < echo * 2400 + 2000; ++i)
            total += std::abs (signal.getSample (ch, i));

        return total;
    };

    // The dry signal stays where it was.
    EXPECT_EQ (signal.getSample (1, 0), 1.0f);
    EXPECT_EQ (signal.getSample (0, 0), 0.0f);

    // The input reaches the left line at half level; each echo then crosses over,
    // losing the feedback on the way.
    EXPECT_NEAR (signal.getSample (0, 2400), 0.5f, 1.0e-6f);
    EXPECT_NEAR (sum (0, 1), 0.5, 1.0e-4);
    EXPECT_EQ (sum (1, 1), 0.0);
    EXPECT_EQ (sum (0, 2), 0.0);
    EXPECT_NEAR (sum (1, 2), 0.25, 1.0e-3);
    EXPECT_NEAR (sum (0, 3), 0.125, 1.0e-3);
    EXPECT_EQ (sum (1, 3), 0.0);
}

//==============================================================================
// Reverb: the wet signal is JUCE's reverb at wet level 0.33, added at the mix.
struct MixCase
{
    float mix;
    float used;
};

class EffectsChainReverbMix : public testing::TestWithParam<MixCase> {};

TEST_P (EffectsChainReverbMix, AddsTheReverbsWetSignalAtTheMix)
{
    const auto c = GetParam();
    Rig rig (48000.0);
    auto p = only (kReverb);
    p.reverbMix = c.mix;
    p.roomSize = 0.6f;
    p.damping = 0.3f;

    juce::Reverb::Parameters settings;
    settings.roomSize = p.roomSize;
    settings.damping = p.damping;
    settings.wetLevel = 0.33f;
    settings.dryLevel = 0.0f;
    settings.width = 1.0f;
    juce::Reverb reference;
    reference.setParameters (settings);
    reference.setSampleRate (rig.rate);

    // The mix glides in from zero over its first 50 ms; silence lets it arrive.
    rig.settle (p);

    const auto input = noise (1.0, rig.rate);
    auto signal = input;
    rig.run (signal, p);

    auto wet = input;
    reference.processStereo (wet.getWritePointer (0), wet.getWritePointer (1), wet.getNumSamples());

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            ASSERT_NEAR (signal.getSample (ch, i) - input.getSample (ch, i), c.used * wet.getSample (ch, i), 1.0e-5f)
                << "channel " << ch << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Mixes, EffectsChainReverbMix, testing::Values (
    MixCase { 0.0f, 0.0f },
    MixCase { 0.25f, 0.25f },
    MixCase { 0.7f, 0.7f },
    MixCase { 1.0f, 1.0f },
    MixCase { 1.5f, 1.0f },
    MixCase { -0.5f, 0.0f }));

TEST (EffectsChain, ShimmerFeedsOctavesBackIntoTheReverb)
{
    // A 440 Hz sine through the reverb. The reverb alone, a linear filter, gives back
    // 440 Hz only. The shimmer adds its octave, 880 Hz, and the octave above that once
    // the first has come round through the reverb's input again.
    const auto rate = 48000.0;
    constexpr int order = 15;
    const auto length = (int) (3 * rate);
    const auto input = vd::test::sine (440.0, rate, length, 0.5f);

    const auto levelsWith = [&] (float shimmer)
    {
        Rig rig (rate);
        auto p = only (kReverb);
        p.reverbMix = 1.0f;
        p.shimmer = shimmer;

        juce::AudioBuffer<float> signal (2, length);

        for (int ch = 0; ch < 2; ++ch)
            signal.copyFrom (ch, 0, input.data(), length);

        rig.run (signal, p);

        // The strongest line near each frequency: the octave comes as a comb of lines
        // twice the shifter's window rate apart around it.
        const auto spectrum = vd::test::magnitudeSpectrum (signal.getReadPointer (0) + length - (1 << order), order);
        const auto near = [&] (double hz)
        {
            const auto bin = [&] (double f) { return (size_t) std::lround (f * (1 << order) / rate); };
            return *std::max_element (spectrum.begin() + (long) bin (hz - 50.0), spectrum.begin() + (long) bin (hz + 50.0));
        };

        return std::array<double, 3> { near (440.0), near (880.0), near (1760.0) };
    };

    const auto dry = levelsWith (0.0f);
    EXPECT_LT (dry[1] / dry[0], 1.0e-4);
    EXPECT_LT (dry[2] / dry[0], 1.0e-4);

    const auto shimmering = levelsWith (1.0f);
    EXPECT_GT (shimmering[1] / shimmering[0], 0.03);
    EXPECT_GT (shimmering[2] / shimmering[0], 0.002);
}

//==============================================================================
// Memory: a stage switched off and on again, or a reset, forgets what it held.
enum class Interruption { none, stageOffForABlock, reset };

struct MemoryCase
{
    const char* name;
    int stages;
    Interruption interruption;
};

class EffectsChainMemory : public testing::TestWithParam<MemoryCase> {};

TEST_P (EffectsChainMemory, SilenceAfterwardsIsSilentOnlyOnceTheMemoryIsCleared)
{
    const auto c = GetParam();
    Rig rig (48000.0);

    // Long memories: heavy feedback, a full room and full shimmer.
    auto p = only (c.stages);
    p.feedback = 0.95f;
    p.delayMix = 1.0f;
    p.roomSize = 1.0f;
    p.reverbMix = 1.0f;
    p.shimmer = 1.0f;

    auto signal = noise (1.0, rig.rate);
    rig.run (signal, p);

    if (c.interruption == Interruption::stageOffForABlock)
    {
        auto off = p;
        off.delayOn = off.reverbOn = false;
        auto block = silence (512 / rig.rate, rig.rate);
        rig.run (block, off);
    }
    else if (c.interruption == Interruption::reset)
    {
        rig.fx.reset();
    }

    auto after = silence (2.0, rig.rate);
    rig.run (after, p);
    const auto loudest = std::max (vd::test::peak (after.getReadPointer (0), after.getNumSamples()),
                                   vd::test::peak (after.getReadPointer (1), after.getNumSamples()));

    if (c.interruption == Interruption::none)
        EXPECT_GT (loudest, 1.0e-3f);   // what would come back
    else
        EXPECT_EQ (loudest, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Stages, EffectsChainMemory, testing::Values (
    MemoryCase { "DelayKeepsEchoesWhileOn",          kDelay,   Interruption::none },
    MemoryCase { "DelayOffAndOnBringsNoOldEchoes",   kDelay,   Interruption::stageOffForABlock },
    MemoryCase { "ReverbKeepsItsTailWhileOn",        kReverb,  Interruption::none },
    MemoryCase { "ReverbOffAndOnBringsNoOldTail",    kReverb,  Interruption::stageOffForABlock },
    MemoryCase { "AllStagesKeepSoundWhileOn",        kFilter | kDelay | kReverb, Interruption::none },
    MemoryCase { "ResetClearsAllStages",             kFilter | kDelay | kReverb, Interruption::reset }),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
struct ShapeCase
{
    int channels, samples;
};

class EffectsChainBufferShape : public testing::TestWithParam<ShapeCase> {};

TEST_P (EffectsChainBufferShape, OnlyTheFirstTwoChannelsOfANonEmptyBufferAreTouched)
{
    const auto c = GetParam();
    Rig rig (48000.0);

    juce::AudioBuffer<float> buffer (c.channels, c.samples);
    vd::test::fillNoise (buffer, 7);
    const auto before = buffer;

    rig.fx.process (buffer, Params{});

    const auto processed = c.channels >= 2 && c.samples > 0;

    for (int ch = 0; ch < c.channels; ++ch)
    {
        const auto same = std::equal (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + c.samples,
                                      before.getReadPointer (ch));
        EXPECT_EQ (same, ! (processed && ch < 2)) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (Shapes, EffectsChainBufferShape, testing::Values (
    ShapeCase { 1, 512 },     // mono: nothing is processed
    ShapeCase { 2, 0 },       // empty
    ShapeCase { 2, 512 },
    ShapeCase { 3, 512 }));   // the third channel is left alone

TEST (EffectsChain, ABlockLongerThanPreparedSkipsOnlyTheReverb)
{
    const auto rate = 48000.0;

    {
        // The reverb adds nothing to the long block, and keeps its tail for the next one.
        Rig rig (rate, 256);
        auto p = only (kReverb);
        p.reverbMix = 1.0f;
        p.shimmer = 1.0f;

        auto signal = noise (0.5, rate);
        rig.run (signal, p);

        auto longBlock = silence (1024 / rate, rate);
        rig.fx.process (longBlock, p);
        EXPECT_EQ (vd::test::peak (longBlock.getReadPointer (0), 1024), 0.0f);
        EXPECT_EQ (vd::test::peak (longBlock.getReadPointer (1), 1024), 0.0f);

        auto next = silence (256 / rate, rate);
        rig.fx.process (next, p);
        EXPECT_GT (vd::test::peak (next.getReadPointer (0), 256), 1.0e-4f);
    }

    {
        // The delay still echoes within the long block...
        Rig rig (rate, 256);
        const auto p = plainDelay (0.002);
        rig.settle (p);

        auto longBlock = silence (1024 / rate, rate);
        longBlock.setSample (0, 0, 1.0f);
        rig.fx.process (longBlock, p);
        EXPECT_NEAR (longBlock.getSample (0, 96), 1.0f, 1.0e-6f);
    }

    {
        // ...and the filter still filters it.
        Rig rig (rate, 256);
        auto p = only (kFilter);
        p.cutoffHz = 200.0f;
        rig.settle (p);

        auto longBlock = noise (1024 / rate, rate);
        const auto inputLevel = vd::test::rms (longBlock.getReadPointer (0), 1024);
        rig.fx.process (longBlock, p);
        EXPECT_LT (vd::test::rms (longBlock.getReadPointer (0), 1024), 0.3 * inputLevel);
    }
}

TEST (EffectsChain, ProcessNeitherAllocatesNorFrees)
{
    if (! vd::test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    const auto rate = 48000.0;
    vd::EffectsChain fx;
    fx.prepare (rate, 512);

    auto signal = noise (0.5, rate);
    auto longBlock = noise (0.05, rate);
    juce::AudioBuffer<float> mono (1, 512), empty (2, 0);

    Params hot;
    hot.shimmer = 1.0f;
    hot.feedback = 1.0f;

    vd::test::AllocationCounter counter;

    for (int variant = 0; variant < 8; ++variant)
    {
        auto p = hot;
        p.filterType = variant % 3;
        p.pingPong = variant % 2 == 0;
        p.delayOn = variant != 3;       // off, then on again: the line is cleared
        p.reverbOn = variant != 5;      // likewise the reverb
        p.delaySeconds = 0.1 + 0.05 * variant;
        p.cutoffHz = 500.0f * (float) (variant + 1);

        for (int start = 0; start + 512 <= signal.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, 512);
            fx.process (block, p);
        }

        fx.process (longBlock, p);
        fx.process (mono, p);
        fx.process (empty, p);
    }

    fx.reset();
    EXPECT_EQ (counter.allocations(), 0u);
}

//==============================================================================
// Stability: noise through every setting at the ends of its range (and beyond), with
// every stage running hot around it.
struct ExtremeCase
{
    const char* name;
    std::function<void (Params&)> set;
};

Params hotParams()
{
    Params p;
    p.filterType = 2;
    p.cutoffHz = 1000.0f;
    p.reso = 1.0f;
    p.delaySeconds = 0.05;
    p.feedback = 1.0f;
    p.delayMix = 1.0f;
    p.pingPong = false;
    p.roomSize = 1.0f;
    p.damping = 0.0f;
    p.reverbMix = 1.0f;
    p.shimmer = 1.0f;
    return p;
}

// Unit-level noise through every stage running hot peaks at about 20; a chain that ran
// away would pass this within a second.
constexpr float kStableBound = 100.0f;

class EffectsChainExtremes : public testing::TestWithParam<ExtremeCase> {};

TEST_P (EffectsChainExtremes, NoiseStaysFiniteAndBounded)
{
    Rig rig (48000.0);
    auto p = hotParams();
    GetParam().set (p);

    auto signal = noise (2.0, rig.rate);
    rig.run (signal, p);

    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_TRUE (vd::test::allFinite (signal.getReadPointer (ch), signal.getNumSamples()));
        EXPECT_LT (vd::test::peak (signal.getReadPointer (ch), signal.getNumSamples()), kStableBound);
    }
}

#define VD_EXTREME(label, field, value) ExtremeCase { label, [] (Params& p) { p.field = value; } }

INSTANTIATE_TEST_SUITE_P (Fields, EffectsChainExtremes, testing::Values (
    ExtremeCase { "AllHot", [] (Params&) {} },
    VD_EXTREME ("FilterOff", filterOn, false),
    VD_EXTREME ("TypeLowPass", filterType, 0),
    VD_EXTREME ("TypeHighPass", filterType, 1),
    VD_EXTREME ("TypeBelowRange", filterType, -1),
    VD_EXTREME ("TypeAboveRange", filterType, 3),
    VD_EXTREME ("CutoffZero", cutoffHz, 0.0f),
    VD_EXTREME ("CutoffLowest", cutoffHz, 1.25f),
    VD_EXTREME ("CutoffHighest", cutoffHz, 320000.0f),
    VD_EXTREME ("CutoffNegative", cutoffHz, -1000.0f),
    VD_EXTREME ("ResoZero", reso, 0.0f),
    VD_EXTREME ("ResoAboveRange", reso, 5.0f),
    VD_EXTREME ("ResoBelowRange", reso, -5.0f),
    VD_EXTREME ("DelayOff", delayOn, false),
    VD_EXTREME ("DelayZero", delaySeconds, 0.0),
    VD_EXTREME ("DelayNegative", delaySeconds, -1.0),
    VD_EXTREME ("DelayLongest", delaySeconds, 3.99),
    VD_EXTREME ("DelayBeyondLine", delaySeconds, 100.0),
    VD_EXTREME ("FeedbackZero", feedback, 0.0f),
    VD_EXTREME ("FeedbackNegative", feedback, -2.0f),
    VD_EXTREME ("FeedbackAboveRange", feedback, 10.0f),
    VD_EXTREME ("DelayMixZero", delayMix, 0.0f),
    VD_EXTREME ("DelayMixAboveRange", delayMix, 5.0f),
    VD_EXTREME ("DelayMixNegative", delayMix, -5.0f),
    VD_EXTREME ("PingPong", pingPong, true),
    VD_EXTREME ("ReverbOff", reverbOn, false),
    VD_EXTREME ("RoomZero", roomSize, 0.0f),
    VD_EXTREME ("RoomAboveRange", roomSize, 5.0f),
    VD_EXTREME ("RoomNegative", roomSize, -5.0f),
    VD_EXTREME ("DampingFull", damping, 1.0f),
    VD_EXTREME ("DampingAboveRange", damping, 5.0f),
    VD_EXTREME ("DampingNegative", damping, -5.0f),
    VD_EXTREME ("ReverbMixZero", reverbMix, 0.0f),
    VD_EXTREME ("ReverbMixAboveRange", reverbMix, 5.0f),
    VD_EXTREME ("ReverbMixNegative", reverbMix, -5.0f),
    VD_EXTREME ("ShimmerZero", shimmer, 0.0f),
    VD_EXTREME ("ShimmerAboveRange", shimmer, 5.0f),
    VD_EXTREME ("ShimmerNegative", shimmer, -5.0f)),
    [] (const auto& row) { return std::string (row.param.name); });

#undef VD_EXTREME

TEST (EffectsChain, ThirtySecondsOfNoiseAtMaximumFeedbackStaySteady)
{
    Rig rig (48000.0);
    auto p = hotParams();
    p.pingPong = true;

    auto signal = noise (30.0, rig.rate, 3);
    rig.run (signal, p);

    const auto tenSeconds = (int) (10 * rig.rate);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* out = signal.getReadPointer (ch);
        ASSERT_TRUE (vd::test::allFinite (out, signal.getNumSamples()));

        // Stationary noise in, stationary level out: the last ten seconds are no louder
        // than the ten before them, and no steady offset has crept in to hold that level.
        const auto middle = vd::test::rms (out + tenSeconds, tenSeconds);
        const auto last = vd::test::rms (out + 2 * tenSeconds, tenSeconds);
        EXPECT_LT (last, 1.2 * middle) << "channel " << ch;
        EXPECT_LT (vd::test::peak (out, signal.getNumSamples()), kStableBound) << "channel " << ch;
        EXPECT_LT (std::abs (mean (out + 2 * tenSeconds, tenSeconds)), 0.01 * last) << "channel " << ch;
    }
}

//==============================================================================
// Tails: after a burst of noise every setting falls silent, the shimmer's loop through
// the reverb included. It passes DC at unity and maps a third of the sample rate onto
// itself, where the reverb's combs can resonate together.
struct TailCase
{
    const char* name;
    double rate;
    float roomSize, shimmer, damping;
};

void PrintTo (const TailCase& c, std::ostream* os)    { *os << c.name; }

class EffectsChainTail : public testing::TestWithParam<TailCase> {};

TEST_P (EffectsChainTail, DiesAwayWithoutDcAfterABurstOfNoise)
{
    const auto c = GetParam();
    Rig rig (c.rate, 4096);     // long blocks: half a minute of audio runs quickly
    auto p = only (kReverb);
    p.roomSize = c.roomSize;
    p.shimmer = c.shimmer;
    p.damping = c.damping;

    auto burst = noise (0.5, rig.rate);
    rig.run (burst, p);

    auto quiet = silence (1.0, rig.rate);

    for (int second = 0; second < 30; ++second)
    {
        quiet.clear();
        rig.run (quiet, p);
    }

    // The thirtieth second of silence.
    const auto silent = juce::Decibels::decibelsToGain (-90.0f);
    const auto noOffset = juce::Decibels::decibelsToGain (-120.0f, -200.0f);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* out = quiet.getReadPointer (ch);
        EXPECT_LT (vd::test::peak (out, quiet.getNumSamples()), silent) << "channel " << ch;
        EXPECT_LT (std::abs (mean (out, quiet.getNumSamples())), noOffset) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, EffectsChainTail, testing::Values (
    TailCase { "Room75Shimmer75",                  48000.0, 0.75f, 0.75f, 0.4f },
    TailCase { "Room75Shimmer100",                 48000.0, 0.75f, 1.0f,  0.4f },
    TailCase { "Room90Shimmer60",                  48000.0, 0.9f,  0.6f,  0.4f },
    TailCase { "Room100Shimmer30",                 48000.0, 1.0f,  0.3f,  0.4f },
    TailCase { "Room0Shimmer0",                    48000.0, 0.0f,  0.0f,  0.4f },
    TailCase { "Room0Shimmer100",                  48000.0, 0.0f,  1.0f,  0.4f },
    TailCase { "Room100Shimmer0",                  48000.0, 1.0f,  0.0f,  0.4f },
    TailCase { "Room100Shimmer100",                48000.0, 1.0f,  1.0f,  0.4f },
    TailCase { "Room100Shimmer100Undamped",        48000.0, 1.0f,  1.0f,  0.0f },
    TailCase { "Room100Shimmer100FullyDamped",     48000.0, 1.0f,  1.0f,  1.0f },
    TailCase { "Room100Shimmer100UndampedAt44k1",  44100.0, 1.0f,  1.0f,  0.0f },
    TailCase { "Room100Shimmer100UndampedAt96k",   96000.0, 1.0f,  1.0f,  0.0f },
    TailCase { "Room100Shimmer100UndampedAt8k",    8000.0,  1.0f,  1.0f,  0.0f }),
    [] (const auto& row) { return std::string (row.param.name); });

} // namespace
