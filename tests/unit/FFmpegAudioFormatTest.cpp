/*
 * Tests an audio format that reads CAF, M4A and FLAC files through FFmpeg, using short two-channel
 * tones generated as fixtures. Tests that decode audio encode the same signal with a chosen codec,
 * open it through a format object, then examine the reader's properties or the samples it returns.
 * Intact files and JUCE's own WAV reader supply the expected samples. Several checks depend on
 * order, because a read can change the reader's stated length.
 */
#include "support/Fixtures.h"
#include "video/FFmpegAudioFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// The same 16-bit stereo ramp, once as WAV (read by JUCE) and once as CAF (read by FFmpeg).
juce::File rampAs (const char* name, const char* codec)
{
    // The channels carry different signals, sine on the left and cosine on the right, so swapped
    // channels would show up in a comparison. At 44100 Hz for 1.5 seconds the fixture has 66150
    // frames.
    return vd::test::makeFixture (name, juce::String ("-f lavfi -i aevalsrc=exprs=sin(40*t)|cos(31*t):s=44100:d=1.5 -c:a ") + codec);
}

std::unique_ptr<juce::AudioFormatReader> open (juce::AudioFormat& format, const juce::File& file)
{
    // The stream is released into the format's hands: a successful reader owns it, and the true
    // argument has it deleted when opening fails. Callers must check for null before using the
    // result.
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (file.createInputStream().release(), true));
}

TEST (FFmpegAudioFormat, ClaimsCafM4aAndFlac)
{
    vd::FFmpegAudioFormat format;
    // These paths need not exist, since the answer comes from the extension alone, in either
    // letter case.
    EXPECT_TRUE (format.canHandleFile (juce::File ("/x/a.caf")));
    EXPECT_TRUE (format.canHandleFile (juce::File ("/x/a.M4A")));
    EXPECT_TRUE (format.canHandleFile (juce::File ("/x/a.flac")));
    EXPECT_FALSE (format.canHandleFile (juce::File ("/x/a.wav")));
    EXPECT_FALSE (format.canHandleFile (juce::File ("/x/a.mp3")));
}

TEST (FFmpegAudioFormat, ReadsAFileOnlyWhenItHoldsTheContainerItsNameSays)
{
    vd::FFmpegAudioFormat format;
    const juce::File sources[] { rampAs ("ramp-named.caf", "pcm_s16le"), rampAs ("ramp-named.m4a", "aac"), rampAs ("ramp-named.flac", "flac") };
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();

    for (const auto& source : sources)
    {
        EXPECT_NE (open (format, source), nullptr) << source.getFileName();

        for (const auto* extension : { ".caf", ".m4a", ".flac" })
        {
            // The matching extension was already covered by the open above, so each source is
            // tried under the two others, giving six refusals in all.
            if (source.hasFileExtension (extension))
                continue;

            const auto renamed = folder.getFile().getChildFile (source.getFileNameWithoutExtension() + extension);
            ASSERT_TRUE (source.copyFileTo (renamed));
            EXPECT_EQ (open (format, renamed), nullptr) << source.getFileName() << " as " << extension;
        }
    }
}

TEST (FFmpegAudioFormat, AFileCutShortShortensItsLengthToTheFramesItHolds)
{
    vd::FFmpegAudioFormat format;
    const auto intactFile = rampAs ("ramp-cut.flac", "flac");
    const auto intact = open (format, intactFile);
    ASSERT_NE (intact, nullptr);
    const auto fullLength = intact->lengthInSamples;
    EXPECT_EQ (fullLength, 66150);

    juce::MemoryBlock bytes;
    intactFile.loadFileAsData (bytes);
    juce::TemporaryFile cut (".flac");
    // Multiplying before dividing keeps the integer arithmetic accurate: 1001 bytes leave 600. The
    // start of the file survives, and with it the stated length.
    cut.getFile().replaceWithData (bytes.getData(), bytes.getSize() * 6 / 10);

    // The file states the whole length; only a read finds where its frames end.
    const auto reader = open (format, cut.getFile());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, fullLength);

    juce::AudioBuffer<float> got (2, (int) fullLength), want (2, (int) fullLength);
    ASSERT_TRUE (reader->read (&got, 0, (int) fullLength, 0, true, true));
    ASSERT_TRUE (intact->read (&want, 0, (int) fullLength, 0, true, true));

    // Taken only after the read, which has by now lowered the length from 66150 to the frames
    // actually decoded.
    const auto held = (int) reader->lengthInSamples;
    // Compressed bytes do not map evenly to frames, so the bounds are loose: more than 22050 and
    // fewer than 66150.
    EXPECT_GT (held, fullLength / 3);
    EXPECT_LT (held, fullLength);

    for (int i = 0; i < held; ++i)
        ASSERT_EQ (got.getSample (0, i), want.getSample (0, i)) << i;

    // A new AudioBuffer has undefined contents, so these zeros must have been written by the read
    // itself.
    EXPECT_EQ (got.getMagnitude (held, (int) fullLength - held), 0.0f) << "silence past the end, as other readers give";

    // A read that goes back to the start keeps the length found.
    ASSERT_TRUE (reader->read (&got, 0, 1000, 0, true, true));
    EXPECT_EQ (reader->lengthInSamples, held);

    // FLAC frames without the stream header that states their number: as long as they are.
    auto headless = bytes;
    // The bytes are overwritten in place, not removed, so everything after them keeps its offset.
    std::fill_n (static_cast<char*> (headless.getData()), 12, 0);
    juce::TemporaryFile frames (".flac");
    frames.getFile().replaceWithData (headless.getData(), headless.getSize());
    const auto unknown = open (format, frames.getFile());
    ASSERT_NE (unknown, nullptr);
    // The largest int64 stands for a length not yet known.
    EXPECT_EQ (unknown->lengthInSamples, std::numeric_limits<juce::int64>::max());
    // The extra 4096 frames take the request to 70246, past the real end, which is how the reader
    // discovers it.
    juce::AudioBuffer<float> more (2, (int) fullLength + 4096);
    ASSERT_TRUE (unknown->read (&more, 0, more.getNumSamples(), 0, true, true));
    EXPECT_EQ (unknown->lengthInSamples, fullLength);
}

TEST (FFmpegAudioFormat, KnowsWhichFilesStoreFloatingPoint)
{
    vd::FFmpegAudioFormat format;
    const auto floating = open (format, rampAs ("ramp-float.caf", "pcm_f32le"));
    const auto fixed = open (format, rampAs ("ramp.caf", "pcm_s16le"));
    const auto lossy = open (format, rampAs ("ramp-lossy.m4a", "aac"));
    ASSERT_TRUE (floating != nullptr && fixed != nullptr && lossy != nullptr);

    EXPECT_TRUE (vd::FFmpegAudioFormat::storesFloatingPoint (*floating));
    // The reader's usesFloatingPointData flag cannot answer this, as it is true even for 16-bit
    // CAF; the question is what the file stores.
    EXPECT_FALSE (vd::FFmpegAudioFormat::storesFloatingPoint (*fixed));
    EXPECT_FALSE (vd::FFmpegAudioFormat::storesFloatingPoint (*lossy));

    juce::WavAudioFormat wav;
    const auto other = open (wav, rampAs ("ramp-float.wav", "pcm_f32le"));
    ASSERT_NE (other, nullptr);
    // This WAV does hold floats, yet the answer is false because the reader came from another
    // format.
    EXPECT_FALSE (vd::FFmpegAudioFormat::storesFloatingPoint (*other)) << "not one of its readers";
}

TEST (FFmpegAudioFormat, ReadsTheSameSamplesAsJuceDoesFromPcm)
{
    juce::WavAudioFormat wav;
    vd::FFmpegAudioFormat ffmpeg;
    const auto expected = open (wav, rampAs ("ramp.wav", "pcm_s16le"));
    const auto reader = open (ffmpeg, rampAs ("ramp.caf", "pcm_s16le"));
    ASSERT_NE (expected, nullptr);
    ASSERT_NE (reader, nullptr);

    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_DOUBLE_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, expected->lengthInSamples);
    EXPECT_TRUE (reader->usesFloatingPointData);

    // Forward in odd pieces, then back to the start and a jump into the middle.
    const std::pair<juce::int64, int> reads[] = { { 0, 1000 }, { 1000, 777 }, { 1777, 30000 }, { 0, 64 }, { 50000, 4096 } };

    // The first three reads join end to end, at 1000 and 1777, and the furthest stops at frame
    // 54096, so none reaches the end of the file.
    for (const auto& [start, count] : reads)
    {
        juce::AudioBuffer<float> got (2, count), want (2, count);
        ASSERT_TRUE (reader->read (&got, 0, count, start, true, true));
        ASSERT_TRUE (expected->read (&want, 0, count, start, true, true));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < count; ++i)
                ASSERT_EQ (got.getSample (c, i), want.getSample (c, i)) << "from " << start << " channel " << c << " at " << i;
    }
}

TEST (FFmpegAudioFormat, ReadsPastTheEndAsSilence)
{
    vd::FFmpegAudioFormat format;
    const auto reader = open (format, rampAs ("ramp-end.m4a", "aac"));
    ASSERT_NE (reader, nullptr);

    juce::AudioBuffer<float> buffer (2, 2048);
    buffer.clear();
    ASSERT_TRUE (reader->read (&buffer, 0, 2048, reader->lengthInSamples / 2, true, true));
    // Proves the file decodes to sound, so the silence checked later cannot come from a reader
    // that only gives zeros.
    EXPECT_GT (buffer.getMagnitude (0, 0, 2048), 0.1f);

    // Encoders pad the last packet, so the silence is checked well after the stated end.
    buffer.applyGain (0.0f);
    // A marker the read must overwrite; without it, a read that left the buffer untouched would
    // pass.
    buffer.setSample (0, 0, 1.0f);
    ASSERT_TRUE (reader->read (&buffer, 0, 2048, reader->lengthInSamples + 8192, true, true));
    EXPECT_EQ (buffer.getMagnitude (0, 0, 2048), 0.0f);
}

TEST (FFmpegAudioFormat, RefusesWhatIsNotAudioOrNotAFile)
{
    vd::FFmpegAudioFormat format;
    juce::TemporaryFile text (".m4a");
    text.getFile().replaceWithText ("no audio here");
    EXPECT_EQ (open (format, text.getFile()), nullptr);

    juce::MemoryBlock bytes;
    rampAs ("ramp-memory.caf", "pcm_s16le").loadFileAsData (bytes);
    // The bytes are a valid CAF, so the refusal is due to the stream not being a file. The stream
    // does not copy the block, which must outlive it.
    EXPECT_EQ (format.createReaderFor (new juce::MemoryInputStream (bytes, false), true), nullptr);
}

} // namespace
