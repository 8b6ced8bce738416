#include "support/Fixtures.h"
#include "video/FFmpegAudioFormat.h"

#include <gtest/gtest.h>

namespace
{

// The same 16-bit stereo ramp, once as WAV (read by JUCE) and once as CAF (read by FFmpeg).
juce::File rampAs (const char* name, const char* codec)
{
    return vd::test::makeFixture (name, juce::String ("-f lavfi -i aevalsrc=exprs=sin(40*t)|cos(31*t):s=44100:d=1.5 -c:a ") + codec);
}

std::unique_ptr<juce::AudioFormatReader> open (juce::AudioFormat& format, const juce::File& file)
{
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (file.createInputStream().release(), true));
}

TEST (FFmpegAudioFormat, ClaimsCafAndM4a)
{
    vd::FFmpegAudioFormat format;
    EXPECT_TRUE (format.canHandleFile (juce::File ("/x/a.caf")));
    EXPECT_TRUE (format.canHandleFile (juce::File ("/x/a.M4A")));
    EXPECT_FALSE (format.canHandleFile (juce::File ("/x/a.wav")));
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
    EXPECT_GT (buffer.getMagnitude (0, 0, 2048), 0.1f);

    // Encoders pad the last packet, so the silence is checked well after the stated end.
    buffer.applyGain (0.0f);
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
    EXPECT_EQ (format.createReaderFor (new juce::MemoryInputStream (bytes, false), true), nullptr);
}

} // namespace
