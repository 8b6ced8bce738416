#include "sound/OctaveShifter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{

std::vector<float> shift (vd::OctaveShifter& shifter, const std::vector<float>& input)
{
    std::vector<float> out;
    out.reserve (input.size());

    for (auto x : input)
        out.push_back (shifter.process (x));

    return out;
}

//==============================================================================
struct SizeCase
{
    double sampleRate;
    float window;
    int bufferLength;
};

class OctaveShifterSizes : public testing::TestWithParam<SizeCase> {};

TEST_P (OctaveShifterSizes, WindowIs45MsWithinItsBoundsAndTheLineAPowerOfTwo)
{
    const auto c = GetParam();
    vd::OctaveShifter shifter;
    shifter.prepare (c.sampleRate);

    EXPECT_FLOAT_EQ (shifter.getWindowLength(), c.window);
    EXPECT_EQ (shifter.getBufferLength(), c.bufferLength);
}

INSTANTIATE_TEST_SUITE_P (Rates, OctaveShifterSizes, testing::Values (
    SizeCase { 8000.0, 512.0f, 1024 },        // held at the lower bound
    SizeCase { 44100.0, 1984.5f, 4096 },      // the window keeps its fraction
    SizeCase { 48000.0, 2160.0f, 8192 },
    SizeCase { 192000.0, 8192.0f, 16384 }));  // held at the upper bound

//==============================================================================
class OctaveShifterRates : public testing::TestWithParam<double> {};

TEST_P (OctaveShifterRates, RaisesA440HzSineToAn880HzOne)
{
    const auto rate = GetParam();
    vd::OctaveShifter shifter;
    shifter.prepare (rate);

    constexpr int order = 14;
    const auto skip = 8192;
    const auto out = shift (shifter, vd::test::sine (440.0, rate, skip + (1 << order), 0.5f));

    // Each tap jumps back a window's worth of input where it fades out, so the output
    // is a comb of lines 2 rate / window apart around 880 Hz: the strongest lies within
    // half that spacing of it.
    const auto* measured = out.data() + skip;
    const auto binHz = rate / (1 << order);
    const auto lineSpacing = 2.0 * rate / shifter.getWindowLength();
    EXPECT_NEAR (vd::test::dominantFrequency (measured, order, rate), 880.0, 0.5 * lineSpacing + binHz);

    // Little of the original pitch is left.
    const auto spectrum = vd::test::magnitudeSpectrum (measured, order);
    const auto bin = [binHz] (double hz) { return (size_t) std::lround (hz / binHz); };
    float at440 = 0.0f, at880 = 0.0f;

    for (int d = -2; d <= 2; ++d)
    {
        at440 = std::max (at440, spectrum[(size_t) ((int) bin (440.0) + d)]);
        at880 = std::max (at880, spectrum[(size_t) ((int) bin (880.0) + d)]);
    }

    EXPECT_LT (at440, 0.1f * at880);
}

TEST_P (OctaveShifterRates, TheTwoCrossFadeGainsAlwaysSumToOne)
{
    // Once both taps read a constant, the output is that constant times g1² + g2².
    const auto rate = GetParam();
    vd::OctaveShifter shifter;
    shifter.prepare (rate);

    const auto window = (int) std::ceil (shifter.getWindowLength());
    const std::vector<float> ones ((size_t) (6 * window), 1.0f);
    const auto out = shift (shifter, ones);

    for (auto i = (size_t) window + 2; i < out.size(); ++i)
        ASSERT_NEAR (out[i], 1.0f, 1.0e-5f) << "at sample " << i;
}

TEST_P (OctaveShifterRates, ResetForgetsTheSignal)
{
    const auto rate = GetParam();
    vd::OctaveShifter shifter;
    shifter.prepare (rate);

    shift (shifter, vd::test::sine (300.0, rate, 20000));
    shifter.reset();

    const auto out = shift (shifter, std::vector<float> (20000, 0.0f));
    EXPECT_EQ (vd::test::peak (out.data(), (int) out.size()), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, OctaveShifterRates, testing::Values (8000.0, 44100.0, 48000.0, 192000.0));

} // namespace
