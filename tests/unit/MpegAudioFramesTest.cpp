/*
 * Checks the MPEG frame walk against encoded files, random bytes and streams pieced together by
 * hand. Every input becomes a memory block that goes through the local scan helper, and the tests
 * look at whether frames were found and how many samples they hold. For encoded files the expected
 * total is ffprobe's packet count times the samples per frame, so it does not depend on the walk
 * itself. The pieced-together streams are measured against a scan of the same frames left plain.
 */
#include "core/MpegAudioFrames.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using vd::MpegAudioFrames;

MpegAudioFrames scan (const juce::MemoryBlock& bytes, double maxSeconds = 180.0)
{
    // The stream reads the caller's block in place (false means no copy), so the block has to
    // outlive it.
    juce::MemoryInputStream stream (bytes, false);
    return MpegAudioFrames::scan (stream, maxSeconds);
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** The audio packets FFmpeg's own demuxer finds in the file (it skips the info frame too). */
int packetsFfmpegFinds (const juce::File& file)
{
    juce::String output;
    // EXPECT rather than ASSERT, because ASSERT returns nothing and cannot be used in a function
    // that returns an int.
    EXPECT_EQ (vd::test::runCommand ({ "ffprobe", "-v", "error", "-select_streams", "a", "-count_packets",
                                       "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0",
                                       file.getFullPathName() }, &output), 0);
    return output.trim().getIntValue();
}

struct Encoding
{
    const char* name;
    const char* arguments;
    // Has to agree with the codec and rate in the arguments: 1152 for Layer II and for Layer III
    // at 44.1 or 48 kHz, 576 for Layer III at 22.05 or 8 kHz.
    int samplesPerFrame;
    int rate;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo (const Encoding& e, std::ostream* os)    { *os << e.name; }

class MpegEncodings : public ::testing::TestWithParam<Encoding> {};

TEST_P (MpegEncodings, CountsTheSamplesOfEveryCompleteFrame)
{
    const auto& e = GetParam();
    const auto file = vd::test::makeFixture (juce::String ("frames-") + e.name + ".mp3",
                                             juce::String ("-f lavfi -i sine=frequency=440:duration=1.3 ") + e.arguments);
    const auto bytes = bytesOf (file);
    const auto frames = scan (bytes);

    EXPECT_TRUE (frames.found);
    EXPECT_EQ (frames.samplesHeld, (juce::int64) packetsFfmpegFinds (file) * e.samplesPerFrame);

    // Cut inside a frame: that frame no longer counts, the ones before it do.
    const auto cut = scan (juce::MemoryBlock (bytes.getData(), bytes.getSize() / 2));
    EXPECT_TRUE (cut.found);
    EXPECT_GT (cut.samplesHeld, frames.samplesHeld / 3);
    EXPECT_LT (cut.samplesHeld, frames.samplesHeld * 2 / 3);
    EXPECT_EQ (cut.samplesHeld % e.samplesPerFrame, 0);

    // The walk stops once it has enough.
    const auto half = scan (bytes, 0.5).samplesHeld;
    // The total may pass the limit by less than one frame: at 44100 Hz, 19 frames hold 21888
    // samples, short of 22050, and the 20th brings 23040, below 23202.
    EXPECT_GE (half, e.rate / 2);
    EXPECT_LT (half, e.rate / 2 + e.samplesPerFrame);
}

// Hyphens become underscores because GoogleTest allows only letters, digits and underscores in
// parameter names.
INSTANTIATE_TEST_SUITE_P (Encodings, MpegEncodings, ::testing::Values (
    Encoding { "cbr-44k-stereo", "-ar 44100 -ac 2 -c:a libmp3lame -b:a 128k", 1152, 44100 },
    Encoding { "vbr-48k-mono", "-ar 48000 -ac 1 -c:a libmp3lame -q:a 4", 1152, 48000 },
    Encoding { "mpeg2-22k", "-ar 22050 -ac 1 -c:a libmp3lame -b:a 32k", 576, 22050 },
    Encoding { "mpeg25-8k", "-ar 8000 -ac 1 -c:a libmp3lame -b:a 16k", 576, 8000 },
    Encoding { "no-tag", "-ar 44100 -ac 2 -c:a libmp3lame -b:a 96k -write_xing 0 -id3v2_version 0", 1152, 44100 },
    Encoding { "layer2", "-ar 44100 -ac 2 -c:a mp2 -b:a 192k -f mp2", 1152, 44100 }),
    [] (const auto& encoding) { auto name = std::string (encoding.param.name); std::replace (name.begin(), name.end(), '-', '_'); return name; });

TEST (MpegAudioFrames, FindsNoFramesInBytesThatAreNotAudio)
{
    for (int seed = 1; seed <= 40; ++seed)
    {
        // Up to 39880 bytes, enough for the eleven set bits of a frame sync to turn up by chance,
        // so a lone match must not count as a frame.
        juce::MemoryBlock bytes ((size_t) (seed * 997));
        juce::Random (seed).fillBitsRandomly (bytes.getData(), bytes.getSize());
        EXPECT_FALSE (scan (bytes).found) << seed;

        // Behind a tag and padding, which the walk skips.
        juce::MemoryBlock tagged;
        const uint8_t tag[] { 'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20 };
        tagged.append (tag, sizeof (tag));
        tagged.append (juce::MemoryBlock (20 + 300, true).getData(), 20 + 300);
        tagged.append (bytes.getData(), bytes.getSize());
        EXPECT_FALSE (scan (tagged).found) << seed;
    }

    EXPECT_FALSE (scan (juce::MemoryBlock()).found);
    EXPECT_FALSE (scan (juce::MemoryBlock (4096, true)).found);
}

TEST (MpegAudioFrames, SkipsTagsPaddingAndDamageAroundTheFrames)
{
    const auto file = vd::test::makeFixture ("frames-plain.mp3", "-f lavfi -i sine=frequency=440:duration=1.3 "
                                                                  "-ar 44100 -ac 2 -c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0");
    const auto plain = bytesOf (file);
    const auto expected = scan (plain).samplesHeld;
    // With zero here, the equality check below would hold without a single frame being read.
    ASSERT_GT (expected, 0);

    // A tag, more zeros than it announces, the frames, then a trailing tag.
    juce::MemoryBlock wrapped;
    const uint8_t tag[] { 'I', 'D', '3', 3, 0, 0, 0, 0, 1, 0 };   // a body of 128 bytes
    wrapped.append (tag, sizeof (tag));
    wrapped.append (juce::MemoryBlock (128 + 700, true).getData(), 128 + 700);
    wrapped.append (plain.getData(), plain.getSize());
    wrapped.append ("TAG", 3);
    wrapped.append (juce::MemoryBlock (125, true).getData(), 125);
    const auto found = scan (wrapped);
    EXPECT_TRUE (found.found);
    EXPECT_EQ (found.samplesHeld, expected);

    // Junk in the middle: the walk goes on from the next run of frames, losing only the frames whose headers it hit.
    auto damaged = plain;
    const auto middle = plain.getSize() / 2;
    // 0x55 never has two set bits in a row, so the junk cannot imitate a frame sync. Frames here
    // take about 418 bytes, hence at most three headers in 1000 bytes.
    std::fill_n (static_cast<char*> (damaged.getData()) + middle, 1000, 0x55);   // two or three frame headers
    const auto resumed = scan (damaged);
    EXPECT_TRUE (resumed.found);
    EXPECT_LT (resumed.samplesHeld, expected);
    EXPECT_GE (resumed.samplesHeld, expected - 3 * 1152);
}

} // namespace
