#include "core/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/Fixtures.h"
#include "support/RepeatingThread.h"
#include "support/SetParameter.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

//==============================================================================
// The processor with a real video on every thread it has: the decoder and the analyser
// run on their own, an audio thread plays blocks (taking the analyser's snapshots) paced
// like a device, and the message thread opens, jumps in and closes videos; in the second
// run a host thread also saves and restores the state meanwhile. ThreadSanitizer runs
// these, watching every hand-over between the threads.
class ProcessorVideoThreads : public ::testing::Test
{
protected:
    ProcessorVideoThreads()
    {
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
        midi.ensureSize (16384);
        audio = std::make_unique<vd::test::RepeatingThread> ([this] { playBlock(); });
    }

    ~ProcessorVideoThreads() override
    {
        audio.reset();
        processor.releaseResources();
    }

    /** One block as a device thread runs it, about as often as a device would. */
    void playBlock()
    {
        const vd::test::AllocationCounter counter;
        midi.clear();
        processor.processBlock (buffer, midi);
        audioAllocations += counter.allocations() + counter.deallocations();
        midiEvents += midi.getNumEvents();
        juce::Thread::sleep (juce::roundToInt (kBlock * 1000.0 / kRate));
    }

    void open (const juce::File& file)
    {
        juce::String error;
        EXPECT_TRUE (processor.loadVideo (file, error)) << error;
    }

    /** Waits until the decoder publishes a frame newer than any before the call that
        `accept` takes. */
    bool waitForNewFrame (const std::function<bool (const vd::VideoFrame&)>& accept = {})
    {
        const auto before = processor.decoder.getLatestFrame();
        const auto after = before != nullptr ? before->serial : 0;

        return vd::test::waitUntil ([&]
        {
            const auto frame = processor.decoder.getLatestFrame();
            return frame != nullptr && frame->serial > after && (accept == nullptr || accept (*frame));
        });
    }

    void setParameter (const juce::String& id, float value)   { vd::test::setParameter (processor.apvts, id, value); }

    VandrelProcessor processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;
    std::atomic<size_t> audioAllocations { 0 };
    std::atomic<int> midiEvents { 0 };
    std::unique_ptr<vd::test::RepeatingThread> audio;   // started once the processor is prepared
};

TEST_F (ProcessorVideoThreads, VideoOpenedFollowedJumpedClosedAndReopenedWhileBlocksRun)
{
    const auto numbered = vd::test::numberedFramesVideo();
    const auto small = vd::test::smallVideo();

    open (numbered);
    EXPECT_TRUE (waitForNewFrame ([] (const auto& frame) { return frame.pts >= 0.5; }));   // followed as the clock runs

    // Jumps ahead by more than a second and back, through the offset.
    setParameter ("video_offset", 2.5f);
    EXPECT_TRUE (waitForNewFrame ([] (const auto& frame) { return frame.pts >= 2.4; }));
    setParameter ("video_offset", 0.0f);
    EXPECT_TRUE (waitForNewFrame ([] (const auto& frame) { return frame.pts < 2.4; }));

    processor.unloadVideo();
    EXPECT_EQ (processor.decoder.getLatestFrame(), nullptr);
    vd::test::pumpMessagesFor (50);   // blocks run without a video

    open (small);
    EXPECT_TRUE (waitForNewFrame ([] (const auto& frame) { return frame.width == 320 && frame.height == 240; }));

    open (numbered);
    EXPECT_TRUE (waitForNewFrame ([] (const auto& frame) { return frame.width == 64 && frame.height == 48; }));

    // The video's snapshots reached the audio thread: the default bar plays notes.
    EXPECT_TRUE (vd::test::waitUntil ([&] { return midiEvents.load() > 0; }));
    audio->stop();

    EXPECT_GT (audio->getSteps(), 0);

    if (vd::test::AllocationCounter::isAvailable())
    {
        EXPECT_EQ (audioAllocations.load(), 0u);
    }
}

TEST_F (ProcessorVideoThreads, HostSavesAndRestoresStateOnItsOwnThreadWhileFilesLoad)
{
    const juce::File videos[] = { vd::test::numberedFramesVideo(), vd::test::smallVideo() };
    const juce::File samples[] = { vd::test::makeFixture ("tone-host-thread-a.wav", "-f lavfi -i sine=frequency=440:duration=0.1 -c:a pcm_s16le"),
                                   vd::test::makeFixture ("tone-host-thread-b.wav", "-f lavfi -i sine=frequency=660:duration=0.1 -c:a pcm_s16le") };

    // Two states the host keeps, each naming one video and one sample.
    juce::MemoryBlock states[2];

    for (int i = 0; i < 2; ++i)
    {
        juce::String error;
        ASSERT_TRUE (processor.loadVideo (videos[i], error)) << error;
        ASSERT_TRUE (processor.loadSample (samples[i], error)) << error;
        processor.getStateInformation (states[i]);
    }

    std::atomic<int> lastRestored { -1 }, unreadableStates { 0 };
    int64_t hostCalls = 0;

    vd::test::RepeatingThread host ([&]
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());

        if (xml == nullptr || ! xml->hasTagName ("Vandrel"))
            ++unreadableStates;

        const auto which = (int) (hostCalls++ % 2);
        processor.setStateInformation (states[which].getData(), (int) states[which].getSize());
        lastRestored = which;
        juce::Thread::sleep (3);
    });

    // Meanwhile the user loads files, and the timer reopens what the host restored.
    for (int round = 0; round < 8; ++round)
    {
        juce::String error;
        EXPECT_TRUE (processor.loadVideo (videos[round % 2], error)) << error;
        EXPECT_TRUE (processor.loadSample (samples[(round / 2) % 2], error)) << error;
        vd::test::pumpMessagesFor (120);
    }

    host.stop();
    EXPECT_GT (host.getSteps(), 10);
    EXPECT_EQ (unreadableStates.load(), 0);

    // The state restored last wins once the timer has applied it.
    const auto last = lastRestored.load();
    ASSERT_GE (last, 0);
    EXPECT_TRUE (vd::test::waitUntil ([&]
    {
        return processor.getVideoFile() == videos[last] && processor.getSampleFile() == samples[last]
            && processor.decoder.getInfo().valid && processor.decoder.getFile() == videos[last];
    }, 3000));

    EXPECT_TRUE (waitForNewFrame());
}

} // namespace
