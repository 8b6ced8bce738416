#include "core/PluginProcessor.h"
#include "support/SetParameter.h"
#include "support/TestPlayHead.h"
#include "support/VideoFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 480;

/** Polls the analyser's GUI copy until `accept` holds for it or the time runs out. */
bool waitForSnapshot (VandrelProcessor& processor, const std::function<bool (const vd::ScanSnapshot&)>& accept,
                      int timeoutMs = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    vd::ScanSnapshot snapshot;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        processor.analyzer.copyGuiSnapshot (snapshot);

        if (accept (snapshot))
            return true;

        juce::Thread::sleep (5);
    }

    return false;
}

// The analyser thread runs from construction on, without a video or any audio block.
TEST (ProcessorAnalysisThreads, AnalyserRunsFromConstruction)
{
    VandrelProcessor processor;

    EXPECT_TRUE (waitForSnapshot (processor, [] (const auto& s) { return s.serial >= 3; }));

    vd::ScanSnapshot snapshot;
    processor.analyzer.copyGuiSnapshot (snapshot);
    EXPECT_FALSE (snapshot.hasFrame);
    EXPECT_TRUE (snapshot.bars[0].enabled);
    EXPECT_FALSE (snapshot.bars[0].valid);
    EXPECT_FALSE (snapshot.hostSynced);
}

// Blocks publish the host's time while the analyser reads it on its own thread.
TEST (ProcessorAnalysisThreads, AnalyserFollowsTheHostTimeline)
{
    vd::test::TestPlayHead playHead;
    VandrelProcessor processor;
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    double seconds = 30.0;

    const auto followed = waitForSnapshot (processor, [&] (const auto& s)
    {
        playHead.setPlaying (seconds, 120.0, kRate);
        processor.processBlock (buffer, midi);
        seconds += kBlock / kRate;
        return s.hostSynced && s.playing && s.clock >= 30.0;
    });

    EXPECT_TRUE (followed);

    vd::ScanSnapshot snapshot;
    processor.analyzer.copyGuiSnapshot (snapshot);
    EXPECT_LE (snapshot.clock, seconds + 0.1);

    processor.releaseResources();
}

//==============================================================================
// The decoder follows the video time at normal speed by reading forward from frame to
// frame; only the first frame after opening needs the reader to start. Restarting on every
// pass would still show frames, just fewer of them and late. The host's clock moves one
// frame at a time and waits for that frame, so a slow machine cannot open a gap that would
// rightly call for a restart. The host reports itself stopped at each time, so the analyser
// does not run the clock on past the report and then see it step back.
TEST (ProcessorAnalysis, FollowingAVideoAtNormalSpeedReadsForward)
{
    vd::test::TestPlayHead playHead;
    VandrelProcessor processor;
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);
    vd::test::setParameter (processor.apvts, "video_sync", 0.0f);   // the host's timeline
    vd::test::setParameter (processor.apvts, "video_loop", 0.0f);   // no wrap back to the start

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    constexpr double frameSeconds = 1.0 / 30.0;

    const auto reportTime = [&] (double seconds)
    {
        buffer.clear();
        midi.clear();
        playHead.setPlaying (seconds, 120.0, kRate);
        playHead.info.setIsPlaying (false);
        processor.processBlock (buffer, midi);
    };

    // The analyser follows the host from before the video opens, so the first request
    // already asks for time 0.
    ASSERT_TRUE (waitForSnapshot (processor, [&] (const auto& s) { reportTime (0.0); return s.hostSynced; }));

    juce::String error;
    ASSERT_TRUE (processor.loadVideo (vd::test::numberedFramesVideo(), error)) << error;

    // Three seconds of the four-second, 30 frames a second video, frame by frame.
    for (int frame = 0; frame <= 90; ++frame)
    {
        const auto seconds = (frame + 0.5) * frameSeconds;   // the middle of the frame's time
        const auto shown = waitForSnapshot (processor, [&] (const auto& s)
        {
            reportTime (seconds);
            return s.hostSynced && s.hasFrame && s.framePts >= frame * frameSeconds - 0.001;
        });

        ASSERT_TRUE (shown) << "frame " << frame << " never shown";
    }

    EXPECT_LE (processor.decoder.getReaderRestarts(), 1);
    processor.releaseResources();
}

} // namespace
