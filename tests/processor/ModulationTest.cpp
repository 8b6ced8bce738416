/*
 * Checks how video features from an analyser snapshot move grain and effect parameters. The tests
 * hand made-up snapshots straight to updateModulation, which smooths the chosen bar's features
 * into the processor, and then read makeGrainParams and makeFxParams, which combine those features
 * with the current parameter values. The first update after prepareToPlay takes the features as
 * they are, while later ones glide, so order and block count decide the numbers. Delay tempo,
 * filter switches and output gain are checked without any snapshot.
 */
#include "core/PluginProcessor.h"
#include "support/SetParameter.h"

#include <gtest/gtest.h>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 480;    // 10 ms

class Modulation : public ::testing::Test
{
protected:
    Modulation()
    {
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
    }

    // Values are in the parameter's own units, such as milliseconds, decibels or a choice index,
    // not normalised to 0..1.
    void set (const juce::String& id, float value)                { vd::test::setParameter (processor.apvts, id, value); }

    static vd::ScanSnapshot withFrame()
    {
        vd::ScanSnapshot s;
        s.hasFrame = true;
        return s;
    }

    // The other bars keep their defaults, so a test can read the same snapshot through a bar that
    // is not valid.
    static vd::ScanSnapshot withBar (int bar, vd::Features features)
    {
        auto s = withFrame();
        s.bars[(size_t) bar].enabled = true;
        s.bars[(size_t) bar].valid = true;
        s.bars[(size_t) bar].features = features;
        return s;
    }

    // Centroid starts at 0.5 because that is its neutral point: 0 moves position and pan down, 1
    // moves them up. The pairs are applied afterwards, so a test can still override it.
    static vd::Features features (std::initializer_list<std::pair<vd::Feature, float>> values)
    {
        vd::Features f {};
        f[vd::kCentroid] = 0.5f;

        for (const auto& [index, value] : values)
            f[(size_t) index] = value;

        return f;
    }

    // Reads the value after smoothing, which may still be on its way to the snapshot's value.
    float feature (vd::Feature f) const     { return processor.modFeatures[(size_t) f]; }

    VandrelProcessor processor;
};

//==============================================================================
TEST_F (Modulation, WithoutAFrameEverythingStaysAtItsParameter)
{
    set ("mod_pitch", 0.5f);
    set ("gr_pitch", 2.0f);
    processor.updateModulation (vd::ScanSnapshot(), kBlock);

    const auto g = processor.makeGrainParams();
    EXPECT_FLOAT_EQ (g.sizeMs, 120.0f);
    EXPECT_FLOAT_EQ (g.density, 25.0f);
    EXPECT_FLOAT_EQ (g.position, 0.3f);
    EXPECT_FLOAT_EQ (g.pan, 0.0f);
    EXPECT_FLOAT_EQ (g.pitch, 2.0f - 12.0f * 0.5f) << "Brightness 0 pulls the pitch down";
    EXPECT_FLOAT_EQ (g.spray, 0.1f);
    EXPECT_FLOAT_EQ (g.panSpread, 0.3f);
    EXPECT_NEAR (g.gain, std::pow (10.0f, -6.0f / 20.0f), 1.0e-6f);
    EXPECT_TRUE (g.enabled);
    EXPECT_EQ (g.source, 0);
    EXPECT_EQ (g.mode, 2);

    const auto fx = processor.makeFxParams();
    EXPECT_FLOAT_EQ (fx.cutoffHz, 6000.0f);
    EXPECT_FLOAT_EQ (fx.reso, 0.15f);
    EXPECT_FLOAT_EQ (fx.delayMix, 0.2f);
    EXPECT_FLOAT_EQ (fx.reverbMix, 0.25f);
    EXPECT_DOUBLE_EQ (fx.delaySeconds, 0.375) << "1/8 dotted at 120 bpm";
    EXPECT_FLOAT_EQ (fx.feedback, 0.35f);
    EXPECT_TRUE (fx.pingPong);
    EXPECT_FLOAT_EQ (fx.roomSize, 0.75f);
    EXPECT_FLOAT_EQ (fx.damping, 0.4f);
    EXPECT_FLOAT_EQ (fx.shimmer, 0.0f);
}

TEST_F (Modulation, AllBarsWithNoValidBarReadsTheZeroOverall)
{
    processor.updateModulation (withFrame(), kBlock);   // "All Bars" is the default source

    // A frame without a valid bar gives a real centroid of 0, not the neutral 0.5, so position and
    // pan are pulled down.
    EXPECT_FLOAT_EQ (feature (vd::kCentroid), 0.0f);
    const auto g = processor.makeGrainParams();
    // The expected value is about zero, where EXPECT_FLOAT_EQ's tolerance of a few ULPs shrinks to
    // almost nothing, hence an absolute tolerance.
    EXPECT_NEAR (g.position, 0.3f - 0.3f, 1.0e-6f);
    EXPECT_FLOAT_EQ (g.pan, -0.5f);
}

TEST_F (Modulation, ASingleBarIsReadWhenValid)
{
    set ("mod_bar", 2.0f);
    processor.updateModulation (withBar (2, features ({ { vd::kCentroid, 1.0f }, { vd::kBrightness, 1.0f } })), kBlock);

    const auto g = processor.makeGrainParams();
    EXPECT_FLOAT_EQ (g.position, 0.3f + 0.5f * 0.3f * 2.0f);
    EXPECT_FLOAT_EQ (g.pan, 0.5f);

    // The same snapshot read through another bar, which is not valid, is neutral.
    processor.prepareToPlay (kRate, kBlock);
    // Thanks to the prepare before it, the next update counts as a first block and lands on 0.5 at
    // once instead of gliding there from 1.0.
    set ("mod_bar", 1.0f);
    processor.updateModulation (withBar (2, features ({ { vd::kCentroid, 1.0f } })), kBlock);
    EXPECT_FLOAT_EQ (feature (vd::kCentroid), 0.5f);
}

TEST_F (Modulation, ASwitchedOffBarGlidesToNeutralIn60ms)
{
    set ("mod_bar", 0.0f);
    processor.updateModulation (withBar (0, features ({ { vd::kActivity, 1.0f } })), kBlock);
    EXPECT_FLOAT_EQ (feature (vd::kActivity), 1.0f) << "the first block after prepare is not smoothed";

    // The features stay in the snapshot at full activity, so the fall towards 0 shows that an
    // invalid bar's values are ignored.
    auto off = withBar (0, features ({ { vd::kActivity, 1.0f } }));
    off.bars[0].valid = false;
    off.bars[0].enabled = false;

    processor.updateModulation (off, kBlock);
    EXPECT_NEAR (feature (vd::kActivity), std::exp (-10.0 / 60.0), 1.0e-5) << "one 10 ms step";

    // Starts at 1 because one block has already run: six blocks of 10 ms make 60 ms, leaving about
    // 0.368.
    for (int block = 1; block < 6; ++block)
        processor.updateModulation (off, kBlock);

    EXPECT_NEAR (feature (vd::kActivity), std::exp (-1.0), 1.0e-4) << "60 ms: one time constant";
}

TEST_F (Modulation, HueTakesTheShortWayRoundTheCircle)
{
    set ("mod_bar", 0.0f);
    // From 0.95 to 0.05 is 0.1 across the seam at 1.0, but 0.9 back through the middle.
    processor.updateModulation (withBar (0, features ({ { vd::kHue, 0.95f } })), kBlock);
    ASSERT_FLOAT_EQ (feature (vd::kHue), 0.95f);

    bool wrapped = false;

    for (int block = 0; block < 100; ++block)
    {
        processor.updateModulation (withBar (0, features ({ { vd::kHue, 0.05f } })), kBlock);
        const auto hue = feature (vd::kHue);
        ASSERT_GE (hue, 0.0f);
        ASSERT_LT (hue, 1.0f);
        ASSERT_TRUE (hue >= 0.95f || hue <= 0.05f + 1.0e-5f) << "never back through the middle: " << hue;
        // A hue stuck at 0.95 would pass the range checks above, so the crossing is recorded
        // separately.
        wrapped = wrapped || hue < 0.5f;
    }

    EXPECT_TRUE (wrapped);
    EXPECT_NEAR (feature (vd::kHue), 0.05f, 1.0e-3f);
}

TEST_F (Modulation, PrepareAgainPrimesTheNextBlock)
{
    set ("mod_bar", 0.0f);
    processor.updateModulation (withBar (0, features ({ { vd::kMotion, 0.2f } })), kBlock);
    // One 10 ms step covers only about 15% of the way from 0.2 to 0.9, to about 0.31.
    processor.updateModulation (withBar (0, features ({ { vd::kMotion, 0.9f } })), kBlock);
    EXPECT_LT (feature (vd::kMotion), 0.9f);

    processor.prepareToPlay (kRate, kBlock);
    processor.updateModulation (withBar (0, features ({ { vd::kMotion, 0.9f } })), kBlock);
    EXPECT_FLOAT_EQ (feature (vd::kMotion), 0.9f);
}

//==============================================================================
struct DelayCase
{
    int division;
    double bpm;
    double seconds;
};

TEST_F (Modulation, DelayTimeFollowsTheTempo)
{
    // Tempo is floored before the time is capped. The last case tells the two apart: a quarter at
    // 10 bpm would be 6 s and end at 3.99, but counted as 20 bpm it is 3 s.
    const DelayCase cases[] = {
        { 4, 120.0, 0.375 },         // 1/8 dotted
        { 1, 120.0, 0.5 },           // 1/4
        { 5, 120.0, 1.0 / 6.0 },     // 1/8 triplet
        { 8, 90.0, 1.0 / 9.0 },      // 1/16 triplet
        { 0, 40.0, 3.0 },            // 1/2
        { 0, 20.0, 3.99 },           // 6 s, capped
        { 0, 5.0, 3.99 },            // the tempo counts as 20 at least
        { 1, 10.0, 3.0 },            // 1/4 at 20 bpm
    };

    for (const auto& c : cases)
    {
        set ("dly_div", (float) c.division);
        // Set directly, since no audio block runs here to take a tempo from a host.
        processor.bpm = c.bpm;
        EXPECT_NEAR (processor.makeFxParams().delaySeconds, c.seconds, 1.0e-9) << c.division << " at " << c.bpm;
    }
}

TEST_F (Modulation, FullDepthsWithFullActivity)
{
    for (const auto* id : { "mod_density", "mod_size", "mod_position", "mod_pan", "mod_cutoff", "mod_reso",
                            "mod_delay", "mod_reverb", "mod_pitch" })
        set (id, 1.0f);

    set ("mod_bar", 0.0f);
    // Hue stays just under 1 because its range excludes 1, which is the same point on the circle
    // as 0.
    const auto source = features ({ { vd::kActivity, 1.0f }, { vd::kSaturation, 1.0f }, { vd::kHue, 1.0f - 1.0e-6f },
                                    { vd::kRed, 1.0f }, { vd::kBrightness, 1.0f }, { vd::kCentroid, 1.0f } });
    processor.updateModulation (withBar (0, source), kBlock);

    auto g = processor.makeGrainParams();
    EXPECT_NEAR (g.sizeMs, 960.0f, 0.01f) << "120 ms x 8";
    EXPECT_FLOAT_EQ (g.density, 400.0f) << "25 x 16, clamped";
    EXPECT_FLOAT_EQ (g.pitch, 12.0f);
    EXPECT_FLOAT_EQ (g.position, 1.0f);
    EXPECT_FLOAT_EQ (g.pan, 1.0f);

    // No new update is needed: the stored features are applied to the base values at each call.
    // With a base of 2 the density stays far below its limit, so 32 checks the factor of 16
    // itself.
    set ("gr_size", 500.0f);
    set ("gr_density", 2.0f);
    g = processor.makeGrainParams();
    EXPECT_FLOAT_EQ (g.sizeMs, 2000.0f) << "4000 ms, clamped";
    EXPECT_NEAR (g.density, 32.0f, 0.001f);

    const auto fx = processor.makeFxParams();
    EXPECT_NEAR (fx.cutoffHz, 6000.0f * 16.0f, 1.0f) << "the chain keeps the cutoff in range, not modulation";
    EXPECT_FLOAT_EQ (fx.reso, 1.0f);
    EXPECT_FLOAT_EQ (fx.delayMix, 1.0f);
    EXPECT_FLOAT_EQ (fx.reverbMix, 0.25f) << "no blue dominance";

    // Negative depths invert the routes.
    set ("mod_size", -1.0f);
    // Size scales by a power of 8, so depth -1 divides: 120 / 8 = 15 ms.
    set ("gr_size", 120.0f);
    EXPECT_NEAR (processor.makeGrainParams().sizeMs, 15.0f, 0.001f);
}

TEST_F (Modulation, ColourDominanceDrivesTheSends)
{
    // A colour counts only as far as it stands above the other two: grey and white move
    // nothing, and a colour mixed with the others moves its send by what stands out.
    struct Case { const char* name; float red, green, blue; float delayMix, reverbMix; };

    // Expected mixes follow from twice the colour minus the other two, limited to 0..1, times the
    // depth. Reddish: 1.4 - 0.5 - 0.2 = 0.7, times 0.5 is 0.35, added to 0.2 gives 0.55. Pure red
    // reaches 2 and is limited to 1, giving 0.7.
    const Case cases[] {
        { "grey",           0.5f, 0.5f, 0.5f, 0.2f,  0.25f },
        { "white",          1.0f, 1.0f, 1.0f, 0.2f,  0.25f },
        { "pure red",       1.0f, 0.0f, 0.0f, 0.7f,  0.25f },
        { "pure blue",      0.0f, 0.0f, 1.0f, 0.2f,  0.75f },
        { "reddish",        0.7f, 0.5f, 0.2f, 0.55f, 0.25f },
        { "bluish",         0.4f, 0.3f, 0.6f, 0.2f,  0.5f },
        { "magenta",        1.0f, 0.0f, 1.0f, 0.7f,  0.75f },
        { "blue over cyan", 0.0f, 0.7f, 0.8f, 0.2f,  0.7f },
    };

    set ("mod_bar", 0.0f);
    // Half depth keeps the largest mixes at 0.7 and 0.75, so the limit at 1 cannot hide a wrong
    // dominance.
    set ("mod_delay", 0.5f);
    set ("mod_reverb", 0.5f);

    for (const auto& c : cases)
    {
        processor.prepareToPlay (kRate, kBlock);    // the next block takes the source as it is
        processor.updateModulation (withBar (0, features ({ { vd::kRed, c.red }, { vd::kGreen, c.green },
                                                            { vd::kBlue, c.blue } })), kBlock);
        const auto fx = processor.makeFxParams();
        EXPECT_NEAR (fx.delayMix, c.delayMix, 1.0e-6f) << c.name;
        EXPECT_NEAR (fx.reverbMix, c.reverbMix, 1.0e-6f) << c.name;
    }
}

TEST_F (Modulation, FilterSwitchAndTypeComeFromTheirParameters)
{
    struct Case { float on, type; bool filterOn; int filterType; };

    // The last case shows that the type is passed on even while the filter is off.
    for (const auto& c : { Case { 1.0f, 0.0f, true, 0 }, Case { 0.0f, 0.0f, false, 0 },
                           Case { 1.0f, 1.0f, true, 1 }, Case { 0.0f, 2.0f, false, 2 } })
    {
        set ("flt_on", c.on);
        set ("flt_type", c.type);
        const auto fx = processor.makeFxParams();
        EXPECT_EQ (fx.filterOn, c.filterOn) << c.on << ", " << c.type;
        EXPECT_EQ (fx.filterType, c.filterType) << c.on << ", " << c.type;
    }
}

TEST_F (Modulation, GainsAreNeverSilencedAtTheirLowestSetting)
{
    set ("gr_gain", -48.0f);
    set ("out_gain", -48.0f);
    // -48 dB is a gain of about 0.004; a conversion that took the lowest setting for silence would
    // return 0.
    EXPECT_NEAR (processor.makeGrainParams().gain, std::pow (10.0f, -2.4f), 1.0e-9f);
    EXPECT_NEAR (processor.outputGain(), std::pow (10.0f, -2.4f), 1.0e-9f);

    // +12 dB is a gain of about 3.98, so the output gain is not held at unity.
    set ("out_gain", 12.0f);
    EXPECT_NEAR (processor.outputGain(), std::pow (10.0f, 0.6f), 1.0e-5f);
}

} // namespace
