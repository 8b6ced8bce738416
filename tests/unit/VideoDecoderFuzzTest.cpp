/*
 * Feeds the decoder damaged copies of a small MP4 and checks that it either works or reports an
 * error. The fixture loads the intact bytes once per test, and each test derives variants from
 * them, cut short or with bytes altered, and writes them to a folder of its own. Each variant then
 * goes through one routine that opens it, requests a few times, closes it and finally reads its
 * sound. Either outcome of opening or reading is accepted; the checks concern what comes with it.
 */
#include "video/VideoDecoder.h"

#include "support/Fixtures.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

namespace
{

using vd::VideoDecoder;

/** smallVideo with its index first, so that damage anywhere leaves a file the demuxer
    still opens and reads into. */
juce::File indexFirstVideo()
{
    return vd::test::makeFixture ("small-index-first.mp4",
                                  "-i \"" + vd::test::smallVideo().getFullPathName() + "\" -c copy -movflags +faststart");
}

/** Opens a damaged file, decodes a little of it and reads its sound: whatever happens,
    a failure comes with a message, and any frame published is whole. */
void exercise (const juce::File& file, const juce::String& what)
{
    // Adds the variant's description to any failure reported below, since the same checks run for
    // dozens of files.
    SCOPED_TRACE (what.toStdString());

    VideoDecoder decoder;
    juce::String error;

    if (decoder.open (file, error))
    {
        const auto info = decoder.getInfo();
        EXPECT_TRUE (info.valid);
        EXPECT_LE (std::max (info.frameWidth, info.frameHeight), 640);

        // The order makes the decoder start inside the video, go back to its beginning, then face
        // a time far beyond a short clip.
        for (const auto t : { 0.5, 0.0, 100.0 })
        {
            decoder.requestedTime = t;
            // The result is ignored on purpose: a damaged file may have no frame for this time.
            // The wait only gives decoding a chance, and the short limit keeps the many variants
            // quick.
            vd::test::waitUntil ([&]
            {
                const auto frame = decoder.getLatestFrame();
                return frame != nullptr && frame->pts <= t && t < frame->pts + 0.04;
            }, 60);

            if (const auto frame = decoder.getLatestFrame())
            {
                EXPECT_GT (frame->width, 0);
                EXPECT_GT (frame->height, 0);
                EXPECT_LE (std::max (frame->width, frame->height), 640);
                EXPECT_EQ (frame->pixels.size(), (size_t) frame->width * (size_t) frame->height);
            }
        }

        decoder.close();
    }
    else
    {
        EXPECT_TRUE (error.isNotEmpty());
    }

    // The sound is read even when opening failed, because a file with a ruined picture track may
    // still have sound, and the reverse.
    juce::AudioBuffer<float> sound;
    double rate = 0.0;
    error.clear();

    if (VideoDecoder::readAudioTrack (file, sound, rate, 180.0, error))
    {
        EXPECT_GE (sound.getNumChannels(), 1);
        EXPECT_LE (sound.getNumChannels(), 2);
        EXPECT_GT (sound.getNumSamples(), 0);
        EXPECT_GT (rate, 0.0);
    }
    else
    {
        EXPECT_TRUE (error.isNotEmpty());
    }
}

class VideoDecoderDamagedFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (indexFirstVideo().loadFileAsData (original));
        // The truncation test copies up to 1000 bytes from this block, so a smaller file would
        // make it read past the end.
        ASSERT_GT (original.getSize(), 1000u);
    }

    void TearDown() override
    {
        folder.deleteRecursively();
    }

    juce::File write (const juce::MemoryBlock& bytes, const juce::String& name)
    {
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".mp4");
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    juce::MemoryBlock original;
    // The random suffix keeps tests that run at the same time from writing to, or deleting, each
    // other's folder.
    juce::File folder = vd::test::fixturesFolder().getChildFile ("damaged-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
};

TEST_F (VideoDecoderDamagedFiles, TruncatedAtManyLengthsNeitherCrashNorFailSilently)
{
    const auto size = (int) original.getSize();
    std::vector<int> lengths { 0, 1, 7, 8, 16, 32, 64, 100, 300, 1000 };

    // Adds cuts at 5% to 95% of the file. For 20000 bytes these are 1000, 2000 and so on up to
    // 19000.
    for (int i = 1; i < 20; ++i)
        lengths.push_back (size * i / 20);

    for (const auto length : lengths)
    {
        juce::MemoryBlock bytes (original.getData(), (size_t) length);
        exercise (write (bytes, "truncated-" + juce::String (length)), "truncated to " + juce::String (length) + " bytes");
    }
}

TEST_F (VideoDecoderDamagedFiles, FlippedBytesNeitherCrashNorFailSilently)
{
    // The fixed seed repeats the same damage on each run, so a failing variant can be reproduced
    // by its number.
    juce::Random random (20240611);
    const auto size = (int) original.getSize();

    for (int variant = 0; variant < 40; ++variant)
    {
        auto bytes = original;
        auto* data = static_cast<uint8_t*> (bytes.getData());

        // Half the variants damage the index and headers at the front, half anywhere.
        const auto range = variant % 2 == 0 ? std::min (size, 4000) : size;
        const auto flips = 1 + random.nextInt (16);

        // The mask is 1 to 255, never 0, so each XOR really changes the byte it hits.
        for (int f = 0; f < flips; ++f)
            data[random.nextInt (range)] ^= (uint8_t) (1 + random.nextInt (255));

        exercise (write (bytes, "flipped-" + juce::String (variant)), "variant " + juce::String (variant));
    }
}

} // namespace
