#pragma once

#include "video/VideoFrame.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace vd
{

struct VideoPicture;

/** Decodes one video at a time on its own thread, following `requestedTime`, and
    publishes the frame that covers it as a shared, read-only `VideoFrame`. */
class VideoDecoder : private juce::Thread
{
public:
    VideoDecoder();
    ~VideoDecoder() override;

    /** Closes what is open, then opens `file` and starts decoding. On failure the
        decoder stays closed and `error` says why. Message thread. */
    bool open (const juce::File& file, juce::String& error);

    /** Stops the decoder thread and forgets the video. Message thread. */
    void close();

    static bool isSupportedFile (const juce::File& file);

    /** Decodes the first audio track of a video into 1 or 2 channels at its own rate,
        at most maxSeconds long. On failure the buffer and rate are left untouched. */
    static bool readAudioTrack (const juce::File& file, juce::AudioBuffer<float>& buffer,
                                double& sampleRate, double maxSeconds, juce::String& error);

    VideoInfo getInfo() const;
    juce::File getFile() const;

    /** The newest published frame, or null when nothing was published since the last close. */
    std::shared_ptr<const VideoFrame> getLatestFrame() const;

    /** The video time the decoder follows; written by the analyser only. */
    std::atomic<double> requestedTime { 0.0 };

    /** The open video's duration in seconds, 0 when closed. */
    std::atomic<double> duration { 0.0 };

    /** How often the decoder thread has restarted its reader (rather than read on)
        since the video was opened; the first frame after opening always takes one. */
    int getReaderRestarts() const noexcept   { return readerRestarts.load (std::memory_order_relaxed); }

private:
    struct Impl;

    /** readAudioTrack's work; may throw std::bad_alloc. */
    static bool decodeAudioTrack (const juce::File& file, juce::AudioBuffer<float>& buffer,
                                  double& sampleRate, double maxSeconds, juce::String& error);

    void run() override;
    std::shared_ptr<VideoFrame> acquireFrameForWriting();
    void publishFrame (std::shared_ptr<VideoFrame> frame);
    void readUntilCovered (double t);
    void showPicture (const VideoPicture& picture, double t, double end);

    std::unique_ptr<Impl> impl;

    mutable std::mutex infoMutex;
    VideoInfo info;
    juce::File file;

    mutable std::mutex frameMutex;
    std::shared_ptr<VideoFrame> latest;
    std::vector<std::shared_ptr<VideoFrame>> pool;
    uint64_t nextSerial = 1;

    std::atomic<int> readerRestarts { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoDecoder)
};

} // namespace vd
