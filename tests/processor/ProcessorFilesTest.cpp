/*
 * Drives a VandrelProcessor through its files: samples, videos, saved state and presets. A
 * successful loadSample leaves the decoded sample in pendingSample. In the instrument build the
 * next processBlock moves it to currentSample and queues the old one in retireFifo, which a timer
 * on the message thread empties. setStateInformation applies parameters at once but leaves file
 * paths to that same timer, so the tests pump messages before they look at the result. The MIDI
 * effect build never takes a sample, so several expectations differ there or compare one null
 * pointer with another.
 */
#include "core/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/Fixtures.h"
#include "support/RepeatingThread.h"
#include "support/SetParameter.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

using vd::test::makeFixture;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// The channel count and codec arguments follow the input, so ffmpeg reads them as output options.
// With the defaults the result is 0.5 * 44100 = 22050 mono frames, at a rate that differs on
// purpose from the 48000 Hz the processor is prepared with.
juce::File tone (const juce::String& name, const juce::String& codecArguments, double seconds = 0.5, int channels = 1,
                 int rate = 44100)
{
    return makeFixture (name, "-f lavfi -i sine=frequency=440:sample_rate=" + juce::String (rate)
                                  + ":duration=" + juce::String (seconds)
                                  + " -ac " + juce::String (channels) + " " + codecArguments);
}

class ProcessorFiles : public ::testing::Test
{
protected:
    // prepareToPlay alone does not store the rate and block size in the JUCE base class, so they
    // are set first, as a plugin wrapper does.
    ProcessorFiles()
    {
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
    }

    // Stands in for one audio callback, made on the calling thread. The hand-over from
    // pendingSample to currentSample therefore happens exactly at this call, and a test can look
    // at both sides of it.
    void runBlock()
    {
        processor.processBlock (buffer, midi);
    }

    bool load (const juce::File& file)
    {
        // Cleared first, so that a message seen afterwards belongs to this load and not to an
        // earlier one.
        error = {};
        return processor.loadSample (file, error);
    }

    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // Goes through the same binary block a host would store. The result is null when the block
    // lacks the header that copyXmlToBinary writes.
    std::unique_ptr<juce::XmlElement> stateXml()
    {
        const auto block = saveState();
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    void setParameter (const juce::String& id, float value)                { vd::test::setParameter (processor.apvts, id, value); }

    // Gives the value in the parameter's own units, not in the host's 0 to 1 range. The id must
    // exist, as the lookup returns null for an unknown one.
    float value (const juce::String& id)    { return processor.apvts.getRawParameterValue (id)->load(); }

    /** The timer applies restored files and frees retired samples. */
    void tick()                             { vd::test::pumpMessagesFor (450); }

    VandrelProcessor processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;
    juce::String error;
    // Just a unique path until something creates a folder there, so a test that writes files into
    // it itself has to call createDirectory first.
    juce::TemporaryFile scratchFolder;
};

//==============================================================================
struct FormatCase
{
    const char* extension;
    // Output options for ffmpeg. Where a -f is given, it fixes the container, whatever ffmpeg
    // would have made of the extension.
    const char* codec;
};

// WithParamInterface adds only GetParam. TestWithParam would bring in a second ::testing::Test
// beside the one inherited through ProcessorFiles.
class SampleFormats : public ProcessorFiles, public ::testing::WithParamInterface<FormatCase> {};

TEST_P (SampleFormats, EveryListedExtensionLoads)
{
    const auto& c = GetParam();
    // Two channels, so that a decoder path that drops or mixes channels shows in the count below.
    const auto file = tone ("tone-stereo." + juce::String (c.extension), c.codec, 0.5, 2);
    EXPECT_TRUE (VandrelProcessor::isAudioFile (file));

    ASSERT_TRUE (load (file)) << error;
    EXPECT_EQ (processor.getSampleName(), file.getFileName());
    EXPECT_EQ (processor.getSampleFile(), file);
    EXPECT_NEAR (processor.sampleSeconds, 0.5, 0.06);   // lossy codecs pad a little

    // No block runs in this test, so the decoded sample is still waiting here in both builds.
    const auto* sample = processor.pendingSample.load();
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->buffer.getNumChannels(), 2);
    // The sample keeps the rate of its file, although the processor runs at 48000 Hz: loading does
    // not resample.
    EXPECT_DOUBLE_EQ (sample->sampleRate, 44100.0);
    // The peak of about 0.125 leaves a wide margin over 0.05 for what channel conversion and lossy
    // codecs take away, while silence still fails.
    EXPECT_GT (sample->buffer.getMagnitude (0, sample->buffer.getNumSamples()), 0.05f);   // ffmpeg's sine peaks at 1/8
}

// The extension becomes the test's name suffix. GoogleTest accepts only letters, digits and
// underscores there and wants each name to be unique, which limits what a new extension entry may
// contain.
INSTANTIATE_TEST_SUITE_P (Extensions, SampleFormats, ::testing::Values (
    FormatCase { "wav", "-c:a pcm_s16le" },
    FormatCase { "wave", "-f wav -c:a pcm_s24le" },
    FormatCase { "aif", "-f aiff -c:a pcm_s16be" },
    FormatCase { "aiff", "-c:a pcm_s16be" },
    FormatCase { "aifc", "-f aiff -c:a pcm_s16be" },
    FormatCase { "flac", "-c:a flac" },
    FormatCase { "ogg", "-c:a libvorbis" },
    FormatCase { "mp3", "-c:a libmp3lame -b:a 128k" },
    FormatCase { "caf", "-c:a pcm_s16le" },
    FormatCase { "m4a", "-c:a aac -b:a 128k" }),
    [] (const auto& testCase) { return std::string (testCase.param.extension); });

// Only names are judged here; none of these files has to exist. The answer ignores case, and it is
// false for video extensions even though loadSample can take the soundtrack of a video.
TEST_F (ProcessorFiles, AudioFileExtensions)
{
    for (const auto* name : { "a.wav", "a.WAV", "a.wave", "a.aif", "a.aiff", "a.aifc", "a.flac", "a.caf", "a.mp3", "a.m4a", "a.ogg" })
        EXPECT_TRUE (VandrelProcessor::isAudioFile (juce::File ("/tmp").getChildFile (name))) << name;

    for (const auto* name : { "a.mp4", "a.mov", "a.txt", "a" })
        EXPECT_FALSE (VandrelProcessor::isAudioFile (juce::File ("/tmp").getChildFile (name))) << name;
}

TEST_F (ProcessorFiles, LongFilesStopAt180Seconds)
{
    const auto file = makeFixture ("silence-10min-44k-mono.flac",
                                   "-f lavfi -i anullsrc=r=44100:cl=mono -t 600 -c:a flac");
    ASSERT_TRUE (load (file)) << error;
    // The limit is counted at the file's own rate: 180 * 44100 = 7938000 frames, out of the
    // 26460000 that the ten minutes hold.
    EXPECT_EQ (processor.pendingSample.load()->buffer.getNumSamples(), 7938000);
    EXPECT_DOUBLE_EQ (processor.sampleSeconds, 180.0);
}

TEST_F (ProcessorFiles, FiveChannelsLoadTheirFirstTwo)
{
    // The second channel is the first at half level and the other three are silent, so each of the
    // two wanted channels can be recognised by its level.
    const auto file = makeFixture ("tone-5ch.wav", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.2 "
                                                   "-af pan=5.0|c0=c0|c1=0.5*c0|c2=0*c0|c3=0*c0|c4=0*c0 -c:a pcm_s16le");
    ASSERT_TRUE (load (file)) << error;

    const auto& loaded = processor.pendingSample.load()->buffer;
    ASSERT_EQ (loaded.getNumChannels(), 2);
    // A ratio is compared rather than two levels, so the sine's own amplitude does not matter. A
    // second channel taken from a silent one would give 0, and a copy of the first would give 1.
    EXPECT_NEAR (loaded.getMagnitude (1, 0, loaded.getNumSamples()) / loaded.getMagnitude (0, 0, loaded.getNumSamples()), 0.5f, 0.01f);
}

TEST_F (ProcessorFiles, PeaksCoverShortSamples)
{
    // 1000 frames: neighbouring bins share frames, and every bin holds a peak.
    const auto file = makeFixture ("click-1000.wav", "-f lavfi -i sine=frequency=441:sample_rate=44100 -af atrim=end_sample=1000 -c:a pcm_s16le");
    ASSERT_TRUE (load (file)) << error;

    ASSERT_EQ (processor.waveformPeaks.size(), 2400u);
    const auto& loaded = processor.pendingSample.load()->buffer;
    ASSERT_EQ (loaded.getNumSamples(), 1000);

    for (int f = 0; f < 2400; ++f)
    {
        // With fewer frames than bins, several bins start on the same frame. Bins 0, 1 and 2 all
        // give frame 0, bin 3 gives 3000 / 2400 = 1, and the last, 2399, gives frame 999. Each bin
        // is expected to hold just that one frame.
        const auto frame = f * 1000 / 2400;
        EXPECT_FLOAT_EQ (processor.waveformPeaks[(size_t) f], std::abs (loaded.getSample (0, frame))) << f;
    }
}

TEST_F (ProcessorFiles, PeaksAreTheLargestMagnitudeOfEachBin)
{
    // A 440 Hz sine on the left and a 150 Hz one on the right: bin by bin, either side
    // may hold the peak.
    const auto file = makeFixture ("tone-peaks-two-sines.wav",
                                   "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 "
                                   "-f lavfi -i sine=frequency=150:sample_rate=44100:duration=1 "
                                   "-filter_complex amerge=inputs=2 -c:a pcm_s16le");
    ASSERT_TRUE (load (file)) << error;

    const auto& loaded = processor.pendingSample.load()->buffer;
    ASSERT_EQ (loaded.getNumChannels(), 2);
    const auto n = loaded.getNumSamples();
    int louder[2] {};

    for (int f = 0; f < 2400; ++f)
    {
        // A bin runs from its own start up to the start of the next, so no frame is skipped or
        // counted twice. With 44100 frames, bin 0 covers 0 to 17 and bin 1 covers 18 to 35. The
        // product is 64 bits wide because a sample of the full 180 seconds would reach 7938000 *
        // 2400, far beyond an int.
        const auto start = (int) ((juce::int64) f * n / 2400);
        const auto end = (int) ((juce::int64) (f + 1) * n / 2400);
        const auto left = loaded.getMagnitude (0, start, end - start);
        const auto right = loaded.getMagnitude (1, start, end - start);
        // Counts which side held the peak; a tie goes to the left.
        ++louder[right > left ? 1 : 0];
        ASSERT_FLOAT_EQ (processor.waveformPeaks[(size_t) f], std::max (left, right)) << f;
    }

    // Both sides must win often. Otherwise peaks taken from one channel alone could pass the
    // comparison above.
    EXPECT_GT (louder[0], 200);
    EXPECT_GT (louder[1], 200);
}

//==============================================================================
TEST_F (ProcessorFiles, FailedLoadsKeepThePlayingSample)
{
    const auto good = tone ("tone-keep.wav", "-c:a pcm_s16le");
    ASSERT_TRUE (load (good));
    runBlock();
    // In the MIDI effect this stays null, and the loop below then compares null with null. The
    // name and the peaks still show there that the old sample was kept.
    auto* playing = processor.currentSample;
    const auto peaks = processor.waveformPeaks;

    const auto folder = scratchFolder.getFile();
    folder.createDirectory();
    const auto empty = folder.getChildFile ("empty.wav");
    empty.create();
    const auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("this is not audio");

    // A WAV that promises data it does not hold at all.
    juce::MemoryBlock bytes;
    good.loadFileAsData (bytes);
    const auto headerOnly = folder.getChildFile ("header-only.wav");
    // The first 44 bytes keep the RIFF header and the format chunk but no frames. The file is
    // still recognised as a WAV, which is why its message is the one for an empty file and not the
    // one for an unsupported file.
    headerOnly.replaceWithData (bytes.getData(), 44);

    // A WAV that truly holds no audio.
    const auto silent = folder.getChildFile ("no-frames.wav");
    {
        // The inner scope matters: destroying the writer finishes the header and closes the file
        // before anything tries to load it. The writer takes over the stream released to it.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (silent.createOutputStream().release(), 44100, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
    }

    struct Case { juce::File file; juce::String message; };
    const Case cases[] = {
        { folder.getChildFile ("missing.wav"), "File not found: " + folder.getChildFile ("missing.wav").getFullPathName() },
        { empty, "Unsupported or unreadable audio file." },
        { text, "Unsupported or unreadable audio file." },
        { headerOnly, "The audio file is empty." },
        { silent, "The audio file is empty." },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (load (c.file)) << c.file.getFileName();
        EXPECT_EQ (error, c.message) << c.file.getFileName();
        // A failed load that had still published something would be taken by this block, and
        // currentSample would change.
        runBlock();
        EXPECT_EQ (processor.currentSample, playing);
        EXPECT_EQ (processor.getSampleName(), "tone-keep.wav");
        EXPECT_EQ (processor.waveformPeaks, peaks);
    }

    // A missing file is still what the state names, so the user sees it as missing.
    EXPECT_FALSE (load (folder.getChildFile ("missing.wav")));
    // The two getters part here: getSampleFile names the file that was asked for, while
    // getSampleName goes on naming the sample that is loaded.
    EXPECT_EQ (processor.getSampleFile(), folder.getChildFile ("missing.wav"));
}

TEST_F (ProcessorFiles, AVideoGivesItsSoundtrack)
{
    const auto video = vd::test::monoSoundVideo();
    ASSERT_TRUE (load (video)) << error;
    const auto* sample = processor.pendingSample.load();
    ASSERT_NE (sample, nullptr);
    // A mono soundtrack stays mono; it is not spread over two channels.
    EXPECT_EQ (sample->buffer.getNumChannels(), 1);
    EXPECT_DOUBLE_EQ (sample->sampleRate, 48000.0) << "no resampling";
    EXPECT_EQ (processor.getSampleName(), video.getFileName());

    // A video without sound fails like any other bad sample file: it has its own message, and the
    // earlier sample remains.
    EXPECT_FALSE (load (vd::test::silentVideo()));
    EXPECT_EQ (error, "This video has no audio track.");
    EXPECT_EQ (processor.getSampleName(), video.getFileName()) << "the soundtrack stays";
}

//==============================================================================
TEST_F (ProcessorFiles, OnlyTheNewestOfTwoLoadsReachesTheAudioThread)
{
    ASSERT_TRUE (load (tone ("tone-first.wav", "-c:a pcm_s16le")));
    // No block runs between the two loads, so the second has to replace the first while that is
    // still pending. The first never reaches the audio thread.
    ASSERT_TRUE (load (tone ("tone-second.wav", "-c:a pcm_s16le")));
    runBlock();

    if (VandrelProcessor::isMidiEffectBuild)
    {
        // The MIDI effect never plays samples: the newest waits unplayed.
        EXPECT_EQ (processor.currentSample, nullptr);
        ASSERT_NE (processor.pendingSample.load(), nullptr);
        EXPECT_EQ (processor.pendingSample.load()->name, "tone-second.wav");
        return;
    }

    ASSERT_NE (processor.currentSample, nullptr);
    EXPECT_EQ (processor.currentSample->name, "tone-second.wav");
    EXPECT_EQ (processor.pendingSample.load(), nullptr);
}

TEST_F (ProcessorFiles, AFullRetireQueueHoldsTheNextSampleBack)
{
    if (VandrelProcessor::isMidiEffectBuild)
        GTEST_SKIP() << "the MIDI effect never takes samples";

    const auto file = tone ("tone-queue.wav", "-c:a pcm_s16le", 0.05);

    // The first sample is taken without retiring anything; the next 31 fill the queue.
    for (int i = 0; i < 32; ++i)
    {
        // Nothing in this loop may pump messages, as the timer would then empty the queue and the
        // count of 31 would not be reached. Round 0 has no playing sample to retire; rounds 1 to
        // 31 retire one each.
        ASSERT_TRUE (load (file));
        runBlock();
        ASSERT_EQ (processor.pendingSample.load(), nullptr) << i;
    }

    // A juce::AbstractFifo keeps one slot free to tell full from empty, so it holds one entry
    // fewer than its size.
    EXPECT_EQ (processor.retireFifo.getNumReady(), 31);

    ASSERT_TRUE (load (file));
    // The address is kept to show later that this very sample gets played once there is room,
    // without another load.
    auto* waiting = processor.pendingSample.load();
    runBlock();
    EXPECT_EQ (processor.pendingSample.load(), waiting) << "no room to retire the playing sample";

    tick();
    EXPECT_EQ (processor.retireFifo.getNumReady(), 0);
    // The queue is empty again, so this block can retire the playing sample and take the one that
    // waited.
    runBlock();
    EXPECT_EQ (processor.currentSample, waiting);
    EXPECT_EQ (processor.pendingSample.load(), nullptr);
}

TEST_F (ProcessorFiles, TheAudioThreadNeitherAllocatesNorFreesWhenSwapping)
{
    if (VandrelProcessor::isMidiEffectBuild || ! vd::test::AllocationCounter::isAvailable())
        GTEST_SKIP();

    const auto file = tone ("tone-swap.wav", "-c:a pcm_s16le", 0.05);

    // The first round takes a sample with nothing to retire; the next two also retire the one
    // before. Both paths through the swap are covered.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (load (file));
        // Starts after the load, because decoding on the message thread is free to allocate. Only
        // the block is measured.
        vd::test::AllocationCounter counter;
        runBlock();
        EXPECT_EQ (counter.allocations(), 0u);
        EXPECT_EQ (counter.deallocations(), 0u);
    }
}

//==============================================================================
TEST_F (ProcessorFiles, StateCarriesParametersAndPaths)
{
    const auto file = tone ("tone-state.wav", "-c:a pcm_s16le");
    ASSERT_TRUE (load (file));
    setParameter ("gr_size", 333.0f);
    setParameter ("midi_scale", 4.0f);
    setParameter ("bar3_on", 1.0f);

    const auto xml = stateXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Vandrel"));
    EXPECT_EQ (xml->getStringAttribute ("samplePath"), file.getFullPathName());
    // Asked for separately because getStringAttribute returns an empty string for a missing
    // attribute too. The path has to be written even when there is no video.
    EXPECT_TRUE (xml->hasAttribute ("videoPath"));
    EXPECT_EQ (xml->getStringAttribute ("videoPath"), juce::String());

    // Never prepared and never run: a state can be restored before prepareToPlay, and the restored
    // sample is still pending at the end.
    VandrelProcessor restored;
    const auto block = saveState();
    restored.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_NEAR (restored.apvts.getRawParameterValue ("gr_size")->load(), 333.0f, 0.01f);
    EXPECT_FLOAT_EQ (restored.apvts.getRawParameterValue ("midi_scale")->load(), 4.0f);
    EXPECT_FLOAT_EQ (restored.apvts.getRawParameterValue ("bar3_on")->load(), 1.0f);
    // The paths are added to the saved XML beside the parameters. Kept as properties of this tree,
    // they would have become part of the parameter state.
    EXPECT_FALSE (restored.apvts.state.hasProperty ("samplePath")) << "paths are not parameters";

    // Files follow within a timer tick, not during the host's call.
    EXPECT_EQ (restored.getSampleFile(), juce::File());
    ASSERT_TRUE (vd::test::waitUntil ([&] { return restored.getSampleFile() == file; }, 3000));
    EXPECT_EQ (restored.getSampleName(), "tone-state.wav");
    EXPECT_NE (restored.pendingSample.load(), nullptr);
}

TEST_F (ProcessorFiles, SavingBeforeTheTimerReturnsTheRestoredPaths)
{
    // A state built by hand, with the right root tag, two paths to files that do not exist and no
    // parameters.
    juce::ValueTree state ("Vandrel");
    state.setProperty ("videoPath", "/nowhere/clip.mp4", nullptr);
    state.setProperty ("samplePath", "/nowhere/loop.wav", nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);

    processor.setStateInformation (block.getData(), (int) block.getSize());

    // The timer has not run yet, so the paths have to come from the restore that is still waiting.
    // Otherwise a host that saves right after loading a project would lose both files.
    auto xml = stateXml();
    EXPECT_EQ (xml->getStringAttribute ("videoPath"), "/nowhere/clip.mp4");
    EXPECT_EQ (xml->getStringAttribute ("samplePath"), "/nowhere/loop.wav");

    // After the tick the missing sample is recorded as asked for; nothing is shown.
    tick();
    xml = stateXml();
    EXPECT_EQ (xml->getStringAttribute ("samplePath"), "/nowhere/loop.wav");
    EXPECT_EQ (processor.getSampleFile(), juce::File ("/nowhere/loop.wav"));
}

TEST_F (ProcessorFiles, RestoringTheSameSampleDoesNotReloadIt)
{
    const auto file = tone ("tone-same.wav", "-c:a pcm_s16le");
    ASSERT_TRUE (load (file));
    runBlock();
    auto* playing = processor.currentSample;
    // In the instrument this is null by now, as the block above took the sample. A reload would
    // put a new sample here, so an unchanged pointer shows in either build that the file was not
    // decoded again.
    auto* waiting = processor.pendingSample.load();   // the MIDI effect never takes it
    const auto block = saveState();

    processor.setStateInformation (block.getData(), (int) block.getSize());
    tick();
    EXPECT_EQ (processor.pendingSample.load(), waiting) << "no second decode of the same file";
    runBlock();
    EXPECT_EQ (processor.currentSample, playing);
}

TEST_F (ProcessorFiles, EmptyPathsKeepTheCurrentSample)
{
    ASSERT_TRUE (load (tone ("tone-empty-state.wav", "-c:a pcm_s16le")));

    // A processor that never loaded anything gives a genuine state with both paths empty.
    VandrelProcessor blank;
    juce::MemoryBlock block;
    blank.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    EXPECT_EQ (xml->getStringAttribute ("videoPath"), juce::String());
    EXPECT_EQ (xml->getStringAttribute ("samplePath"), juce::String());

    processor.setStateInformation (block.getData(), (int) block.getSize());
    tick();
    // An empty sample path leaves the sample alone, whereas an empty video path closes the video,
    // as RestoringNoVideoClosesTheOpenOne shows.
    EXPECT_EQ (processor.getSampleName(), "tone-empty-state.wav");
}

TEST_F (ProcessorFiles, ForeignOrBrokenStateIsIgnored)
{
    setParameter ("gr_size", 400.0f);

    juce::XmlElement foreign ("SomethingElse");
    // A path under the attribute name the processor does use, so only the root tag can make it
    // refuse this state.
    foreign.setAttribute ("samplePath", "/x.wav");
    juce::MemoryBlock foreignBlock;
    juce::AudioProcessor::copyXmlToBinary (foreign, foreignBlock);

    // The space after the second escape ends it. A letter from a to f there would be read as
    // another hex digit.
    const char garbage[] = "\x01\x02 definitely not a state blob";

    processor.setStateInformation (foreignBlock.getData(), (int) foreignBlock.getSize());
    processor.setStateInformation (garbage, (int) sizeof (garbage));
    processor.setStateInformation (nullptr, 0);

    EXPECT_NEAR (value ("gr_size"), 400.0f, 0.01f);
    // A restored path shows in the saved state even before the timer runs, so an empty one here
    // means that none of the three calls queued a file.
    EXPECT_EQ (stateXml()->getStringAttribute ("samplePath"), juce::String());
}

//==============================================================================
TEST_F (ProcessorFiles, VideosOpenAndTheirPathIsKeptEvenOnFailure)
{
    const auto video = vd::test::smallVideo();
    ASSERT_TRUE (processor.loadVideo (video, error)) << error;
    EXPECT_TRUE (processor.decoder.getInfo().valid);
    EXPECT_EQ (processor.getVideoFile(), video);
    EXPECT_EQ (stateXml()->getStringAttribute ("videoPath"), video.getFullPathName());

    const auto missing = scratchFolder.getFile().getChildFile ("gone.mp4");
    EXPECT_FALSE (processor.loadVideo (missing, error));
    EXPECT_EQ (error, "File not found: " + missing.getFullPathName());
    // Unlike a failed sample load, which keeps the old sample, a failed video load also closes the
    // video that was open.
    EXPECT_FALSE (processor.decoder.getInfo().valid);
    EXPECT_EQ (stateXml()->getStringAttribute ("videoPath"), missing.getFullPathName()) << "shown as missing, not forgotten";

    // Unloading on purpose forgets the path as well, so the next saved state asks for no video.
    processor.unloadVideo();
    EXPECT_EQ (processor.getVideoFile(), juce::File());
    EXPECT_EQ (stateXml()->getStringAttribute ("videoPath"), juce::String());
}

TEST_F (ProcessorFiles, RestoringTheOpenVideoDoesNotReopenIt)
{
    // With the clock standing still the decoder publishes one frame and then idles,
    // so a reopen would show as a new serial.
    setParameter ("video_play", 0.0f);
    ASSERT_TRUE (processor.loadVideo (vd::test::smallVideo(), error)) << error;
    ASSERT_TRUE (vd::test::waitUntil ([&] { return processor.decoder.getLatestFrame() != nullptr; }, 10000));
    // Gives the decoder time to settle, so that the serial read next is the last one it publishes
    // unless the video is opened again.
    vd::test::pumpMessagesFor (300);
    const auto serial = processor.decoder.getLatestFrame()->serial;

    // The block carries video_play at 0 too, so restoring it does not start the clock, which would
    // bring new frames and new serials without any reopen.
    const auto block = saveState();
    processor.setStateInformation (block.getData(), (int) block.getSize());
    tick();
    // Leaves a decoder that was wrongly reopened enough time to publish a frame and give itself
    // away.
    vd::test::pumpMessagesFor (200);

    ASSERT_NE (processor.decoder.getLatestFrame(), nullptr);
    EXPECT_EQ (processor.decoder.getLatestFrame()->serial, serial);
}

TEST_F (ProcessorFiles, RestoringAVideoThatHadFailedTriesAgain)
{
    const auto folder = scratchFolder.getFile();
    folder.createDirectory();
    const auto later = folder.getChildFile ("later.mp4");
    EXPECT_FALSE (processor.loadVideo (later, error));
    const auto block = saveState();

    ASSERT_TRUE (vd::test::smallVideo().copyFileTo (later));
    // The path equals the one the processor already holds, so comparing paths is not enough to
    // skip the load: the video must also be open.
    processor.setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_TRUE (vd::test::waitUntil ([&] { return processor.decoder.getInfo().valid; }, 3000));
    EXPECT_EQ (processor.getVideoFile(), later);
}

TEST_F (ProcessorFiles, RestoringNoVideoClosesTheOpenOne)
{
    ASSERT_TRUE (processor.loadVideo (vd::test::smallVideo(), error)) << error;

    VandrelProcessor blank;
    juce::MemoryBlock block;
    blank.getStateInformation (block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    // The video closes on the timer, as files do on any restore, and not inside
    // setStateInformation.
    tick();

    EXPECT_FALSE (processor.decoder.getInfo().valid);
    EXPECT_EQ (processor.getVideoFile(), juce::File());
}

//==============================================================================
TEST_F (ProcessorFiles, PresetFolderIsInTheMusicFolder)
{
    const auto folder = VandrelProcessor::getPresetFolder();
    EXPECT_EQ (folder.getFileName(), "Presets");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "Vandrel");
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userMusicDirectory));
}

TEST_F (ProcessorFiles, PresetsSaveLoadAndOverwrite)
{
    // Nothing creates the scratch folder here, so savePreset has to make the missing parent folder
    // itself.
    const auto file = scratchFolder.getFile().getChildFile ("Dark Drone.vdpreset");
    setParameter ("gr_size", 640.0f);
    setParameter ("midi_root", 7.0f);
    setParameter ("bar2_angle", -33.0f);

    ASSERT_TRUE (processor.savePreset (file, error)) << error;
    EXPECT_EQ (processor.currentPresetName, "Dark Drone");

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("VandrelPreset"));
    // One child for each parameter; ProcessorFrameTest expects the same 142 from getParameters.
    // Adding or removing a parameter changes both numbers.
    EXPECT_EQ (xml->getNumChildElements(), 142);
    EXPECT_FALSE (file.loadFileAsString().contains ("samplePath"));

    // Changed after the save, so 640 and 7 can reach the other processor only through the file.
    // The new 50 is what the second save writes.
    setParameter ("gr_size", 50.0f);
    setParameter ("midi_root", 0.0f);

    VandrelProcessor other;
    ASSERT_TRUE (other.loadPreset (file, error)) << error;
    EXPECT_EQ (other.currentPresetName, "Dark Drone");
    EXPECT_NEAR (other.apvts.getRawParameterValue ("gr_size")->load(), 640.0f, 0.01f);
    EXPECT_FLOAT_EQ (other.apvts.getRawParameterValue ("midi_root")->load(), 7.0f);
    EXPECT_NEAR (other.apvts.getRawParameterValue ("bar2_angle")->load(), -33.0f, 0.001f);

    // Overwriting replaces the file whole.
    ASSERT_TRUE (processor.savePreset (file, error)) << error;
    ASSERT_TRUE (other.loadPreset (file, error));
    EXPECT_NEAR (other.apvts.getRawParameterValue ("gr_size")->load(), 50.0f, 0.01f);
    // Counts everything in the folder, so a temporary file left behind by either save would fail
    // here.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST_F (ProcessorFiles, PresetsFillGapsWithDefaultsAndIgnoreStrangers)
{
    const auto file = scratchFolder.getFile().getChildFile ("Partial.vdpreset");
    file.getParentDirectory().createDirectory();
    // Four cases: a plain value, one above its range, an id that no parameter has and a value that
    // is not a number. The last is the subtle one, since simple text conversion turns "loud" into
    // 0 and not into the default of 0.25.
    file.replaceWithText ("<VandrelPreset version=\"1\">"
                          "<PARAM id=\"dly_mix\" value=\"0.75\"/>"
                          "<PARAM id=\"flt_cutoff\" value=\"99999\"/>"
                          "<PARAM id=\"from_the_future\" value=\"3\"/>"
                          "<PARAM id=\"rev_mix\" value=\"loud\"/>"
                          "</VandrelPreset>");
    // Both are moved away from their defaults first, so that a value merely left as it was differs
    // from one that was reset.
    setParameter ("gr_size", 640.0f);
    setParameter ("rev_mix", 0.9f);

    ASSERT_TRUE (processor.loadPreset (file, error)) << error;
    EXPECT_FLOAT_EQ (value ("dly_mix"), 0.75f);
    EXPECT_FLOAT_EQ (value ("flt_cutoff"), 20000.0f) << "values are kept in range";
    EXPECT_NEAR (value ("gr_size"), 120.0f, 0.01f) << "a missing parameter takes its default";
    EXPECT_NEAR (value ("rev_mix"), 0.25f, 0.001f) << "an unreadable value takes the default";
    EXPECT_EQ (processor.currentPresetName, "Partial");
}

TEST_F (ProcessorFiles, ForeignPresetFilesChangeNothing)
{
    const auto folder = scratchFolder.getFile();
    folder.createDirectory();
    setParameter ("gr_size", 640.0f);
    processor.currentPresetName = "Mine";

    const auto notXml = folder.getChildFile ("broken.vdpreset");
    notXml.replaceWithText ("{ \"gr_size\": 10 }");
    const auto otherXml = folder.getChildFile ("state.vdpreset");
    // Extension and parameter entry both look right; only the root tag is that of a saved state
    // and not of a preset.
    otherXml.replaceWithText ("<Vandrel><PARAM id=\"gr_size\" value=\"10\"/></Vandrel>");

    for (const auto& file : { notXml, otherXml })
    {
        EXPECT_FALSE (processor.loadPreset (file, error));
        EXPECT_EQ (error, "The file is not a Vandrel preset.");
    }

    EXPECT_FALSE (processor.loadPreset (folder.getChildFile ("gone.vdpreset"), error));
    EXPECT_TRUE (error.startsWith ("File not found: "));

    EXPECT_NEAR (value ("gr_size"), 640.0f, 0.01f);
    EXPECT_EQ (processor.currentPresetName, "Mine");
}

TEST_F (ProcessorFiles, AFailedPresetSaveLeavesTheOldFile)
{
    const auto folder = scratchFolder.getFile();
    folder.createDirectory();
    const auto file = folder.getChildFile ("Keep.vdpreset");
    ASSERT_TRUE (processor.savePreset (file, error));
    const auto before = file.loadFileAsString();

    // A file in place of the folder makes the save fail before anything is written.
    const auto blocked = folder.getChildFile ("blocked");
    // No folder can exist below a plain file, so the preset's parent cannot be created.
    blocked.replaceWithText ("x");
    EXPECT_FALSE (processor.savePreset (blocked.getChildFile ("New.vdpreset"), error));
    // Just checked for being there; the wording is left open.
    EXPECT_FALSE (error.isEmpty());
    EXPECT_EQ (file.loadFileAsString(), before);
    // The name follows successful saves only, so it still belongs to the file on disk.
    EXPECT_EQ (processor.currentPresetName, "Keep");
}

} // namespace

namespace
{

//==============================================================================
// Loads race a running audio thread: every sample is freed on the message thread (the
// audio thread frees nothing), and nothing leaks (AddressSanitizer's leak check runs
// this suite; ThreadSanitizer watches the hand-over).
class ProcessorFilesThreads : public ProcessorFiles {};

TEST_F (ProcessorFilesThreads, LoadsRacingTheAudioThreadNeverFreeThereNorLeak)
{
    const auto first = tone ("tone-race-a.wav", "-c:a pcm_s16le", 0.05);
    // Two channels against one in the first file, so the running thread also has to cope with a
    // change of channel count.
    const auto second = tone ("tone-race-b.wav", "-c:a pcm_s16le", 0.05, 2);

    // Atomic because the audio thread adds to them while the test thread owns and reads them. They
    // and the buffers below are declared before the thread: locals are destroyed in reverse order,
    // so it is joined before anything it uses goes away.
    std::atomic<size_t> audioFrees { 0 }, audioAllocations { 0 };
    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer events;

    // Stopped and joined on every way out of the test, a failed assertion included.
    vd::test::RepeatingThread audio ([&]
    {
        // Made anew inside each step, on the audio thread. The message thread decodes and frees at
        // the same time, and its work must not enter these counts.
        vd::test::AllocationCounter counter;
        processor.processBlock (block, events);
        audioFrees += counter.deallocations();
        audioAllocations += counter.allocations();
    });

    for (int i = 0; i < 60; ++i)
    {
        ASSERT_TRUE (load (i % 2 == 0 ? first : second)) << error;

        // Pausing after every fifth load keeps the retired samples far below the 31 that fill the
        // queue.
        if (i % 5 == 0)
            vd::test::pumpMessagesFor (210);   // let the timer free what was retired
    }

    // The audio thread is still running here, so it can take the last sample while the timer frees
    // what was retired before.
    vd::test::pumpMessagesFor (450);
    audio.stop();

    // Without a single step both counts would be zero and prove nothing.
    EXPECT_GT (audio.getSteps(), 0);
    EXPECT_EQ (audioFrees.load(), 0u);
    EXPECT_EQ (audioAllocations.load(), 0u);
}

} // namespace
