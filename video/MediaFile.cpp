/*
 * Opens a media file through FFmpeg under a deadline, then feeds the packets of one stream to a
 * decoder and answers questions about length. FFmpeg polls one interrupt callback during blocking
 * work; it serves both the opening deadline and the caller's abort check. Reading and stream
 * selection need a successful open first, while the length queries answer NaN without one.
 */
#include "video/MediaFile.h"

#include "video/FFmpeg.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vd
{

MediaFile::MediaFile() = default;

MediaFile::~MediaFile()
{
    avformat_close_input (&context);
}

MediaFile::Opened MediaFile::open (const juce::File& file, int& errorCode, double timeoutSeconds)
{
    ffmpeg::keepQuiet();
    avformat_close_input (&context);
    errorCode = 0;

    // The context is made by hand so that the callback and the whitelist are in place before the
    // file is touched.
    context = avformat_alloc_context();

    if (context == nullptr)
        return Opened::notCreated;

    context->interrupt_callback.callback = &MediaFile::interrupt;
    context->interrupt_callback.opaque = this;
    // FFmpeg frees this string with the context, so it must come from FFmpeg's own allocator.
    context->protocol_whitelist = av_strdup ("file");

    deadline = std::chrono::steady_clock::now()
             + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (timeoutSeconds));
    deadlinePassed = false;
    deadlineActive = true;

    // On failure avformat_open_input frees the context and leaves it null.
    auto result = avformat_open_input (&context, file.getFullPathName().toRawUTF8(), nullptr, nullptr);

    if (result >= 0)
        result = avformat_find_stream_info (context, nullptr);

    // From here on only the abort check can cut a read short.
    deadlineActive = false;

    if (result >= 0)
        return Opened::yes;

    // When probing failed the context is still open; when opening failed it is already null, which
    // this call accepts.
    avformat_close_input (&context);

    // The flag tells a timeout from an abort, as FFmpeg sees the same non-zero answer from the
    // callback for both.
    if (deadlinePassed)
        return Opened::timedOut;

    errorCode = result;
    return Opened::failed;
}

int MediaFile::interrupt (void* opaque)
{
    auto& self = *static_cast<MediaFile*> (opaque);

    if (self.abortCheck != nullptr && self.abortCheck())
        return 1;

    if (self.deadlineActive && std::chrono::steady_clock::now() > self.deadline)
    {
        self.deadlinePassed = true;
        return 1;
    }

    return 0;
}

AVStream* MediaFile::findFirstStream (int mediaType) const
{
    if (context == nullptr)
        return nullptr;

    for (unsigned int i = 0; i < context->nb_streams; ++i)
    {
        auto* stream = context->streams[i];

        // Cover pictures of music files are stored as one-frame video streams.
        if (stream->codecpar->codec_type == mediaType && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            return stream;
    }

    return nullptr;
}

void MediaFile::readOnly (const AVStream& kept)
{
    for (unsigned int i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard = context->streams[i] == &kept ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

bool MediaFile::sendNextPacket (const AVStream& stream, AVCodecContext* codec, AVPacket* packet)
{
    if (av_read_frame (context, packet) < 0)
    {
        // A null packet switches the decoder to draining, so that it gives out the frames it still
        // holds.
        avcodec_send_packet (codec, nullptr);
        return false;
    }

    // The caller should have received the codec's waiting frames before this: a packet refused
    // because its output is full is lost with the unref below.
    if (packet->stream_index == stream.index)
        avcodec_send_packet (codec, packet);

    av_packet_unref (packet);
    return true;
}

double MediaFile::getDuration() const
{
    if (context == nullptr || context->duration == AV_NOPTS_VALUE)
        return std::numeric_limits<double>::quiet_NaN();

    // FFmpeg counts this duration in microseconds: 2500000 becomes 2.5 seconds.
    return (double) context->duration / AV_TIME_BASE;
}

double MediaFile::getEndTime() const
{
    if (context == nullptr)
        return std::numeric_limits<double>::quiet_NaN();

    // Minus infinity marks that no stream has given an end yet, and still lets an end before zero
    // count.
    auto end = -std::numeric_limits<double>::infinity();

    for (unsigned int i = 0; i < context->nb_streams; ++i)
    {
        const auto& stream = *context->streams[i];
        const auto type = stream.codecpar->codec_type;

        if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) || (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0
            || stream.start_time == AV_NOPTS_VALUE || stream.duration == AV_NOPTS_VALUE || stream.duration <= 0)
            continue;

        // With a time base of 1/90000, a start of 9000 and a duration of 900000 end at 10.1
        // seconds.
        end = std::max (end, ((double) stream.start_time + (double) stream.duration) * av_q2d (stream.time_base));
    }

    if (std::isfinite (end))
        return end;

    // Without lengths of its streams the file's length comes from its header, which
    // counts from the clock's zero (as Matroska's does), not from the first timestamp.
    return getDuration();
}

juce::String MediaFile::describeError (int errorCode)
{
    if (errorCode == 0)
        return {};

    char text[AV_ERROR_MAX_STRING_SIZE] = {};

    // Codes FFmpeg does not know come back as "Error number ... occurred": no description.
    if (av_strerror (errorCode, text, sizeof (text)) < 0)
        return {};

    return juce::String::fromUTF8 (text);
}

} // namespace vd
