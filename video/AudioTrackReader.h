#pragma once

#include "video/MediaFile.h"

#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace vd
{

/** The first audio track of any media file (a video's soundtrack, or an audio file),
    decoded through FFmpeg into interleaved 32-bit float samples with the channel count
    and rate the caller asks for (the track's own, or a mix down to mono or stereo).
    Reading runs forward from the start to the end of the track. */
class AudioTrackReader
{
public:
    enum class Opened
    {
        yes,
        cannotOpen,   // FFmpeg could not open or read the file within 10 s
        noAudioTrack
    };

    enum class Started
    {
        yes,
        noReader,     // the decoder could not be made; see the error code
        unsupported,  // no decoder for the track's format, or an impossible output format
        notStarted    // the decoder would not start; see the error code
    };

    AudioTrackReader();
    ~AudioTrackReader();

    /** Opens the file and finds its first audio track, waiting at most 10 s. */
    Opened open (const juce::File& file);

    /** The track's own channel count and rate, as its file states them; 0 when unknown. */
    int getTrackChannels() const;
    double getTrackSampleRate() const;

    /** The track's length in seconds as its file states it; NaN when it does not say. */
    double getTrackDuration() const;

    /** Whether the track stores floating-point PCM, the only kind of audio that may
        honestly pass full scale (lossy codecs decode to floats too, but stay near it). */
    bool storesFloatingPointSamples() const;

    /** FFmpeg's name of the container format it found in the file, e.g. "caf". */
    juce::String getContainerName() const;

    /** Prepares decoding into `channels` interleaved channels at `sampleRate`. A track
        with other channels is mixed by FFmpeg's standard matrix: 5.1 to stereo takes each
        front channel with the centre and its own surround side at -3 dB and leaves the
        low-frequency channel out; mono to stereo feeds both sides at -3 dB. */
    Started startReading (int channels, double sampleRate, int& errorCode);

    /** Decodes the next piece of the track; returns its length in frames (0 at the end)
        and points `samples` at its interleaved floats, valid until the next call. */
    int readNext (const float*& samples);

private:
    bool receiveFrame();
    bool feedDecoder();
    int convert (const AVFrame* frame);
    bool matchResampler (const AVFrame& frame);

    MediaFile media;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* resampler = nullptr;

    int outputChannels = 0;
    int outputRate = 0;
    int resamplerFormat = -1;
    int resamplerRate = 0;
    int resamplerChannels = 0;
    uint64_t resamplerLayoutMask = 0;
    bool draining = false;
    bool flushed = false;
    std::vector<float> converted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackReader)
};

} // namespace vd
