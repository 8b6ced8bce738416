#include "video/VideoTrackReader.h"

#include "video/FFmpeg.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vd
{

namespace
{
    // Times closer than this are taken as equal (a microsecond, far below any frame).
    constexpr double kTimeTolerance = 0.000001;

    // A seek this far before the first picture finds the track's start: the decoding
    // times of the first packets lie before the first picture by far less.
    constexpr double kBeforeStart = 10.0;

    const int32_t* findDisplayMatrix (const AVStream& stream)
    {
       #if LIBAVFORMAT_VERSION_INT >= AV_VERSION_INT (60, 15, 100)
        const auto* sideData = av_packet_side_data_get (stream.codecpar->coded_side_data,
                                                        stream.codecpar->nb_coded_side_data,
                                                        AV_PKT_DATA_DISPLAYMATRIX);
        if (sideData == nullptr || sideData->size < 9 * sizeof (int32_t))
            return nullptr;

        return reinterpret_cast<const int32_t*> (sideData->data);
       #else
        size_t size = 0;
        const auto* data = av_stream_get_side_data (&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);

        if (data == nullptr || size < 9 * sizeof (int32_t))
            return nullptr;

        return reinterpret_cast<const int32_t*> (data);
       #endif
    }

    /** The timestamp of the track's first picture, in its time base: the track's start,
        else the file's, else 0. */
    int64_t findFirstTimestamp (const AVStream& stream, const AVFormatContext& file)
    {
        if (stream.start_time != AV_NOPTS_VALUE)
            return stream.start_time;

        if (file.start_time != AV_NOPTS_VALUE)
            return av_rescale_q (file.start_time, AV_TIME_BASE_Q, stream.time_base);

        return 0;
    }

    double frameDurationTicks (const AVFrame& frame)
    {
       #if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT (57, 30, 100)
        return (double) frame.duration;
       #else
        return (double) frame.pkt_duration;
       #endif
    }
}

VideoTrackReader::VideoTrackReader() = default;

VideoTrackReader::~VideoTrackReader()
{
    stopReading();
}

VideoTrackReader::Opened VideoTrackReader::open (const juce::File& file, int& errorCode)
{
    stopReading();
    stream = nullptr;

    switch (media.open (file, errorCode))
    {
        case MediaFile::Opened::notCreated: return Opened::notCreated;
        case MediaFile::Opened::timedOut:   return Opened::timedOut;
        case MediaFile::Opened::failed:     return Opened::unreadable;
        case MediaFile::Opened::yes:        break;
    }

    stream = media.findFirstStream (AVMEDIA_TYPE_VIDEO);

    if (stream == nullptr)
        return Opened::noVideoTrack;

    media.readOnly (*stream);
    firstTimestamp = findFirstTimestamp (*stream, *media.getContext());
    return Opened::yes;
}

void VideoTrackReader::setAbortCheck (std::function<bool()> check)
{
    abortCheck = check;
    media.setAbortCheck (std::move (check));
}

double VideoTrackReader::getDuration() const
{
    return media.getEndTime() - (double) firstTimestamp * av_q2d (stream->time_base);
}

double VideoTrackReader::getNominalFrameRate() const
{
    const auto rate = stream->avg_frame_rate;
    return rate.num > 0 && rate.den > 0 ? av_q2d (rate) : 0.0;
}

int VideoTrackReader::getWidth() const   { return stream->codecpar->width; }
int VideoTrackReader::getHeight() const  { return stream->codecpar->height; }

int VideoTrackReader::getRotation() const
{
    const auto* matrix = findDisplayMatrix (*stream);

    if (matrix == nullptr)
        return 0;

    // FFmpeg gives the angle counter-clockwise; the pictures are turned clockwise.
    const auto counterClockwise = av_display_rotation_get (matrix);

    if (! std::isfinite (counterClockwise))
        return 0;

    const auto quarterTurns = std::lround (-counterClockwise / 90.0);
    return (int) (((quarterTurns % 4) + 4) % 4) * 90;
}

//==============================================================================
bool VideoTrackReader::openCodec()
{
    const auto* decoder = avcodec_find_decoder (stream->codecpar->codec_id);

    if (decoder == nullptr)
        return false;

    codec = avcodec_alloc_context3 (decoder);
    packet = av_packet_alloc();
    current = av_frame_alloc();
    incoming = av_frame_alloc();

    if (codec == nullptr || packet == nullptr || current == nullptr || incoming == nullptr
        || avcodec_parameters_to_context (codec, stream->codecpar) < 0)
        return false;

    codec->pkt_timebase = stream->time_base;

    // As the ffmpeg command does: as many threads as cores, decoding several frames at once.
    codec->thread_count = 0;
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;

    return avcodec_open2 (codec, decoder, nullptr) >= 0;
}

bool VideoTrackReader::startReading (double time, double frameDuration)
{
    reading = false;

    if (stream == nullptr)
        return false;

    if (codec == nullptr && ! openCodec())
    {
        stopReading();
        return false;
    }

    avcodec_flush_buffers (codec);
    av_frame_unref (current);
    hasPicture = false;
    draining = false;

    startTime = std::max (time, 0.0);
    seekTime = startTime;
    fallbackDuration = frameDuration;

    if (! seekTo (seekTime))
        return false;

    dropping = true;
    checkingSeek = true;
    reading = true;
    return true;
}

bool VideoTrackReader::seekFurtherBack()
{
    // Each step goes back at least a second and twice as far as the last. A step past
    // the first picture goes to the start of the track, after which nothing is checked.
    seekTime -= std::max (1.0, 2.0 * (startTime - seekTime));

    if (seekTime < 0.0)
        seekTime = -kBeforeStart;

    avcodec_flush_buffers (codec);
    hasPicture = false;
    draining = false;
    checkingSeek = seekTime >= 0.0;

    if (seekTo (seekTime))
        return true;

    reading = false;
    return false;
}

bool VideoTrackReader::seekTo (double seconds)
{
    // In doubles: a damaged file's timestamps may lie anywhere in the 64-bit range.
    const auto limit = (double) std::numeric_limits<int64_t>::max() / 2;
    const auto ticks = std::floor ((double) firstTimestamp + seconds / av_q2d (stream->time_base));
    const auto target = (int64_t) std::clamp (ticks, -limit, limit);

    // Backward: the keyframe at or before the target, so decoding can start there.
    if (av_seek_frame (media.getContext(), stream->index, target, AVSEEK_FLAG_BACKWARD) >= 0)
        return true;

    // Some files cannot be positioned by time; from their first packet every time can
    // still be reached by reading forward.
    const auto fileStart = media.getContext()->start_time != AV_NOPTS_VALUE ? media.getContext()->start_time : 0;

    if (avformat_seek_file (media.getContext(), -1, std::numeric_limits<int64_t>::min(), fileStart, fileStart, 0) >= 0)
        return true;

    return ! anythingRead;
}

void VideoTrackReader::stopReading()
{
    reading = false;
    hasPicture = false;
    avcodec_free_context (&codec);
    av_packet_free (&packet);
    av_frame_free (&current);
    av_frame_free (&incoming);
}

const VideoPicture* VideoTrackReader::getLastPicture() const
{
    return hasPicture ? &picture : nullptr;
}

//==============================================================================
const VideoPicture* VideoTrackReader::readNext()
{
    if (! reading)
        return nullptr;

    while (abortCheck == nullptr || ! abortCheck())
    {
        if (! receivePicture())
        {
            if (draining)
            {
                // A start past the last picture starts at the last picture.
                if (dropping && hasPicture)
                {
                    dropping = false;
                    return &picture;
                }

                // Nothing decodable followed the position the seek found (a transport
                // stream is positioned by packet times, not at keyframes).
                if (checkingSeek && ! hasPicture)
                {
                    if (! seekFurtherBack())
                        return nullptr;

                    continue;
                }

                return nullptr;
            }

            feedDecoder();
            continue;
        }

        const auto duration = picture.duration > 0.0 ? picture.duration : fallbackDuration;

        if (checkingSeek)
        {
            checkingSeek = false;

            // The demuxer may pick keyframes by decoding time, or position by packet times
            // without regard to keyframes, so the first picture can lie after the start
            // time; start again from further back.
            if (std::isfinite (picture.pts) && picture.pts > startTime + kTimeTolerance)
            {
                if (! seekFurtherBack())
                    return nullptr;

                continue;
            }
        }

        if (dropping)
        {
            if (std::isfinite (picture.pts) && picture.pts + duration <= startTime + kTimeTolerance)
                continue;

            dropping = false;
        }

        return &picture;
    }

    return nullptr;
}

bool VideoTrackReader::receivePicture()
{
    if (avcodec_receive_frame (codec, incoming) < 0)
        return false;

    std::swap (current, incoming);
    av_frame_unref (incoming);

    const auto timeBase = av_q2d (stream->time_base);
    const auto timestamp = current->best_effort_timestamp;
    const auto ticks = frameDurationTicks (*current);

    picture.frame = current;
    picture.width = current->width;
    picture.height = current->height;
    picture.pts = timestamp == AV_NOPTS_VALUE ? std::numeric_limits<double>::quiet_NaN()
                                              : ((double) timestamp - (double) firstTimestamp) * timeBase;
    picture.duration = ticks > 0 ? ticks * timeBase : 0.0;
    hasPicture = true;
    return true;
}

bool VideoTrackReader::feedDecoder()
{
    anythingRead = true;

    // A damaged packet is skipped; the decoder recovers at the next keyframe.
    if (media.sendNextPacket (*stream, codec, packet))
        return true;

    draining = true;
    return false;
}

} // namespace vd
