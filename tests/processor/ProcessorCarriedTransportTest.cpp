#include "core/PluginProcessor.h"
#include "support/MidiEvents.h"
#include "support/ProcessorAs.h"
#include "support/SetParameter.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

// LV2 hosts report the transport only in the block in which it changes (a start, a stop,
// a jump, a new tempo); the plug-in carries it on between reports. Other hosts report it
// in every block they know it, and a block without a report publishes nothing.

namespace
{

using Wrapper = juce::AudioProcessor::WrapperType;
using PositionInfo = juce::AudioPlayHead::PositionInfo;
using vd::test::MidiEvent;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kBlockSeconds = kBlock / kRate;
constexpr double kBpm = 120.0;
constexpr double kSamplesPerBeat = kRate * 60.0 / kBpm;

/** A play head as an LV2 host fills it: a report in the block in which the transport
    changed, and nothing in the others. */
class ReportOnChangePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override   { return pending; }

    juce::Optional<PositionInfo> pending;
};

/** What an LV2 host reports: its time in samples (and so in seconds), its tempo, its
    musical position and whether it rolls. */
PositionInfo hostReport (double seconds, bool playing, double bpm = kBpm)
{
    PositionInfo info;
    info.setTimeInSamples ((int64_t) std::llround (seconds * kRate));
    info.setTimeInSeconds (seconds);
    info.setBpm (bpm);
    info.setPpqPosition (seconds * bpm / 60.0);
    info.setIsPlaying (playing);
    return info;
}

std::string wrapperName (const testing::TestParamInfo<Wrapper>& info)
{
    return info.param == juce::AudioProcessor::wrapperType_Undefined ? "Unnamed"
                                                                       : juce::AudioProcessor::getWrapperTypeDescription (info.param);
}

class ReportedTransport
{
protected:
    void start (Wrapper type)
    {
        processor = vd::test::makeProcessorAs (type);
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (kRate, kBlock);
        processor->prepareToPlay (kRate, kBlock);
        midi.ensureSize (16384);
    }

    /** One block with the given report, or none; returns whether it published the transport. */
    bool runBlock (juce::Optional<PositionInfo> report = {})
    {
        // A publication stamps the time it happened, so once the clock has moved past the
        // last stamp, an unchanged stamp shows that none happened. The stamp itself is
        // never written here: the analyser reads it meanwhile, and takes an odd one for
        // a host that stopped.
        const auto before = processor->transport.stampMs.load();

        while (juce::Time::getMillisecondCounterHiRes() <= before)
            std::this_thread::yield();

        playHead.pending = report;
        midi.clear();
        processor->processBlock (buffer, midi);
        playHead.pending = {};
        return processor->transport.stampMs.load() > before;
    }

    void expectTransport (double seconds, bool playing, double bpm, double ppq, bool hasPpq) const
    {
        auto& t = processor->transport;
        EXPECT_TRUE (t.valid.load());
        EXPECT_NEAR (t.seconds.load(), seconds, 1e-9);
        EXPECT_EQ (t.playing.load(), playing);
        EXPECT_EQ (t.bpm.load(), bpm);
        EXPECT_NEAR (t.ppq.load(), ppq, 1e-9);
        EXPECT_EQ (processor->hostPlaying, playing);
        EXPECT_EQ (processor->hostHasPpq, hasPpq);
        EXPECT_NEAR (processor->ppq, ppq, 1e-9);
        EXPECT_EQ (processor->bpm, bpm);
    }

    ReportOnChangePlayHead playHead;
    std::unique_ptr<VandrelProcessor> processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;
};

//==============================================================================
class CarriedTransport : public ReportedTransport, public testing::Test
{
protected:
    void SetUp() override   { start (juce::AudioProcessor::wrapperType_LV2); }
};

TEST_F (CarriedTransport, TheLastReportRunsOnUntilTheNextReplacesIt)
{
    EXPECT_FALSE (runBlock()) << "nothing to carry before the first report";
    EXPECT_FALSE (processor->transport.valid.load());

    // Rolling at 120 bpm: time and beats move on by each block's samples.
    ASSERT_TRUE (runBlock (hostReport (3.05, true)));
    expectTransport (3.05, true, kBpm, 6.1, true);

    for (int block = 1; block <= 4; ++block)
    {
        ASSERT_TRUE (runBlock()) << "block " << block;
        expectTransport (3.05 + block * kBlockSeconds, true, kBpm, 6.1 + block * kBlockSeconds * kBpm / 60.0, true);
    }

    const auto lastBeat = processor->ppq;

    // A jump to 7 s at a new tempo, reported in samples only and without bars and beats:
    // time runs on at the new report, the musical position is no longer known.
    PositionInfo jump;
    jump.setTimeInSamples ((int64_t) (7.0 * kRate));
    jump.setBpm (90.0);
    jump.setIsPlaying (true);
    ASSERT_TRUE (runBlock (jump));
    expectTransport (7.0, true, 90.0, lastBeat, false);

    ASSERT_TRUE (runBlock());
    expectTransport (7.0 + kBlockSeconds, true, 90.0, lastBeat, false);

    // Stopped: the time stands, block after block.
    ASSERT_TRUE (runBlock (hostReport (8.0, false)));

    for (int block = 0; block < 3; ++block)
    {
        ASSERT_TRUE (runBlock());
        expectTransport (8.0, false, kBpm, 16.0, true);
    }

    // A report without a time leaves nothing to publish or to move on.
    PositionInfo timeless;
    timeless.setBpm (100.0);
    timeless.setIsPlaying (true);
    EXPECT_FALSE (runBlock (timeless));
    EXPECT_FALSE (runBlock());
    EXPECT_FALSE (processor->hostPlaying);
    EXPECT_EQ (processor->transport.seconds.load(), 8.0);
}

// Only LV2 hosts leave blocks without a report on purpose: elsewhere such a block
// publishes nothing, and the block's own values say that nothing was reported.
class TransportReportedEveryBlock : public ReportedTransport, public testing::TestWithParam<Wrapper>
{
};

TEST_P (TransportReportedEveryBlock, IsNotCarriedIntoBlocksWithoutAReport)
{
    start (GetParam());

    ASSERT_TRUE (runBlock (hostReport (3.05, true)));
    expectTransport (3.05, true, kBpm, 6.1, true);

    EXPECT_FALSE (runBlock());
    EXPECT_FALSE (processor->hostPlaying);
    EXPECT_FALSE (processor->hostHasPpq);
    EXPECT_EQ (processor->transport.seconds.load(), 3.05);
    EXPECT_DOUBLE_EQ (processor->ppq, 6.1) << "the last reported position";
}

INSTANTIATE_TEST_SUITE_P (Wrappers, TransportReportedEveryBlock,
                          testing::Values (juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Undefined),
                          wrapperName);

//==============================================================================
// The processor as a host plays it, in real time against the analyser, with a real video
// on "Host Timeline" and grid notes: the host starts its transport at 3.05 s (a fifth of
// a sixteenth past one, so the grid is the host's, not the blocks'), reports nothing for
// 2.5 s, then reports that it stopped.
class CarriedTransportThreads : public ReportedTransport, public testing::TestWithParam<Wrapper>
{
protected:
    static constexpr double kStartSeconds = 3.05;
    static constexpr double kRollSeconds = 2.5;
    static constexpr double kFrame = 1.0 / 30.0;

    struct Observation
    {
        double played;            // seconds of blocks run, counted from the first block with a report
        vd::ScanSnapshot snapshot;
    };

    void SetUp() override
    {
        start (GetParam());
        vd::test::setParameter (processor->apvts, "midi_trigger", 1.0f);   // grid, in sixteenths
        juce::String error;
        ASSERT_TRUE (processor->loadVideo (vd::test::tenSecondVideo(), error)) << error;
    }

    vd::ScanSnapshot snapshot() const
    {
        vd::ScanSnapshot s;
        processor->analyzer.copyGuiSnapshot (s);
        return s;
    }

    /** Runs `blocks` blocks in real time, the first with `report`, collecting the
        note-ons (positions counted from the first of them) and, after every tenth block
        that ran on time, the analyser's latest pass. */
    void play (int blocks, const PositionInfo& report)
    {
        const auto blockMs = kBlockSeconds * 1000.0;
        const auto startMs = juce::Time::getMillisecondCounterHiRes();
        noteOns.clear();
        observations.clear();

        ASSERT_TRUE (vd::test::runInRealTime (blockMs, [&] (int64_t index)
        {
            runBlock (index == 0 ? juce::Optional<PositionInfo> (report) : juce::Optional<PositionInfo>());

            for (const auto& e : vd::test::eventsOf (midi, index * kBlock))
                if (e.kind == MidiEvent::NoteOn)
                    noteOns.push_back (e.position);

            const auto onTime = juce::Time::getMillisecondCounterHiRes() - (startMs + (double) index * blockMs) < blockMs;

            if (index % 10 == 9 && onTime)
                observations.push_back ({ (double) (index + 1) * kBlockSeconds, snapshot() });

            return index + 1 >= blocks;
        }, 60000));
    }

    std::vector<int64_t> noteOns;
    std::vector<Observation> observations;
};

TEST_P (CarriedTransportThreads, TheVideoAndTheGridFollowTheHostBetweenItsReports)
{
    const auto carries = GetParam() == juce::AudioProcessor::wrapperType_LV2;

    // The video opens and runs free while no host has reported.
    ASSERT_TRUE (vd::test::runInRealTime (kBlockSeconds * 1000.0, [&] (int64_t)
    {
        runBlock();
        return snapshot().hasFrame;
    }, 10000));

    const auto rollBlocks = (int) std::lround (kRollSeconds / kBlockSeconds);
    play (rollBlocks, hostReport (kStartSeconds, true));
    const auto rollNotes = noteOns;
    const auto rollObservations = observations;
    const auto stopSeconds = kStartSeconds + rollBlocks * kBlockSeconds;

    play ((int) std::lround (0.5 / kBlockSeconds), hostReport (stopSeconds, false));

    // The analyser extrapolates a report by its age, so a host that stopped reporting is
    // seen playing for up to 250 ms, and the audio thread takes a pass up to one pass late.
    const auto judgedStopped = [] (double seconds) { return seconds > 0.25 + 0.1; };

    std::vector<int64_t> windows (5, 0);

    for (const auto position : rollNotes)
        ++windows[(size_t) juce::jlimit (0, 4, (int) (position / (kRollSeconds / 5 * kRate)))];

    if (carries)
    {
        // Through the whole roll, on the host's sixteenths: the report's beat 6.1 sits a
        // fifth of a sixteenth before the tick at 6.25, 3600 samples into the first block.
        for (size_t w = 0; w < windows.size(); ++w)
            EXPECT_GT (windows[w], 0) << "no grid note in the roll's half second " << w;

        for (const auto position : rollNotes)
        {
            const auto offGrid = std::fmod ((double) position - 0.15 * kSamplesPerBeat, kSamplesPerBeat / 4.0);
            EXPECT_LE (std::min (offGrid, kSamplesPerBeat / 4.0 - offGrid), 1.0) << "a note-on at sample " << position;
        }

        // The host's time at the start of the next block is the time now, give or take
        // a pass of the analyser.
        for (const auto& o : rollObservations)
        {
            EXPECT_TRUE (o.snapshot.hostSynced);
            EXPECT_TRUE (o.snapshot.playing) << "after " << o.played << " s";
            EXPECT_NEAR (o.snapshot.videoTime, kStartSeconds + o.played, 2 * kFrame) << "after " << o.played << " s";
        }

        EXPECT_GE (rollObservations.size(), 5u) << "too few blocks ran on time to watch the video";
    }
    else
    {
        for (const auto position : rollNotes)
            EXPECT_FALSE (judgedStopped ((double) position / kRate)) << "a note-on at sample " << position;

        for (const auto& o : rollObservations)
        {
            if (judgedStopped (o.played))
            {
                EXPECT_NEAR (o.snapshot.videoTime, kStartSeconds, 1e-5) << "the host's last report holds after " << o.played << " s";
            }
        }
    }

    // After the stop, whoever reported it: no new note once the analyser saw it, and the
    // video stands at the reported time.
    for (const auto position : noteOns)
        EXPECT_LT (position, 0.1 * kRate) << "a note-on at sample " << position << " after the stop";

    for (const auto& o : observations)
    {
        if (o.played > 0.1)
        {
            EXPECT_FALSE (o.snapshot.playing) << o.played << " s after the stop";
            EXPECT_NEAR (o.snapshot.videoTime, stopSeconds, 1e-5) << o.played << " s after the stop";
        }
    }
}

// A host that stops calling the plug-in is judged stopped 250 ms after its last block,
// and the video stands at the time that block published: a carried report is no
// report of a host that has gone.
TEST_P (CarriedTransportThreads, AHostThatStopsCallingIsJudgedStopped)
{
    const auto blocks = (int) std::lround (0.5 / kBlockSeconds);
    play (blocks, hostReport (kStartSeconds, true));

    const auto lastPublished = processor->transport.seconds.load();
    const auto carries = GetParam() == juce::AudioProcessor::wrapperType_LV2;
    EXPECT_NEAR (lastPublished, kStartSeconds + (carries ? (blocks - 1) * kBlockSeconds : 0.0), 1e-9);

    juce::Thread::sleep (300);
    const auto serial = snapshot().serial;
    ASSERT_TRUE (vd::test::waitUntil ([&] { return snapshot().serial > serial; }));

    const auto s = snapshot();
    EXPECT_TRUE (s.hostSynced);
    EXPECT_FALSE (s.playing);
    EXPECT_NEAR (s.videoTime, lastPublished, 1e-5);
}

INSTANTIATE_TEST_SUITE_P (Wrappers, CarriedTransportThreads,
                          testing::Values (juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3,
                                           juce::AudioProcessor::wrapperType_Undefined),
                          wrapperName);

} // namespace
