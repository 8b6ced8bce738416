#pragma once

#include <juce_core/juce_core.h>

namespace vd
{

/** What a walk over the frame headers of an MPEG audio (MP3) file finds, without
    decoding. An MP3 file has no header of its own that a reader could check: JUCE's MP3
    reader searches any bytes for something frame-like and decodes it into noise, and it
    takes the length a file's info frame states even when the file was cut short. The
    walk asks for what real files have (a run of frames, each header where the previous
    frame ends) and counts the samples their complete frames hold. */
struct MpegAudioFrames
{
    /** True when the audio, after any ID3v2 tags and zero padding, starts with at least
        three consistent frames in a row (or fewer that end exactly at the end of the file). */
    bool found = false;

    /** Samples per channel in the complete frames, the info frame of a VBR or gapless
        file not counted; the walk stops once it has counted `maxSeconds` of audio. */
    juce::int64 samplesHeld = 0;

    static MpegAudioFrames scan (juce::InputStream& stream, double maxSeconds);
};

} // namespace vd
