/*
 * Builds the video files that tests read and the reference colours they compare decoded pictures
 * with. Plain fixtures hand ffmpeg arguments to makeFixture; damaged or unusual ones start from
 * such a file and pass through patchedFixture, which edits its bytes in memory, often at a place
 * located by findBox. A fixture derived from another calls that one's function first, so its
 * source exists by then. Files are reused by name, so a changed recipe takes effect only under a
 * new name or in an emptied folder.
 */
#include "support/VideoFixtures.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vd::test
{

namespace
{
    // The quotes keep a path with spaces together as one argument of the command.
    juce::String quoted (const juce::File& file)
    {
        return "\"" + file.getFullPathName() + "\"";
    }

    // A small picture to carry the sound fixtures.
    const juce::String kSmallPicture = "-f lavfi -i testsrc2=size=160x120:rate=30 ";

    // Frame n shows one flat colour: 16 steps of red count n modulo 16, green counts n / 16.
    constexpr int kColourStep = 16;
    // The geq expression in numberedFrames repeats this value and the step as literals; change
    // them together, or numberedFrameOf stops recognising the frames.
    constexpr int kBlue = 128;

    // The middle of a step, so that coding errors to either side still fall in the same step:
    // index 0 gives 8, index 1 gives 24 and index 15 gives 248.
    int stepValue (int index)    { return index * kColourStep + kColourStep / 2; }

    // Frame 35 gets red 3 * 16 + 8 = 56 and green 2 * 16 + 8 = 40. The trailing space lets callers
    // append further options directly.
    juce::String numberedFrames (int seconds)
    {
        return "-f lavfi -i color=c=black:size=64x48:rate=30:duration=" + juce::String (seconds)
             + ",geq=r='mod(N,16)*16+8':g='floor(N/16)*16+8':b=128 ";
    }
}

juce::File fullHdVideo()
{
    return makeFixture ("fullhd.mp4", "-f lavfi -i testsrc2=size=1920x1080:rate=30 -t 0.5 "
                                      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
}

// The streams are copied, not encoded again, so the stored pictures stay 1920 wide and only the
// matrix differs.
juce::File fullHdQuarterTurnVideo()
{
    // FFmpeg 5.1 writes "rotate=270" as the display matrix that turns a quarter clockwise.
    return makeFixture ("fullhd-quarter-turn.mp4", "-i " + quoted (fullHdVideo()) + " -c copy -metadata:s:v:0 rotate=270");
}

juce::File smallVideo()
{
    return makeFixture ("small.mp4", "-f lavfi -i testsrc2=size=320x240:rate=30 -f lavfi -i sine=frequency=440:sample_rate=44100 "
                                     "-t 1 -ac 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
}

// A quarter clockwise (90) needs the tag 270, 180 stays 180, and 270 needs 90. The angle is part
// of the file name, so each turn has its own file.
juce::File turnedVideo (int degreesClockwise)
{
    // The "rotate" tag of FFmpeg 5.1 counts counter-clockwise.
    const auto tag = (360 - degreesClockwise) % 360;
    return makeFixture ("small-turned-" + juce::String (degreesClockwise) + ".mp4",
                        "-i " + quoted (smallVideo()) + " -c copy -metadata:s:v:0 rotate=" + juce::String (tag));
}

// The source is two rows high and is turned into RGB before the crop: without shared chroma rows,
// a single row can be cut out.
juce::File veryWideVideo (int height)
{
    // 4:2:0 needs an even height: the wide pictures are stored in 4:4:4.
    return makeFixture ("very-wide-" + juce::String (height) + ".mp4",
                        "-f lavfi -i testsrc2=size=2000x2:rate=30 -vf format=rgb24,crop=2000:" + juce::String (height) + ":0:0 "
                        "-t 0.5 -c:v libx264 -preset ultrafast -pix_fmt yuv444p");
}

juce::File silentVideo()
{
    return makeFixture ("silent.mp4", kSmallPicture + "-t 0.5 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
}

// The filter maps luma 0 to 200 and 255 to 251, so even the pattern's black parts come out bright
// while some movement remains.
juce::File tenSecondVideo()
{
    return makeFixture ("ten-seconds-bright.mp4", kSmallPicture + "-vf lutyuv=y=200+val/5 -t 10 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
}

juce::File monoSoundVideo()
{
    return makeFixture ("mono-48k.mp4", kSmallPicture + "-f lavfi -i sine=frequency=" + juce::String (kMonoTone) + ":sample_rate=48000 "
                                        "-t 1 -ac 1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
}

juce::File surroundSoundVideo()
{
    juce::String graph;
    // One label per entry of kSurroundTones, in the same order; the loop indexes both with i, and
    // the join below refers to these names.
    const char* labels[] = { "fl", "fr", "fc", "lfe", "bl", "br" };

    for (size_t i = 0; i < kSurroundTones.size(); ++i)
        graph << "sine=frequency=" << kSurroundTones[i] << ":sample_rate=48000:duration=1[" << labels[i] << "];";

    // Mono inputs count as centre channels: without a map, join would put the first in the centre.
    graph << "[fl][fr][fc][lfe][bl][br]join=inputs=6:channel_layout=5.1:map=0.0-FL|1.0-FR|2.0-FC|3.0-LFE|4.0-BL|5.0-BR[sound]";

    // Once -map is used ffmpeg takes only the mapped streams, so both the picture and the joined
    // sound are named.
    return makeFixture ("surround.mp4", kSmallPicture + "-filter_complex " + graph + " -map 0:v -map [sound] "
                                        "-t 1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 384k");
}

juce::File longSoundVideo()
{
    return makeFixture ("long-sound.mp4", kSmallPicture + "-f lavfi -i sine=frequency=220:sample_rate=44100 "
                                          "-t 4 -ac 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
}

juce::File emptySoundtrackVideo()
{
    // The second track's sample-size box counts no samples, so its track lists none.
    return patchedFixture ("empty-soundtrack.mp4", monoSoundVideo(), [] (juce::MemoryBlock& bytes)
    {
        // The first stsz belongs to the picture track. Starting 4 bytes after it steps over that
        // match, so the second search finds the sound track's box.
        const auto first = findBox (bytes, "stsz");
        const auto second = findBox (bytes, "stsz", first + 4);
        ASSERT_GT (second, 0);
        auto* count = static_cast<uint8_t*> (bytes.getData()) + second + 12;  // after version, flags and sample size
        std::fill (count, count + 4, (uint8_t) 0);
    });
}

// A keyframe every 30 frames and none elsewhere: the zero scene-cut threshold stops the encoder
// from adding one where red falls from 248 back to 8, every 16 frames.
juce::File numberedFramesVideo()
{
    return makeFixture ("numbered.mp4", numberedFrames (4) + "-c:v libx264 -g 30 -sc_threshold 0 -bf 2 -pix_fmt yuv420p");
}

juce::File numberedFramesVideoWithoutEditList()
{
    return makeFixture ("numbered-no-edit-list.mp4", "-i " + quoted (numberedFramesVideo()) + " -c copy -use_editlist 0");
}

// The explicit format overrides the one ffmpeg would choose from the .mp4 extension, so name and
// content disagree on purpose.
juce::File numberedFramesTransportStream()
{
    return makeFixture ("numbered-transport-stream.mp4", "-i " + quoted (numberedFramesVideo()) + " -c copy -f mpegts");
}

juce::File numberedFramesVideoStartingAt5s()
{
    return makeFixture ("numbered-from-5s.mp4", "-i " + quoted (numberedFramesVideo()) + " -c copy -output_ts_offset 5");
}

juce::File numberedFramesMatroskaStartingAt5s()
{
    return makeFixture ("numbered-matroska-from-5s.mp4", "-i " + quoted (numberedFramesVideo()) + " -c copy -output_ts_offset 5 -f matroska");
}

// No common length is set, so each stream keeps its own: the picture ends after 1 s and the sound
// runs on to 2 s.
juce::File soundOutlastsPictureVideo()
{
    return makeFixture ("sound-outlasts-picture.mp4", numberedFrames (1) + "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                                                      "-c:v libx264 -g 30 -sc_threshold 0 -bf 2 -pix_fmt yuv420p -c:a aac");
}

juce::File textFileNamedAsVideo()
{
    return patchedFixture ("text.mp4", smallVideo(), [] (juce::MemoryBlock& bytes)
    {
        // Replaces the whole content; 34 is the text's length without its terminating zero.
        bytes.replaceAll ("This is a text file, not a video.\n", 34);
    });
}

juce::File truncatedVideo()
{
    return patchedFixture ("truncated.mp4", smallVideo(), [] (juce::MemoryBlock& bytes)
    {
        bytes.setSize (bytes.getSize() / 2);
    });
}

juce::File soundOnlyFile()
{
    return makeFixture ("sound-only.mp4", "-f lavfi -i sine=frequency=440 -t 0.5 -c:a aac");
}

juce::File videoWithoutFrameRate()
{
    const auto oneFrame = makeFixture ("one-frame.mp4", "-f lavfi -i testsrc2=size=64x48:rate=30 -frames:v 1 -c:v libx264 -pix_fmt yuv420p");

    // The time-to-sample box gives its one sample no duration, so no rate follows from it.
    return patchedFixture ("no-frame-rate.mp4", oneFrame, [] (juce::MemoryBlock& bytes)
    {
        const auto box = findBox (bytes, "stts");
        ASSERT_GT (box, 0);
        // From the type: 4 bytes of type, 4 of version and flags, 4 of entry count and 4 of sample
        // count make 16, where the first entry's duration starts.
        auto* duration = static_cast<uint8_t*> (bytes.getData()) + box + 16;  // after version, flags, entries, count
        std::fill (duration, duration + 4, (uint8_t) 0);
    });
}

juce::File videoWithUnknownCodec()
{
    return patchedFixture ("unknown-codec.mp4", silentVideo(), [] (juce::MemoryBlock& bytes)
    {
        // The search starts at the sample description because avc1 can also stand among the brands
        // in the file's header, where a change would leave the codec as it was.
        const auto entry = findBox (bytes, "avc1", findBox (bytes, "stsd"));
        ASSERT_GT (entry, 0);
        // Four bytes replace four, so box sizes and offsets in the file still hold.
        std::memcpy (static_cast<char*> (bytes.getData()) + entry, "zzzz", 4);
    });
}

juce::File soundWithUnknownCodec()
{
    // The codec is named twice: by the sample entry's type and by the descriptor box
    // inside it, which becomes a box that readers skip.
    return patchedFixture ("unknown-sound-codec.mp4", monoSoundVideo(), [] (juce::MemoryBlock& bytes)
    {
        // The first stsd describes the picture; the search runs on from there to the sound track's
        // entry.
        const auto entry = findBox (bytes, "mp4a", findBox (bytes, "stsd"));
        const auto descriptor = findBox (bytes, "esds", entry);
        ASSERT_GT (entry, 0);
        ASSERT_GT (descriptor, 0);
        std::memcpy (static_cast<char*> (bytes.getData()) + entry, "zzzz", 4);
        std::memcpy (static_cast<char*> (bytes.getData()) + descriptor, "free", 4);
    });
}

juce::File colourPatchesVideo (ColourCoding coding, int width, int height)
{
    // One expression per channel picks the quadrant's value.
    const auto channel = [] (int shift)
    {
        // Takes one channel out of 0xRRGGBB: patch 0, 0xbe3b7d, gives 190 for shift 16, 59 for
        // shift 8 and 125 for shift 0.
        const auto value = [shift] (size_t patch) { return juce::String ((kColourPatches[patch] >> shift) & 0xff); };
        // X picks the side and Y the row, so the left half uses patches 0 and 2, the right half 1
        // and 3. The single quotes keep the commas from ending the filter.
        return "'if(lt(X,W/2),if(lt(Y,H/2)," + value (0) + "," + value (2) + "),if(lt(Y,H/2)," + value (1) + "," + value (3) + "))'";
    };

    const auto full = coding == ColourCoding::bt709Full;
    // The scale filter converts with this matrix and range, while the tags only describe the
    // result; both must name the same coding or the file would mislabel its pictures.
    const auto matrix = coding == ColourCoding::untagged ? "bt601" : "bt709";
    const auto range = full ? "pc" : "tv";
    const auto tags = coding == ColourCoding::untagged ? juce::String()
                                                       : " -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range " + juce::String (range);

    // Coding and size are both in the name, so no variant is served another's file.
    const auto name = juce::String ("colour-patches-") + (coding == ColourCoding::untagged ? "untagged" : (full ? "709-full" : "709-limited"))
                    + "-" + juce::String (width) + "x" + juce::String (height) + ".mp4";

    return makeFixture (name, "-f lavfi -i color=c=black:size=" + juce::String (width) + "x" + juce::String (height) + ":rate=30:duration=0.2,"
                              "format=rgb24,geq=r=" + channel (16) + ":g=" + channel (8) + ":b=" + channel (0)
                              + ",scale=out_color_matrix=" + matrix + ":out_range=" + range + ",format=yuv420p "
                              "-c:v libx264 -qp 0" + tags);
}

// Averages the middle half of the quadrant in each direction. For quadrant 3 of a 64 x 48 picture,
// left is 32 and top 24, so x runs from 40 to 55 and y from 30 to 41: 192 pixels. A picture too
// small to leave any pixel gives 0. The vector must hold width * height words.
double patchMean (const std::vector<uint32_t>& pixels, int width, int height, int quadrant, int shift)
{
    const auto left = (quadrant % 2) * width / 2, top = (quadrant / 2) * height / 2;
    double sum = 0.0;
    int count = 0;

    for (auto y = top + height / 8; y < top + height * 3 / 8; ++y)
        for (auto x = left + width / 8; x < left + width * 3 / 8; ++x, ++count)
            sum += (double) ((pixels[(size_t) (y * width + x)] >> shift) & 0xff);

    return count > 0 ? sum / count : 0.0;
}

// The name alone decides which file is reused, so it has to differ for each combination of video,
// size and scale options.
std::vector<uint32_t> ffmpegFirstFrame (const juce::File& video, const juce::String& name, int width, int height,
                                        const juce::String& scaleOptions)
{
    const auto raw = makeFixture (name + ".bgra", "-i " + quoted (video) + " -frames:v 1 -vf scale="
                                                  + juce::String (width) + ":" + juce::String (height) + scaleOptions
                                                  + " -f rawvideo -pix_fmt bgra");
    juce::MemoryBlock bytes;
    raw.loadFileAsData (bytes);
    // The length comes from the file, not from width and height; a file that cannot be read gives
    // an empty vector.
    std::vector<uint32_t> pixels (bytes.getSize() / 4);
    // On a little-endian machine the bytes B, G, R, A read as one word 0xAARRGGBB, the order the
    // other colour functions use.
    std::memcpy (pixels.data(), bytes.getData(), pixels.size() * 4);
    return pixels;
}

// Frame 35 gives 0xff382880. Frame numbers must lie in 0 to 255: from 256 on, green would no
// longer fit its 8 bits and would spill into red.
uint32_t numberedFrameColour (int frameNumber)
{
    const auto red = (uint32_t) stepValue (frameNumber % 16);
    const auto green = (uint32_t) stepValue (frameNumber / 16);
    return 0xff000000u | (red << 16) | (green << 8) | (uint32_t) kBlue;
}

int numberedFrameOf (uint32_t pixel)
{
    const auto red = (int) ((pixel >> 16) & 0xff);
    const auto green = (int) ((pixel >> 8) & 0xff);
    const auto blue = (int) (pixel & 0xff);
    // This is 6, two less than half a step, so values next to the border between two steps are
    // rejected rather than assigned to either.
    const auto tolerance = kColourStep / 2 - 2;

    // Finds the step that holds the value: red 59 gives index 3, whose middle is 56, and passes
    // with a difference of 3; red 63 also gives 3 but differs by 7 and is refused.
    const auto redIndex = (red - stepValue (0) + kColourStep / 2) / kColourStep;
    const auto greenIndex = (green - stepValue (0) + kColourStep / 2) / kColourStep;

    if (std::abs (red - stepValue (redIndex)) > tolerance || std::abs (green - stepValue (greenIndex)) > tolerance
        || std::abs (blue - kBlue) > tolerance || redIndex > 15)
        return -1;

    // Can be as high as 255, so a caller still has to compare it with the clip's own frame count.
    return greenIndex * 16 + redIndex;
}

juce::File patchedFixture (const juce::String& fileName, const juce::File& source,
                           const std::function<void (juce::MemoryBlock&)>& patch)
{
    const auto target = fixturesFolder().getChildFile (fileName);

    // An existing file is returned unread and the patch is not run.
    if (target.existsAsFile())
        return target;

    juce::MemoryBlock bytes;

    if (! source.loadFileAsData (bytes))
    {
        // Records a test failure without leaving the function, so the caller still gets the path,
        // though no file may be there.
        ADD_FAILURE() << "cannot read " << source.getFullPathName();
        return target;
    }

    patch (bytes);

    // Written beside the target so that the move stays within one folder, and under a random name
    // so that test processes running at once do not write to the same partial file.
    const auto temporary = target.getSiblingFile (fileName + ".partial-" + juce::String (juce::Random::getSystemRandom().nextInt64()));

    if (! temporary.replaceWithData (bytes.getData(), bytes.getSize()) || ! temporary.moveFileTo (target))
        temporary.deleteFile();

    return target;
}

// Compares raw bytes and does not parse boxes. The result is where the type stands, 4 bytes after
// the box's start, since the size comes first; callers count their offsets from there. A match
// exactly at from counts too.
int findBox (const juce::MemoryBlock& bytes, const char* type, int from)
{
    const auto* data = static_cast<const char*> (bytes.getData());

    // A negative start, such as the -1 of an earlier search, begins at 0. Fewer than 4 bytes left
    // end the loop, so the comparison stays inside the block.
    for (auto i = std::max (from, 0); i + 4 <= (int) bytes.getSize(); ++i)
        if (std::memcmp (data + i, type, 4) == 0)
            return i;

    return -1;
}

} // namespace vd::test
