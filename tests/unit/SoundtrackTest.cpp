/*
 * Reads the audio tracks of small fixture videos through VideoDecoder::readAudioTrack() and checks
 * channel count, sample rate, length and content. Content is judged by the amplitude of known sine
 * tones, which shows the gain of each source channel without comparing samples to a reference.
 * readOrFail() serves the tests that expect success; the parameterised failure suite calls the
 * decoder directly, because it must also see that the caller's buffer and rate stay as they were.
 */
#include "video/VideoDecoder.h"

#include "support/Fixtures.h"
#include "support/ToneAmplitude.h"
#include "support/VideoFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using vd::VideoDecoder;

/** Amplitude of one frequency in a channel, leaving out the first and last 0.1 s, where
    the encoder ramps. */
double toneAmplitude (const juce::AudioBuffer<float>& buffer, int channel, double frequency, double sampleRate)
{
    // In samples: 4800 at 48 kHz. The start moves in by one margin and the length shrinks by two,
    // so the buffer must last longer than 0.2 s.
    const auto margin = (int) (0.1 * sampleRate);
    return vd::test::toneAmplitude (buffer.getReadPointer (channel) + margin, buffer.getNumSamples() - 2 * margin,
                                    frequency, sampleRate);
}

struct Soundtrack
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
};

// Reads a track and reports the decoder's message if that fails. The check does not end the test,
// so after a failure the caller goes on with whatever the track then holds.
Soundtrack readOrFail (const juce::File& file, double maxSeconds = 180.0)
{
    Soundtrack track;
    juce::String error;
    EXPECT_TRUE (VideoDecoder::readAudioTrack (file, track.buffer, track.sampleRate, maxSeconds, error)) << error;
    return track;
}

//==============================================================================
TEST (Soundtrack, MonoStaysMonoAtItsOwnRate)
{
    const auto track = readOrFail (vd::test::monoSoundVideo());
    EXPECT_EQ (track.buffer.getNumChannels(), 1);
    EXPECT_EQ (track.sampleRate, 48000.0);
    // About one second of sound; the slack of 1024 samples is some 21 ms at this rate.
    EXPECT_NEAR (track.buffer.getNumSamples(), 48000, 1024);

    // ffmpeg's sine source plays at 1/8 of full scale.
    EXPECT_NEAR (toneAmplitude (track.buffer, 0, vd::test::kMonoTone, track.sampleRate), 0.125, 0.01);
}

TEST (Soundtrack, StereoStaysStereo)
{
    const auto track = readOrFail (vd::test::smallVideo());
    EXPECT_EQ (track.buffer.getNumChannels(), 2);
    EXPECT_EQ (track.sampleRate, 44100.0);

    // The fixture's mono sine was spread to both sides at -3 dB.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NEAR (toneAmplitude (track.buffer, channel, 440.0, track.sampleRate), 0.125 * std::sqrt (0.5), 0.01);
}

TEST (Soundtrack, SurroundIsMixedDownToStereo)
{
    const auto track = readOrFail (vd::test::surroundSoundVideo());
    // Asserted, not just expected, because the mix table below reads channel 1.
    ASSERT_EQ (track.buffer.getNumChannels(), 2);
    EXPECT_EQ (track.sampleRate, 48000.0);

    // Each side: its front channel whole, the centre and its own surround at -3 dB; the
    // other side's channels and the low-frequency channel not at all.
    const auto& tones = vd::test::kSurroundTones;
    // A level of -3 dB is a factor of the square root of one half, so 0.125 becomes about 0.088.
    const auto full = 0.125, halfPower = 0.125 * std::sqrt (0.5);
    // Each source channel carries its own tone, so the amplitude at that tone's frequency is the
    // gain of that channel in the mix. The zero rows matter as well: they catch a channel that
    // leaks into the wrong side.
    const struct { int channel; size_t source; double amplitude; } mix[] = {
        { 0, 0, full }, { 0, 1, 0.0 }, { 0, 2, halfPower }, { 0, 3, 0.0 }, { 0, 4, halfPower }, { 0, 5, 0.0 },
        { 1, 0, 0.0 }, { 1, 1, full }, { 1, 2, halfPower }, { 1, 3, 0.0 }, { 1, 4, 0.0 }, { 1, 5, halfPower },
    };

    for (const auto& m : mix)
        EXPECT_NEAR (toneAmplitude (track.buffer, m.channel, tones[m.source], track.sampleRate), m.amplitude, 0.012)
            << "channel " << m.channel << ", tone of source channel " << m.source;
}

TEST (Soundtrack, StopsAtTheMaximumLength)
{
    const auto track = readOrFail (vd::test::longSoundVideo(), 1.5);
    // The limit is exact to the sample: 1.5 s at 44100 Hz is 66150.
    EXPECT_EQ (track.buffer.getNumSamples(), (int) (1.5 * 44100.0));
}

TEST (Soundtrack, ReusesABufferOfTheRightSizeAndOverwritesIt)
{
    const auto fresh = readOrFail (vd::test::longSoundVideo(), 1.0);

    juce::AudioBuffer<float> buffer (2, fresh.buffer.getNumSamples());
    buffer.applyGain (0.0f);

    // 99 lies far outside the range of normal audio, so a sample the decoder failed to overwrite
    // stands out.
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 99.0f, buffer.getNumSamples());

    const auto* storage = buffer.getReadPointer (0);
    double rate = 0.0;
    juce::String error;
    ASSERT_TRUE (VideoDecoder::readAudioTrack (vd::test::longSoundVideo(), buffer, rate, 1.0, error)) << error;

    // The same address shows that the buffer was filled in place and not reallocated.
    EXPECT_EQ (buffer.getReadPointer (0), storage);
    // JUCE treats a buffer marked as cleared as silence in some operations, so the mark must not
    // remain over real samples.
    EXPECT_FALSE (buffer.hasBeenCleared());

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (channel, i), fresh.buffer.getSample (channel, i)) << channel << ", " << i;
}

//==============================================================================
struct FailureCase
{
    const char* name;
    // A function rather than a file, so the fixture is requested when its test runs and not while
    // the suite is being registered.
    std::function<juce::File()> file;
    const char* message;
};

class SoundtrackFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P (SoundtrackFailures, GiveAMessageAndLeaveBufferAndRateAlone)
{
    // Odd values on purpose: a size of 1 by 10 and a rate of 12345 cannot be mistaken for a result
    // of the read.
    juce::AudioBuffer<float> buffer (1, 10);
    buffer.clear();
    double rate = 12345.0;
    juce::String error;

    EXPECT_FALSE (VideoDecoder::readAudioTrack (GetParam().file(), buffer, rate, 180.0, error));
    EXPECT_EQ (error, GetParam().message);
    EXPECT_EQ (buffer.getNumChannels(), 1);
    EXPECT_EQ (buffer.getNumSamples(), 10);
    EXPECT_EQ (rate, 12345.0);
}

// The first member becomes part of the test's name through the lambda at the end, so it must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P (Soundtrack, SoundtrackFailures, ::testing::Values (
    FailureCase { "MissingFile",    [] { return juce::File ("/no/such/folder/clip.mp4"); }, "Could not open the file." },
    FailureCase { "TextFile",       vd::test::textFileNamedAsVideo,  "Could not open the file." },
    FailureCase { "NoAudioTrack",   vd::test::silentVideo,           "This video has no audio track." },
    FailureCase { "EmptyTrack",     vd::test::emptySoundtrackVideo,  "The audio track is empty." },
    FailureCase { "UnknownCodec",   vd::test::soundWithUnknownCodec, "This audio format is not supported." }),
    [] (const auto& param) { return std::string (param.param.name); });

} // namespace
