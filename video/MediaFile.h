#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>

struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace vd
{

/** A media file opened by FFmpeg's demuxer with its streams probed. Opening waits at
    most a given time; later reads are cut short whenever the abort check says so. Only
    local files are read: a file that names other resources (a playlist, say) cannot
    make the demuxer reach beyond the file protocol. */
class MediaFile
{
public:
    enum class Opened
    {
        yes,
        notCreated,  // no demuxer context could be made
        timedOut,    // the streams were not known within the allowed time
        failed       // FFmpeg could not read the file; see the error code
    };

    MediaFile();
    ~MediaFile();

    /** Opens the file and reads what it holds. On failure `errorCode` receives FFmpeg's
        error code (0 when there is none). */
    Opened open (const juce::File& file, int& errorCode, double timeoutSeconds = 10.0);

    /** The first stream of the file of FFmpeg's media type, or null. */
    AVStream* findFirstStream (int mediaType) const;

    /** Makes the demuxer skip the packets of every stream but this one. */
    void readOnly (const AVStream& stream);

    /** Reads the next packet and gives it to `codec` when it belongs to `stream` (a
        damaged packet is skipped by the decoder). At the end of the file, or on a read
        error, tells the codec to drain and returns false: what was decoded stays usable. */
    bool sendNextPacket (const AVStream& stream, AVCodecContext* codec, AVPacket* packet);

    /** Duration of the whole file in seconds; NaN when the file does not say. */
    double getDuration() const;

    /** When the file's last sound or picture ends, in seconds on the file's own clock
        (which need not start at 0); NaN when the file does not say. */
    double getEndTime() const;

    AVFormatContext* getContext() const noexcept      { return context; }

    /** Called by blocking reads; returning true abandons them. */
    void setAbortCheck (std::function<bool()> check)  { abortCheck = std::move (check); }

    /** FFmpeg's description of an error code, or an empty string when it has none. */
    static juce::String describeError (int errorCode);

private:
    static int interrupt (void* self);

    AVFormatContext* context = nullptr;
    std::function<bool()> abortCheck;
    bool deadlineActive = false;
    bool deadlinePassed = false;
    std::chrono::steady_clock::time_point deadline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MediaFile)
};

} // namespace vd
