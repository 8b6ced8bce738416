#include "sound/DcBlocker.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{

struct ResponseCase
{
    double rate, cornerHz, probeHz;
    double gain;    // of the one-pole high-pass at probeHz, from its transfer function
};

class DcBlockerResponse : public testing::TestWithParam<ResponseCase> {};

TEST_P (DcBlockerResponse, RemovesDcAndPassesWhatIsHeard)
{
    const auto c = GetParam();
    vd::DcBlocker blocker;
    blocker.prepare (c.rate, c.cornerHz);

    // An offset of 0.5 under the probe sine: only the sine may come out, once settled.
    const auto length = (int) (2 * c.rate);
    auto input = vd::test::sine (c.probeHz, c.rate, length, 0.25f);
    std::vector<float> output;

    for (auto x : input)
        output.push_back (blocker.process (x + 0.5f));

    const auto half = length / 2;
    double sum = 0.0;

    for (int i = half; i < length; ++i)
        sum += output[(size_t) i];

    EXPECT_NEAR (sum / (length - half), 0.0, 1.0e-4) << "no offset left";

    // The sine's level through the high-pass (whole periods of the slowest probe).
    EXPECT_NEAR (vd::test::rms (output.data() + half, half) / vd::test::rms (input.data() + half, half), c.gain, 0.002);
}

INSTANTIATE_TEST_SUITE_P (Probes, DcBlockerResponse, testing::Values (
    ResponseCase { 48000.0, 20.0, 20.0,   0.7080 },
    ResponseCase { 48000.0, 20.0, 100.0,  0.9819 },
    ResponseCase { 48000.0, 20.0, 1000.0, 1.0011 },
    ResponseCase { 44100.0, 20.0, 440.0,  1.0004 }));

TEST (DcBlocker, ResetForgetsTheSignal)
{
    vd::DcBlocker blocker;
    blocker.prepare (48000.0, 20.0);

    for (int i = 0; i < 100; ++i)
        blocker.process (1.0f);

    blocker.reset();
    EXPECT_EQ (blocker.process (0.0f), 0.0f);
}

} // namespace
