#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace vd::test
{

// Video files made once per build folder by the ffmpeg command (see makeFixture); all
// short and small so the tests that read them stay fast.

/** 1920 × 1080 H.264, 0.5 s at 30 fps of ffmpeg's test pattern, no rotation. */
juce::File fullHdVideo();

/** The same picture, stored with a display matrix that turns it a quarter clockwise. */
juce::File fullHdQuarterTurnVideo();

/** 320 × 240 test pattern, 1 s at 30 fps, with 1 s of stereo 44.1 kHz sound. */
juce::File smallVideo();

/** smallVideo stored with a display matrix that turns it clockwise by 90, 180 or 270 degrees. */
juce::File turnedVideo (int degreesClockwise);

/** A 2000 × `height` test pattern (height 1 or 2), 0.5 s at 30 fps, H.264 in 4:4:4. */
juce::File veryWideVideo (int height);

/** 160 × 120 test pattern, 0.5 s, without any sound. */
juce::File silentVideo();

/** 160 × 120 moving test pattern, 10 s at 30 fps, without any sound: long enough for a
    host's timeline to run through it without looping. Its picture is brightened so that
    every segment of the default scan bar stays above its threshold, wherever it sweeps. */
juce::File tenSecondVideo();

/** A small picture over 1 s of mono 48 kHz sound: a sine at kMonoTone. */
juce::File monoSoundVideo();
constexpr double kMonoTone = 440.0;

/** A small picture over 1 s of 5.1 sound at 48 kHz, one sine per channel, in FFmpeg's
    channel order: front left, front right, centre, low frequency, back left, back right. */
juce::File surroundSoundVideo();
constexpr std::array<double, 6> kSurroundTones { 300.0, 500.0, 700.0, 80.0, 900.0, 1100.0 };

/** A small picture over 4 s of stereo 44.1 kHz sound. */
juce::File longSoundVideo();

/** A small picture whose audio track lists no samples at all. */
juce::File emptySoundtrackVideo();

/** 64 × 48, 4 s at 30 fps (120 frames), a keyframe every 30 frames and B-frames between.
    Every pixel of frame n has the colour of `numberedFrameColour (n)`. */
juce::File numberedFramesVideo();

/** numberedFramesVideo stored without an edit list: its timestamps start 2 frames (2/30 s)
    late, and the file finds keyframes by decoding time, which runs ahead of presentation. */
juce::File numberedFramesVideoWithoutEditList();

/** numberedFramesVideo copied into an MPEG transport stream under an ".mp4" name: its
    clock starts near 1.5 s, and its file gives no frame durations. */
juce::File numberedFramesTransportStream();

/** numberedFramesVideo stored in an MP4 whose edit list starts the pictures at 5 s. */
juce::File numberedFramesVideoStartingAt5s();

/** numberedFramesVideo copied into Matroska under an ".mp4" name, its clock starting at
    5 s; the file states no length for its track, only its own, counted from 0. */
juce::File numberedFramesMatroskaStartingAt5s();

/** The numbered frames of the first second (30 frames) over 2 s of sound. */
juce::File soundOutlastsPictureVideo();

/** A text file named like a video. */
juce::File textFileNamedAsVideo();

/** The first half of smallVideo: pictures and sound, but not the index that ffmpeg writes at the end. */
juce::File truncatedVideo();

/** An mp4 file with sound only. */
juce::File soundOnlyFile();

/** A one-frame video whose file gives no frame rate. */
juce::File videoWithoutFrameRate();

/** A video whose track has a codec no decoder knows. */
juce::File videoWithUnknownCodec();

/** monoSoundVideo whose sound has a codec no decoder knows. */
juce::File soundWithUnknownCodec();

/** How a colour fixture's pictures are stored and tagged. */
enum class ColourCoding
{
    bt709Limited,  // BT.709 matrix, limited range (16-235), tagged as such
    bt709Full,     // BT.709 matrix, full range (0-255), tagged as such
    untagged       // BT.601 matrix, limited range, without tags (FFmpeg's default reading)
};

/** A still picture of four flat quadrants in kColourPatches (top left, top right,
    bottom left, bottom right), 0.2 s at 30 fps, H.264 without loss in 4:2:0. */
juce::File colourPatchesVideo (ColourCoding coding, int width, int height);

/** The quadrants' colours as 0xRRGGBB. */
constexpr std::array<uint32_t, 4> kColourPatches { 0xbe3b7d, 0xe6c828, 0x28a0dc, 0x5a5a5a };

/** The mean of one channel (bit 16 red, 8 green, 0 blue) over the middle of one quadrant
    (0 top left, 1 top right, 2 bottom left, 3 bottom right) of a BGRA picture, away from
    the edges where chroma is shared between quadrants. */
double patchMean (const std::vector<uint32_t>& pixels, int width, int height, int quadrant, int shift);

/** The first frame of a file as the ffmpeg command shows it (turned upright by its
    display matrix), scaled to the given size with further scale options (such as
    ":in_range=tv"), as BGRA words; made once under `name`. */
std::vector<uint32_t> ffmpegFirstFrame (const juce::File& video, const juce::String& name, int width, int height,
                                        const juce::String& scaleOptions = {});

/** The colour (0xAARRGGBB, as VideoFrame stores it) of every pixel of frame n. */
uint32_t numberedFrameColour (int frameNumber);

/** The frame number whose colour a decoded pixel shows, or -1 when it shows none. */
int numberedFrameOf (uint32_t pixel);

/** A copy of `source` under `fileName` with `patch` applied to its bytes, made once and atomically. */
juce::File patchedFixture (const juce::String& fileName, const juce::File& source,
                           const std::function<void (juce::MemoryBlock&)>& patch);

/** The position of a four-character box type in an mp4 file's bytes after `from`, or -1. */
int findBox (const juce::MemoryBlock& bytes, const char* type, int from = 0);

} // namespace vd::test
