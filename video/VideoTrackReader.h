#pragma once

#include "video/MediaFile.h"

#include <cstdint>
#include <functional>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace vd
{

/** One decoded picture of a video track, in the track's own pixel format. */
struct VideoPicture
{
    const AVFrame* frame = nullptr;
    int width = 0;
    int height = 0;
    double pts = 0.0;       // presentation time in seconds; NaN when the file gives none
    double duration = 0.0;  // seconds; 0 when the file gives none
};

/** The first video track of a file, read through FFmpeg: its properties, and its
    pictures decoded in presentation order from any start time on. Times are measured
    from the track's first picture, whatever timestamp the file gave it: a transport
    stream's clock, say, starts well above 0. */
class VideoTrackReader
{
public:
    enum class Opened
    {
        yes,
        notCreated,    // no demuxer context could be made
        timedOut,      // the file's streams were not known within 10 s
        unreadable,    // FFmpeg could not read the file; see the error code
        noVideoTrack
    };

    VideoTrackReader();
    ~VideoTrackReader();

    /** Opens the file and finds its first video track, waiting at most 10 s. */
    Opened open (const juce::File& file, int& errorCode);

    /** Called while reading; returning true abandons a read (a thread asked to stop). */
    void setAbortCheck (std::function<bool()> check);

    /** Duration of the file from the track's first picture to the end of its last
        picture or sound, in seconds; NaN when unknown. */
    double getDuration() const;

    /** Nominal frame rate of the track; 0 when the file gives none. */
    double getNominalFrameRate() const;

    /** Natural size of the pictures, before any rotation. */
    int getWidth() const;
    int getHeight() const;

    /** Display rotation of the track in degrees clockwise: 0, 90, 180 or 270. */
    int getRotation() const;

    /** Makes `readNext` deliver pictures from the one that covers `time` on (or, when
        `time` lies past the last picture, from the last picture). A picture without a
        duration of its own is taken to last `frameDuration`. Returns false when the
        track cannot be decoded or positioned; reading has then stopped. */
    bool startReading (double time, double frameDuration);

    /** Stops reading and frees the codec. */
    void stopReading();

    bool isReading() const noexcept     { return reading; }

    /** The next picture in presentation order, or null at the end of the track (or when
        reading was abandoned). A picture stays valid until the next call, and the last
        one read stays valid after the end too (see `getLastPicture`). */
    const VideoPicture* readNext();

    /** The picture that `readNext` returned last, or null after `startReading`. */
    const VideoPicture* getLastPicture() const;

private:
    bool openCodec();
    bool seekTo (double seconds);
    bool seekFurtherBack();
    bool receivePicture();
    bool feedDecoder();

    MediaFile media;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* current = nullptr;
    AVFrame* incoming = nullptr;
    std::function<bool()> abortCheck;
    int64_t firstTimestamp = 0;  // the track's first picture, in the track's time base

    VideoPicture picture;
    bool hasPicture = false;
    bool reading = false;
    bool draining = false;
    bool anythingRead = false;

    // After a start: pictures that end before `startTime` are decoded and dropped.
    double startTime = 0.0;
    double seekTime = 0.0;
    double fallbackDuration = 1.0 / 30.0;
    bool dropping = false;
    bool checkingSeek = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoTrackReader)
};

} // namespace vd
