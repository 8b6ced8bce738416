/*
 * Checks that parameter values which are NaN, infinite or far out of range neither stay in the
 * parameters nor reach the audio output. Bad values enter by two routes: as text in a saved state
 * handed to setStateInformation, and by a direct write to the raw value that the parameter tree
 * exposes. The fixture prepares one processor; the sound tests load a sample first, then play
 * blocks with notes and judge the output by its non-finite samples and its loudest finite one.
 */
#include "core/PluginProcessor.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// 2 * 48000 / 512 is 187.5, cut to 187 blocks; a quarter of it is 46 blocks and an eighth 23.
constexpr int kTwoSeconds = (int) (2.0 * kRate / kBlock);

/** Blocks played with a sample and notes: how many output samples were not finite, and the loudest. */
struct Played
{
    int nonFinite = 0;
    float loudest = 0.0f;
};

/** What a host or a preset might hand over: values no parameter can hold. */
class RestoredValues : public ::testing::Test
{
protected:
    RestoredValues()
    {
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
    }

    // ASSERT_TRUE returns from this helper only, so a failed load is recorded but the calling test
    // runs on.
    void loadSample()
    {
        juce::String error;
        ASSERT_TRUE (processor.loadSample (vd::test::makeFixture ("restored-sine.wav", "-f lavfi -i sine=frequency=220:sample_rate=48000:duration=2 "
                                                                                        "-ac 2 -c:a pcm_s16le"),
                                           error)) << error;
    }

    /** A state as the host keeps it, with every parameter's value replaced by `text`. */
    juce::MemoryBlock stateWithEveryValue (const juce::String& text)
    {
        // The state makes a round trip through JUCE's binary form of XML, so only the value
        // attributes differ from what the processor itself saved.
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            param->setAttribute ("value", text);

        juce::MemoryBlock changed;
        juce::AudioProcessor::copyXmlToBinary (*xml, changed);
        return changed;
    }

    /** Blocks in which the host plays a few notes over the sample. */
    Played play (int blocks)
    {
        Played played;
        juce::AudioBuffer<float> audio (2, kBlock);
        juce::MidiBuffer host;

        for (int b = 0; b < blocks; ++b)
        {
            // processBlock writes its output into the same buffer, so without this the last
            // block's sound would come back as input.
            audio.clear();
            host.clear();

            // Notes start at blocks 0, 20, 40 and so on, counted afresh in each call: 46 blocks
            // strike 48, 68 and 64. No note-offs are sent.
            if (b % 20 == 0)
                host.addEvent (juce::MidiMessage::noteOn (1, 48 + b % 24, 0.9f), 100);

            processor.processBlock (audio, host);

            for (int c = 0; c < audio.getNumChannels(); ++c)
            {
                for (int i = 0; i < kBlock; ++i)
                {
                    const auto sample = audio.getSample (c, i);

                    // Counted apart because std::max (loudest, NaN) returns loudest, which would
                    // hide the NaN.
                    if (! std::isfinite (sample))
                        ++played.nonFinite;
                    else
                        played.loudest = std::max (played.loudest, std::abs (sample));
                }
            }
        }

        return played;
    }

    VandrelProcessor processor;
};

TEST_F (RestoredValues, ValuesNoFloatCanHoldTakeTheDefaultAndHugeOnesTheRangeEnd)
{
    // The border is the largest float, about 3.4e38: "1e39" lies beyond it and gives the default,
    // while "3e38" still fits and is clamped to the end of the range.
    const struct
    {
        const char* text;
        int towards;   // 0: the default, 1: the top of the range, -1: the bottom
    } cases[] {
        { "nan", 0 }, { "NaN", 0 }, { "-nan", 0 }, { "inf", 0 }, { "-inf", 0 }, { "1e39", 0 }, { "-1e39", 0 }, { "1e300", 0 },
        { "3e38", 1 }, { "-3e38", -1 }, { "1e12", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A new processor for each case, so no value left by the case before can pass for a
        // result.
        VandrelProcessor restored;
        const auto state = stateWithEveryValue (c.text);
        restored.setStateInformation (state.getData(), (int) state.getSize());

        auto checked = 0;

        for (auto* p : restored.getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
            ASSERT_NE (parameter, nullptr);
            const auto id = parameter->getParameterID();
            const auto raw = restored.apvts.getRawParameterValue (id)->load();
            ASSERT_TRUE (std::isfinite (raw)) << id;

            const auto& range = parameter->getNormalisableRange();
            // getDefaultValue is normalised to 0..1, so it is converted before the comparison with
            // the raw value.
            const auto expected = c.towards == 0 ? parameter->convertFrom0to1 (parameter->getDefaultValue())
                                                 : (c.towards > 0 ? range.end : range.start);
            // The tolerance is 0.001 up to a magnitude of 1 and relative above it: 20 for an
            // expected 20000.
            EXPECT_NEAR (raw, expected, 1.0e-3f * std::max (1.0f, std::abs (expected))) << id;
            ++checked;
        }

        // Guards against a loop that skips parameters; the number has to follow when parameters
        // are added or removed.
        EXPECT_EQ (checked, 142);
    }
}

TEST_F (RestoredValues, RestoredStatesNeverPutNonFiniteValuesIntoTheSound)
{
    if (VandrelProcessor::isMidiEffectBuild)
        GTEST_SKIP() << "the MIDI effect makes no sound";

    loadSample();

    for (const auto* text : { "nan", "inf", "-inf", "1e39", "3e38", "-3e38" })
    {
        SCOPED_TRACE (text);
        const auto state = stateWithEveryValue (text);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (play (kTwoSeconds).nonFinite, 0);
    }

    // Back to the defaults: it still sounds.
    const auto defaults = stateWithEveryValue ("nan");
    // "nan" puts every parameter at its default, as the test above checks.
    processor.setStateInformation (defaults.getData(), (int) defaults.getSize());
    const auto played = play (kTwoSeconds);
    EXPECT_EQ (played.nonFinite, 0);
    EXPECT_GT (played.loudest, 0.01f);
}

TEST_F (RestoredValues, ANonFiniteValueFromAnyPathSilencesTheBlockAndTheSoundRecovers)
{
    if (VandrelProcessor::isMidiEffectBuild)
        GTEST_SKIP() << "the MIDI effect makes no sound";

    // Hosts can automate a parameter to NaN: JUCE hands the value on unchecked.
    loadSample();
    // Proves there is sound beforehand, so that the recovery below means something.
    ASSERT_GT (play (kTwoSeconds / 4).loudest, 0.01f);

    for (const auto* id : { "gr_size", "gr_density", "gr_position", "gr_gain", "flt_cutoff", "mod_size", "out_gain", "rev_size", "dly_mix" })
    {
        SCOPED_TRACE (id);
        auto* raw = processor.apvts.getRawParameterValue (id);
        const auto kept = raw->load();

        for (const auto value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            // Storing here bypasses the parameter's own conversion and clamping, so the audio code
            // meets the value as it is.
            raw->store (value);
            EXPECT_EQ (play (kTwoSeconds / 4).nonFinite, 0);
        }

        raw->store (kept);
        // About a quarter of a second to settle, left unmeasured; the recovery is judged on the
        // blocks after it.
        play (kTwoSeconds / 8);
        const auto recovered = play (kTwoSeconds / 4);
        EXPECT_EQ (recovered.nonFinite, 0);
        EXPECT_GT (recovered.loudest, 0.01f) << "the grains and effects start afresh";
    }
}

} // namespace
