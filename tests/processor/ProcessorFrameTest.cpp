/*
 * Checks how a VandrelProcessor presents itself to a host and what one processBlock call does with
 * the play head, the host's MIDI and the audio. A test fills the play head and the MIDI buffer,
 * runs a block and reads the result from the processor's own fields, from the shared transport or
 * from the same buffers, which are processed in place. The block's own fields follow each reported
 * position, while the transport is written only when that position has a time. Where the
 * instrument and the MIDI effect differ, isMidiEffectBuild picks the expectation.
 */
#include "core/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/SetParameter.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

namespace
{

using vd::test::TestPlayHead;
using PositionInfo = juce::AudioPlayHead::PositionInfo;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

class ProcessorFrame : public ::testing::Test
{
protected:
    ProcessorFrame()
    {
        // The processor keeps only a pointer, so later changes to playHead.info are seen by the
        // next block without setting it again.
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
    }

    ~ProcessorFrame() override
    {
        processor.releaseResources();
    }

    // The MIDI buffer is both input and output: after the call it holds what the processor sends,
    // so a test has to refill it before the next block.
    void runBlock()
    {
        processor.processBlock (buffer, host);
    }

    void setParameter (const juce::String& id, float value)                { vd::test::setParameter (processor.apvts, id, value); }

    // Declared before the processor, so it is destroyed after it and the pointer the processor
    // holds stays valid throughout.
    TestPlayHead playHead;
    VandrelProcessor processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer host;
};

//==============================================================================
TEST_F (ProcessorFrame, DescribesItsBuild)
{
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    EXPECT_EQ (processor.getParameters().size(), 142);
    // The instrument's one input bus is a sidechain, so VST3 hosts must not be told that it is a
    // main input.
    EXPECT_FALSE (processor.getVST3ClientExtensions()->getPluginHasMainInput());

    if (VandrelProcessor::isMidiEffectBuild)
    {
        EXPECT_EQ (processor.getName(), "Vandrel MIDI");
        EXPECT_TRUE (processor.isMidiEffect());
        EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    }
    else
    {
        EXPECT_EQ (processor.getName(), "Vandrel");
        EXPECT_FALSE (processor.isMidiEffect());
        EXPECT_EQ (processor.getTailLengthSeconds(), 8.0);
    }
}

TEST_F (ProcessorFrame, Buses)
{
    if (VandrelProcessor::isMidiEffectBuild)
    {
        EXPECT_EQ (processor.getBusCount (true), 0);
        EXPECT_EQ (processor.getBusCount (false), 0);
        return;
    }

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
}

TEST_F (ProcessorFrame, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    // The flag says whether the instrument accepts the layout. The MIDI effect is expected to
    // accept every row.
    struct Case { Set in, out; bool instrument; };
    // The input may be stereo, mono or off, and the output stereo or mono. The last three rows
    // each break one of these rules: too many inputs, too many outputs, and no output at all.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::disabled(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), true },
        { Set::disabled(), Set::mono(), true },
        { Set::quadraphonic(), Set::stereo(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::stereo(), Set::disabled(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.instrument || VandrelProcessor::isMidiEffectBuild)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // A layout without any bus: refused by the instrument (no output), accepted by the MIDI effect.
    EXPECT_EQ (processor.isBusesLayoutSupported ({}), VandrelProcessor::isMidiEffectBuild);
}

//==============================================================================
TEST_F (ProcessorFrame, TimeOnlyPlayHeadPublishesEveryBlock)
{
    for (int block = 0; block < 3; ++block)
    {
        // Emptied for each block, so nothing but the time is reported: no tempo, beat or play
        // state.
        playHead.info = {};
        // The product is whole, and dividing by a double keeps the fraction: the blocks start at
        // 1.5, about 1.5107 and about 1.5213 seconds.
        playHead.info.setTimeInSeconds (1.5 + block * kBlock / kRate);
        runBlock();

        EXPECT_TRUE (processor.transport.valid.load());
        EXPECT_DOUBLE_EQ (processor.transport.seconds.load(), 1.5 + block * kBlock / kRate);
        EXPECT_FALSE (processor.transport.playing.load());
        // With no tempo or beat reported so far, the transport holds its starting values of 120
        // and 0.
        EXPECT_DOUBLE_EQ (processor.transport.bpm.load(), 120.0);
        EXPECT_DOUBLE_EQ (processor.transport.ppq.load(), 0.0);
        EXPECT_FALSE (processor.hostPlaying);
        EXPECT_FALSE (processor.hostHasPpq);
    }
}

TEST_F (ProcessorFrame, TimeInSamplesBecomesSeconds)
{
    playHead.info = {};
    // With no time in seconds given, the sample count is divided by the prepared rate: 96000 /
    // 48000 = 2.
    playHead.info.setTimeInSamples (96000);
    const auto before = juce::Time::getMillisecondCounterHiRes();
    runBlock();

    EXPECT_TRUE (processor.transport.valid.load());
    EXPECT_DOUBLE_EQ (processor.transport.seconds.load(), 2.0);
    // The stamp is taken from the same millisecond counter during the block, so it cannot be
    // earlier than the reading made just before.
    EXPECT_GE (processor.transport.stampMs.load(), before);
}

TEST_F (ProcessorFrame, TempoAndPositionAreKeptWhenTheNextBlockReportsOnlyTime)
{
    playHead.info = {};
    playHead.info.setTimeInSeconds (4.0);
    playHead.info.setBpm (90.0);
    playHead.info.setPpqPosition (6.0);
    playHead.info.setIsPlaying (true);
    runBlock();

    EXPECT_TRUE (processor.hostPlaying);
    EXPECT_TRUE (processor.hostHasPpq);
    EXPECT_TRUE (processor.transport.playing.load());
    EXPECT_DOUBLE_EQ (processor.transport.bpm.load(), 90.0);
    EXPECT_DOUBLE_EQ (processor.transport.ppq.load(), 6.0);

    // From here on only a time is given. The play state and the flag for a beat position describe
    // the current block and fall back to false, while tempo and beat keep their last known values
    // of 90 and 6.
    playHead.info = {};
    playHead.info.setTimeInSeconds (4.01);
    runBlock();

    EXPECT_FALSE (processor.hostPlaying);
    EXPECT_FALSE (processor.hostHasPpq);
    EXPECT_DOUBLE_EQ (processor.bpm, 90.0);
    EXPECT_DOUBLE_EQ (processor.ppq, 6.0);
    EXPECT_DOUBLE_EQ (processor.transport.seconds.load(), 4.01);
    EXPECT_DOUBLE_EQ (processor.transport.bpm.load(), 90.0);
    EXPECT_DOUBLE_EQ (processor.transport.ppq.load(), 6.0);
    EXPECT_FALSE (processor.transport.playing.load());
}

TEST_F (ProcessorFrame, NothingIsPublishedWithoutATime)
{
    // No play head at all.
    processor.setPlayHead (nullptr);
    // A fresh processor has published nothing yet, so valid stays false through all three cases of
    // this test.
    runBlock();
    EXPECT_FALSE (processor.transport.valid.load());

    // A play head that reports nothing.
    processor.setPlayHead (&playHead);
    playHead.reportNothing = true;
    runBlock();
    EXPECT_FALSE (processor.transport.valid.load());

    // A position with tempo, beat and play state but no time: the block's own
    // values follow the report, the shared transport does not.
    playHead.reportNothing = false;
    playHead.info = {};
    playHead.info.setBpm (140.0);
    playHead.info.setPpqPosition (3.0);
    playHead.info.setIsPlaying (true);
    runBlock();
    EXPECT_FALSE (processor.transport.valid.load());
    EXPECT_TRUE (processor.hostPlaying);
    EXPECT_TRUE (processor.hostHasPpq);
    EXPECT_DOUBLE_EQ (processor.bpm, 140.0);
    // Still the starting value, although the block itself works with 140: without a time, no part
    // of the transport is updated.
    EXPECT_DOUBLE_EQ (processor.transport.bpm.load(), 120.0);
}

//==============================================================================
TEST_F (ProcessorFrame, ThruRulePassesOrRemovesTheHostsMidi)
{
    for (const bool thru : { true, false })
    {
        setParameter ("midi_thru", thru ? 1.0f : 0.0f);
        // The previous pass changed this buffer, so both events are put in again.
        host.clear();
        // Channel 3 marks the host's events. The count below relies on the processor adding no
        // events of its own on that channel.
        host.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100), 17);
        host.addEvent (juce::MidiMessage::controllerEvent (3, 7, 90), 300);
        runBlock();

        int hostEvents = 0;

        for (const auto metadata : host)
        {
            const auto message = metadata.getMessage();

            if (message.getChannel() == 3)
                ++hostEvents;
        }

        EXPECT_EQ (hostEvents, thru ? 2 : 0) << "thru " << thru;
    }
}

TEST_F (ProcessorFrame, MidiEffectLeavesTheAudioAsGiven)
{
    if (! VandrelProcessor::isMidiEffectBuild)
        GTEST_SKIP() << "the instrument renders its own audio";

    // The fixed seed gives the same noise on each run, spread from -1 up to just below 1.
    juce::Random random (7);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < kBlock; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    // A deep copy, since the blocks below work directly in the buffer.
    juce::AudioBuffer<float> given;
    given.makeCopyOf (buffer);

    // The buffer is not refilled between blocks, so even a tiny change made by one of them remains
    // for the exact comparison.
    for (int block = 0; block < 4; ++block)
        runBlock();

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ (buffer.getSample (c, i), given.getSample (c, i));
}

TEST_F (ProcessorFrame, ProcessBlockDoesNotAllocate)
{
    if (! vd::test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    playHead.setPlaying (0.0, 120.0, kRate);

    // 200 blocks of 512 frames last about 2.13 seconds, a little over four beats at 120 BPM, so
    // the run crosses several beats and is not limited to the first block.
    for (int block = 0; block < 200; ++block)
    {
        playHead.setPlaying (block * kBlock / kRate, 120.0, kRate);
        host.clear();
        host.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);
        host.addEvent (juce::MidiMessage::noteOff (1, 60), 400);

        // Created after the events are added, as filling the MIDI buffer may itself allocate and
        // is not part of the block.
        vd::test::AllocationCounter counter;
        runBlock();
        ASSERT_EQ (counter.allocations(), 0u) << "block " << block;
    }
}

} // namespace
