#include "core/PluginProcessor.h"
#include "support/ProcessorAs.h"
#include "support/RepeatingThread.h"
#include "support/SetParameter.h"
#include "support/TestPlayHead.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr double kDeviceStartedSeconds = 30.0;   // the sound device has been running this long

//==============================================================================
// A processor made the way a wrapper makes it, with blocks running on a thread of their
// own at a sound device's pace, under a play head like that of JUCE's standalone player:
// the device's running time and nothing else.
class DeviceClock : public ::testing::Test
{
protected:
    void start (juce::AudioProcessor::WrapperType type)
    {
        processor = vd::test::makeProcessorAs (type);

        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (kRate, kBlock);
        processor->prepareToPlay (kRate, kBlock);
        midi.ensureSize (16384);

        device = std::make_unique<vd::test::RepeatingThread> ([this]
        {
            midi.clear();
            processor->processBlock (buffer, midi);
            playHead.advance (kBlock);
            juce::Thread::sleep (juce::roundToInt (kBlock * 1000.0 / kRate));
        });
    }

    void TearDown() override
    {
        device.reset();

        if (processor != nullptr)
            processor->releaseResources();
    }

    vd::ScanSnapshot snapshot() const
    {
        vd::ScanSnapshot s;
        processor->analyzer.copyGuiSnapshot (s);
        return s;
    }

    /** Waits for a pass that began after the call and satisfies `accept`. */
    bool waitForPass (const std::function<bool (const vd::ScanSnapshot&)>& accept, int timeoutMs = 10000)
    {
        const auto after = snapshot().serial;
        return vd::test::waitUntil ([&] { const auto s = snapshot(); return s.serial > after && accept (s); }, timeoutMs);
    }

    /** Waits until some blocks have run and the analyser has made passes since. */
    void letTheDeviceRun()
    {
        const auto blocks = device->getSteps();
        ASSERT_TRUE (vd::test::waitUntil ([&] { return device->getSteps() >= blocks + 5; }));
        ASSERT_TRUE (waitForPass ([] (const auto&) { return true; }));
    }

    vd::test::DeviceClockPlayHead playHead { kDeviceStartedSeconds, kRate };
    std::unique_ptr<VandrelProcessor> processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;
    std::unique_ptr<vd::test::RepeatingThread> device;   // last: stopped before what it uses goes
};

// The standalone program has no host: the device's clock is not a host timeline, so
// "Host Timeline" runs free, a new video starts at its beginning, and "Video Play" stops
// and starts it.
TEST_F (DeviceClock, TheStandaloneProgramRunsFree)
{
    start (juce::AudioProcessor::wrapperType_Standalone);
    letTheDeviceRun();

    EXPECT_FALSE (processor->transport.valid.load());
    EXPECT_FALSE (snapshot().hostSynced);
    EXPECT_EQ (processor->refs.video_sync->load(), 0.0f) << "the default sync is the host's timeline";

    juce::String error;
    ASSERT_TRUE (processor->loadVideo (vd::test::numberedFramesVideo(), error)) << error;
    const auto loadedMs = juce::Time::getMillisecondCounterHiRes();

    // A clock that restarted at the load has run no longer than the time since, but for
    // the one step of the pass that restarted it (at most 0.1 s).
    vd::ScanSnapshot s;
    ASSERT_TRUE (waitForPass ([&] (const auto& pass) { s = pass; return pass.hasFrame; }));
    const auto sinceLoad = (juce::Time::getMillisecondCounterHiRes() - loadedMs) / 1000.0;
    EXPECT_FALSE (s.hostSynced);
    EXPECT_TRUE (s.playing);
    EXPECT_LE (s.videoTime, sinceLoad + 0.1) << "a new video starts at its beginning, not at the device's "
                                              << playHead.seconds() << " s";

    // "Video Play" off: the video stands where it is.
    vd::test::setParameter (processor->apvts, "video_play", 0.0f);
    ASSERT_TRUE (waitForPass ([&] (const auto& pass) { s = pass; return ! pass.playing; }));
    const auto stoppedAt = s.videoTime;

    juce::Thread::sleep (300);
    ASSERT_TRUE (waitForPass ([&] (const auto& pass) { s = pass; return true; }));
    EXPECT_FALSE (s.playing);
    EXPECT_EQ (s.videoTime, stoppedAt);
    EXPECT_FALSE (s.hostSynced);

    // On again: it runs on from there.
    vd::test::setParameter (processor->apvts, "video_play", 1.0f);
    ASSERT_TRUE (waitForPass ([&] (const auto& pass) { s = pass; return pass.videoTime > stoppedAt + 0.2; }));
    EXPECT_TRUE (s.playing);
    EXPECT_LT (s.videoTime, stoppedAt + 1.5) << "the video jumped instead of running on";
}

// In a host, even one whose play head reports nothing but a time, the video follows
// the host's timeline: that report is the host's.
class DeviceClockInAHost : public DeviceClock,
                           public ::testing::WithParamInterface<juce::AudioProcessor::WrapperType>
{
};

TEST_P (DeviceClockInAHost, FollowsTheReportedTime)
{
    start (GetParam());
    letTheDeviceRun();

    vd::ScanSnapshot s;
    ASSERT_TRUE (waitForPass ([&] (const auto& pass) { s = pass; return pass.hostSynced; }));
    EXPECT_TRUE (processor->transport.valid.load());
    EXPECT_FALSE (s.playing) << "the report has no play state";
    EXPECT_GE (s.clock, kDeviceStartedSeconds);
    EXPECT_NEAR (s.clock, playHead.seconds(), 0.5);

    // "Video Play" belongs to the free-running clock: the host's time still moves the video.
    vd::test::setParameter (processor->apvts, "video_play", 0.0f);
    const auto before = s.clock;
    ASSERT_TRUE (waitForPass ([&] (const auto& pass) { s = pass; return pass.clock > before + 0.2; }));
    EXPECT_TRUE (s.hostSynced);
}

INSTANTIATE_TEST_SUITE_P (Wrappers, DeviceClockInAHost,
                          ::testing::Values (juce::AudioProcessor::wrapperType_VST3,
                                             juce::AudioProcessor::wrapperType_LV2,
                                             juce::AudioProcessor::wrapperType_Undefined));

} // namespace
