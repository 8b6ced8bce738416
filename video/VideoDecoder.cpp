/*
 * Turns a requested video time into a published frame on a background thread, and separately
 * decodes a whole soundtrack in one call. `open` prepares the reader and the info on the caller's
 * thread, then starts the loop in `run`. That loop compares `requestedTime` with the span of the
 * frame on show, restarts the reader where reading on will not do, and reads forward until a
 * picture covers the time. `impl` has no lock, so it is changed from outside only while the thread
 * is stopped; frames and info cross threads under their own mutexes.
 */
#include "video/VideoDecoder.h"

#include "core/DecodedAudioCheck.h"

#include "video/AudioTrackReader.h"
#include "video/FrameConverter.h"
#include "video/FrameFollowing.h"
#include "video/MediaFile.h"
#include "video/VideoTrackReader.h"

#include <cmath>
#include <limits>

namespace vd
{

namespace
{
    constexpr size_t kPoolSize = 8;
    // Bounds one call of `readUntilCovered`, after which `run` looks at `requestedTime` afresh.
    constexpr int kMaxReadsPerCycle = 2000;
    constexpr int kStopTimeoutMs = 3000;
    constexpr double kInitialSoundtrackSeconds = 30.0;

    juce::String describe (int errorCode, const juce::String& fallback)
    {
        const auto description = MediaFile::describeError (errorCode);
        return description.isNotEmpty() ? description : fallback;
    }
}

//==============================================================================
struct VideoDecoder::Impl
{
    ~Impl() { release(); }

    // `ended` is raised first and lowered only on success, so after a failed start `run` tries
    // again instead of reading on.
    bool startReader (double t)
    {
        ended = true;

        if (! track->startReading (t, frameDuration))
            return false;

        ended = false;
        return true;
    }

    // Also marks that no frame is on show. `duration`, `frameDuration` and the converter stay, and
    // `open` sets them anew for the next video.
    void release()
    {
        track.reset();
        frameStart = following::kNoFrame;
        frameEnd = following::kNoFrame;
        ended = true;
    }

    std::unique_ptr<VideoTrackReader> track;  // the open file, its first video track and its reading
    double duration = 0.0;
    double frameDuration = 1.0 / 30.0;
    // The span of video times that the last shown picture stands for, which can be wider than the
    // picture's own duration.
    double frameStart = following::kNoFrame;
    double frameEnd = following::kNoFrame;
    bool ended = true;
    FrameConverter converter;  // shrinks and turns pictures; its scratch only ever grows
};

//==============================================================================
VideoDecoder::VideoDecoder()
    : juce::Thread ("Vandrel Video Decoder"),
      impl (std::make_unique<Impl>())
{
    pool.reserve (kPoolSize);
}

VideoDecoder::~VideoDecoder()
{
    // The thread uses `impl` and the mutexes, so it has to stop before the members are destroyed.
    close();
}

bool VideoDecoder::open (const juce::File& newFile, juce::String& error)
{
    close();

    if (! newFile.existsAsFile())
    {
        error = "File not found: " + newFile.getFullPathName();
        return false;
    }

    auto track = std::make_unique<VideoTrackReader>();
    int errorCode = 0;

    // A failure here destroys the local track and leaves `impl->track` null, so the decoder stays
    // closed.
    switch (track->open (newFile, errorCode))
    {
        case VideoTrackReader::Opened::notCreated:    error = "Could not open the video file."; return false;
        case VideoTrackReader::Opened::timedOut:      error = "Timed out while loading the video."; return false;
        case VideoTrackReader::Opened::unreadable:    error = describe (errorCode, "The video file could not be read."); return false;
        case VideoTrackReader::Opened::noVideoTrack:  error = "The file contains no video track."; return false;
        case VideoTrackReader::Opened::yes:           break;
    }

    const auto seconds = track->getDuration();
    const auto nominalRate = (float) track->getNominalFrameRate();
    const auto fps = nominalRate > 0.0f ? (double) nominalRate : 30.0;
    const auto rotation = track->getRotation();
    const auto w = track->getWidth();
    const auto h = track->getHeight();

    int scaledWidth = 0, scaledHeight = 0;
    FrameConverter::shrunkSize (w, h, scaledWidth, scaledHeight);

    impl->track = std::move (track);
    // An unknown, infinite or negative duration becomes 0.
    impl->duration = std::isfinite (seconds) && seconds > 0.0 ? seconds : 0.0;
    impl->frameDuration = 1.0 / fps;
    impl->converter.setRotation (rotation);

    readerRestarts = 0;

    // Started here, before the thread exists, so that a failure can be reported to the caller.
    // This start is not counted in `readerRestarts`.
    if (! impl->startReader (0.0))
    {
        impl->release();
        error = "FFmpeg could not decode this video.";
        return false;
    }

    {
        const std::lock_guard lock (infoMutex);
        // A quarter turn swaps the sides: a 1920x1080 track with rotation 90 is reported as
        // 1080x1920. A half turn leaves them as they are.
        const auto quarterTurn = rotation == 90 || rotation == 270;
        info.valid = true;
        info.duration = impl->duration;
        info.fps = fps;
        info.frameWidth = quarterTurn ? scaledHeight : scaledWidth;
        info.frameHeight = quarterTurn ? scaledWidth : scaledHeight;
        info.sourceWidth = quarterTurn ? h : w;
        info.sourceHeight = quarterTurn ? w : h;
        file = newFile;
    }

    duration = impl->duration;

    // Set only now: the exit flag of the last stop stays raised until the thread starts.
    impl->track->setAbortCheck ([this] { return threadShouldExit(); });
    startThread (juce::Thread::Priority::normal);
    return true;
}

void VideoDecoder::close()
{
    // The thread must be stopped first, because `release` destroys the track it reads from.
    stopThread (kStopTimeoutMs);
    impl->release();

    {
        // Readers that still hold the old frame keep it alive through their own reference.
        const std::lock_guard lock (frameMutex);
        latest = nullptr;
    }

    {
        const std::lock_guard lock (infoMutex);
        info = {};
        file = juce::File();
    }

    duration = 0.0;
}

bool VideoDecoder::isSupportedFile (const juce::File& candidate)
{
    // Judges by the file name alone; the content is first looked at in `open`.
    return candidate.hasFileExtension ("mp4;mov;m4v");
}

VideoInfo VideoDecoder::getInfo() const
{
    const std::lock_guard lock (infoMutex);
    return info;
}

juce::File VideoDecoder::getFile() const
{
    const std::lock_guard lock (infoMutex);
    return file;
}

std::shared_ptr<const VideoFrame> VideoDecoder::getLatestFrame() const
{
    const std::lock_guard lock (frameMutex);
    return latest;
}

//==============================================================================
std::shared_ptr<VideoFrame> VideoDecoder::acquireFrameForWriting()
{
    const std::lock_guard lock (frameMutex);

    // Only a frame that nobody but the pool holds may be rewritten: `latest` and every
    // reader keep theirs untouched.
    for (const auto& frame : pool)
    {
        // The loop variable is a reference, since a copy would raise the count to 2 and no frame
        // would look free. A count of 1 also rules out `latest`, so no reader can pick the frame
        // up while it is rewritten.
        if (frame.use_count() == 1)
        {
            // Pairs with the release of the last reader's reference: its reads of the
            // pixels happen before our writes.
            std::atomic_thread_fence (std::memory_order_acquire);
            return frame;
        }
    }

    auto frame = std::make_shared<VideoFrame>();

    // With all 8 pooled frames in use, the new one stays outside the pool and is freed with its
    // last reference.
    if (pool.size() < kPoolSize)
        pool.push_back (frame);

    return frame;
}

void VideoDecoder::publishFrame (std::shared_ptr<VideoFrame> frame)
{
    const std::lock_guard lock (frameMutex);
    // Numbered before it becomes visible. The count runs on across videos, so a new video's frame
    // does not repeat an old serial.
    frame->serial = nextSerial++;
    latest = std::move (frame);
}

void VideoDecoder::run()
{
    while (! threadShouldExit())
    {
        if (impl->track == nullptr)
        {
            wait (50);
            continue;
        }

        const auto t = following::clampRequestedTime (requestedTime.load(), impl->duration);

        // Nothing signals a new `requestedTime`, so it is polled at short intervals while the
        // frame on show still fits.
        if (following::covers (t, impl->frameStart, impl->frameEnd))
        {
            wait (4);
            continue;
        }

        // Reading only goes forward: a track that has ended has nothing left for an earlier time,
        // and a jump is served by a seek.
        if (impl->ended || ! impl->track->isReading() || following::isJump (t, impl->frameEnd))
        {
            // Counted before the attempt, so failed restarts count too.
            readerRestarts.fetch_add (1, std::memory_order_relaxed);

            if (! impl->startReader (t))
            {
                wait (20);
                continue;
            }
        }

        readUntilCovered (t);
    }
}

void VideoDecoder::readUntilCovered (double t)
{
    auto& track = *impl->track;
    bool skippedAny = false;

    // For t = 1.0 at 25 fps, the picture at 0.96 ends at 1.0 and is skipped; the one at 1.0 ends
    // at 1.04 and is shown.
    for (int reads = 0; reads < kMaxReadsPerCycle; ++reads)
    {
        if (threadShouldExit())
            return;

        // The picture belongs to the track and is overwritten by the next read, so it must be
        // converted before then.
        const auto* picture = track.readNext();

        if (picture == nullptr)
        {
            // An abort also yields null and must not be taken for the end of the track.
            if (threadShouldExit())
                return;

            // t lies past the last picture (a soundtrack may outlast it): the last picture
            // read stands for t and every later time.
            if (const auto* last = track.getLastPicture(); skippedAny && last != nullptr && std::isfinite (last->pts))
                showPicture (*last, t, std::numeric_limits<double>::max());

            // If this call skipped nothing, no picture is converted again and just the span is
            // stretched to cover all later times.
            impl->ended = true;
            impl->frameStart = std::min (t, impl->frameStart);
            impl->frameEnd = std::numeric_limits<double>::max();
            return;
        }

        // A picture without a usable time cannot be compared with t.
        if (! std::isfinite (picture->pts))
            continue;

        const auto d = picture->duration > 0.0 ? picture->duration : impl->frameDuration;
        const auto end = picture->pts + d;

        // The microsecond of tolerance keeps rounding from showing a picture that ends exactly at
        // t.
        if (end <= t + 0.000001)
        {
            skippedAny = true;
            continue;
        }

        showPicture (*picture, t, end);
        return;
    }
}

void VideoDecoder::showPicture (const VideoPicture& picture, double t, double end)
{
    auto frame = acquireFrameForWriting();

    // A failed conversion publishes nothing, yet the span below is still set, so the loop moves on
    // instead of trying the same time again.
    if (impl->converter.convert (picture, *frame))
    {
        frame->pts = picture.pts;

        if (frame->width > 0 && frame->height > 0 && frame->pixels.size() == (size_t) frame->width * (size_t) frame->height)
            publishFrame (std::move (frame));
    }

    // After a gap the picture may begin later than t: with t = 1.0 and a picture at 1.2, the span
    // starts at 1.0, so t counts as covered.
    impl->frameStart = std::min (t, picture.pts);
    impl->frameEnd = end;
}

//==============================================================================
bool VideoDecoder::readAudioTrack (const juce::File& videoFile, juce::AudioBuffer<float>& buffer,
                                   double& sampleRate, double maxSeconds, juce::String& error)
{
    // A soundtrack longer than the memory left fails here, not in the host.
    try
    {
        return decodeAudioTrack (videoFile, buffer, sampleRate, maxSeconds, error);
    }
    catch (const std::bad_alloc&)
    {
        error = "There is not enough memory to load this file.";
        return false;
    }
}

bool VideoDecoder::decodeAudioTrack (const juce::File& videoFile, juce::AudioBuffer<float>& buffer,
                                     double& sampleRate, double maxSeconds, juce::String& error)
{
    AudioTrackReader track;

    switch (track.open (videoFile))
    {
        case AudioTrackReader::Opened::cannotOpen:    error = "Could not open the file."; return false;
        case AudioTrackReader::Opened::noAudioTrack:  error = "This video has no audio track."; return false;
        case AudioTrackReader::Opened::yes:           break;
    }

    // A mono track stays mono, any other is read as stereo, at the track's own rate
    // (44.1 kHz when the file does not say).
    const auto channels = track.getTrackChannels() == 1 ? 1 : 2;
    const auto trackRate = track.getTrackSampleRate();
    const auto rate = trackRate > 0.0 ? trackRate : 44100.0;

    // Refused before the reservation below is sized from them.
    if (track.getTrackChannels() < 1)
    {
        error = "The audio track has no channels.";
        return false;
    }

    if (! isSupportedSampleRate (rate))
    {
        error = "The audio track's sample rate (" + describeSampleRate (rate) + ") is not supported.";
        return false;
    }

    int errorCode = 0;

    switch (track.startReading (channels, rate, errorCode))
    {
        case AudioTrackReader::Started::noReader:     error = describe (errorCode, "Could not read the audio track."); return false;
        case AudioTrackReader::Started::unsupported:  error = "This audio format is not supported."; return false;
        case AudioTrackReader::Started::notStarted:   error = describe (errorCode, "Could not decode the audio track."); return false;
        case AudioTrackReader::Started::yes:          break;
    }

    // Capped at the largest int because the buffer's length is an int. A limit of zero, below zero
    // or NaN gives 0 frames and ends in the "empty" error.
    const auto maxFrames = maxSeconds > 0.0 ? (uint64_t) std::min (maxSeconds * rate, (double) std::numeric_limits<int>::max())
                                            : (uint64_t) 0;

    // Gathered whole, then split into channels once.
    std::vector<float> interleaved;
    // At 48 kHz stereo with a longer limit this reserves 1,440,000 frames, or 2,880,000 floats;
    // longer tracks make the vector grow.
    interleaved.reserve ((size_t) std::min ((uint64_t) (kInitialSoundtrackSeconds * rate), maxFrames) * (size_t) channels);

    while (interleaved.size() / (size_t) channels < maxFrames)
    {
        const float* samples = nullptr;
        const auto frames = track.readNext (samples);

        // Whatever was gathered before reading stopped is kept.
        if (frames <= 0)
            break;

        interleaved.insert (interleaved.end(), samples, samples + (size_t) frames * (size_t) channels);
    }

    // The last block may run past the limit, so the surplus is cut here.
    const auto frames = (int) std::min ((uint64_t) (interleaved.size() / (size_t) channels), maxFrames);

    if (frames < 1)
    {
        error = "The audio track is empty.";
        return false;
    }

    // Checked before the caller's buffer is resized, so a rejected track leaves it alone.
    switch (checkDecodedAudio (interleaved.data(), (size_t) frames * (size_t) channels, track.storesFloatingPointSamples()))
    {
        case DecodedAudio::nonFinite:        error = "The audio track holds invalid sample values."; return false;
        case DecodedAudio::beyondFullScale:  error = "The audio track is damaged: it decodes to values far beyond full scale."; return false;
        case DecodedAudio::playable:         break;
    }

    // Keeps its storage when the size is already right; every sample is written below.
    buffer.setSize (channels, frames);

    for (int c = 0; c < channels; ++c)
    {
        auto* destination = buffer.getWritePointer (c);

        // In stereo, frame 3 of channel 1 comes from index 3 * 2 + 1 = 7.
        for (int i = 0; i < frames; ++i)
            destination[i] = interleaved[(size_t) i * (size_t) channels + (size_t) c];
    }

    sampleRate = rate;
    return true;
}

} // namespace vd
