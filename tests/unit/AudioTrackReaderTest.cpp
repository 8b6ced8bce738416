/*
 * Decodes short generated sound files and checks the result by its length and by the strength of
 * the tone in it. The calls build on each other: open finds the track and its format, startReading
 * sets the channels and rate wanted, and readNext then hands out blocks until none is left.
 */
#include "video/AudioTrackReader.h"

#include "support/Fixtures.h"
#include "support/ToneAmplitude.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct ReadCase
{
    const char* name;
    const char* fileName;
    const char* ffmpegArguments;
    // The track's own format as open reports it, apart from what the test asks for further down.
    int trackChannels;
    double trackRate;
    int channels;      // asked for
    double rate;       // asked for
};

class AudioTrackReaderFiles : public ::testing::TestWithParam<ReadCase> {};

TEST_P (AudioTrackReaderFiles, DecodesTheFirstAudioTrackToInterleavedFloats)
{
    const auto& c = GetParam();
    const auto file = vd::test::makeFixture (c.fileName, c.ffmpegArguments);

    vd::AudioTrackReader reader;
    ASSERT_EQ (reader.open (file), vd::AudioTrackReader::Opened::yes);
    EXPECT_EQ (reader.getTrackChannels(), c.trackChannels);
    EXPECT_EQ (reader.getTrackSampleRate(), c.trackRate);

    int errorCode = 0;
    ASSERT_EQ (reader.startReading (c.channels, c.rate, errorCode), vd::AudioTrackReader::Started::yes);

    std::vector<float> interleaved;
    const float* samples = nullptr;

    // readNext counts frames, so a block holds that many times c.channels floats. Each block is
    // copied before the next call; 0 or a negative count ends the loop.
    for (int frames; (frames = reader.readNext (samples)) > 0;)
        interleaved.insert (interleaved.end(), samples, samples + frames * c.channels);

    // Every fixture holds one second of a 440 Hz sine at 1/8 of full scale in every channel.
    const auto frames = (int) (interleaved.size() / (size_t) c.channels);
    // Lossy coding and resampling need not keep the exact length: at 44100 Hz, 1323 frames either
    // way pass.
    EXPECT_NEAR (frames, c.rate, c.rate * 0.03);

    for (int channel = 0; channel < c.channels; ++channel)
    {
        std::vector<float> one;

        // A tenth is cut off at both ends, so that fades or padding there do not lower the
        // measured amplitude.
        for (int i = frames / 10; i < frames - frames / 10; ++i)
            one.push_back (interleaved[(size_t) (i * c.channels + channel)]);

        EXPECT_NEAR (vd::test::toneAmplitude (one.data(), (int) one.size(), 440.0, c.rate), 0.125, 0.01) << channel;
    }
}

INSTANTIATE_TEST_SUITE_P (AudioTrackReader, AudioTrackReaderFiles, ::testing::Values (
    ReadCase { "M4aAsItIs",     "sine-22k.m4a", "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 -c:a aac",
               1, 22050.0, 1, 22050.0 },
    ReadCase { "CafAsItIs",     "sine-3ch.caf", "-f lavfi -i sine=frequency=440:sample_rate=32000:duration=1 "
                                                "-af pan=3c|c0=c0|c1=c0|c2=c0 -c:a pcm_s16le",
               3, 32000.0, 3, 32000.0 },
    ReadCase { "FlacResampled", "sine-8k.flac", "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 -c:a flac",
               1, 8000.0, 1, 44100.0 }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST (AudioTrackReader, FilesWithoutSoundHaveNoAudioTrack)
{
    const auto file = vd::test::makeFixture ("picture-only.mp4", "-f lavfi -i testsrc2=size=64x48 -t 0.2 -c:v libx264");
    vd::AudioTrackReader reader;
    EXPECT_EQ (reader.open (file), vd::AudioTrackReader::Opened::noAudioTrack);
}

} // namespace
