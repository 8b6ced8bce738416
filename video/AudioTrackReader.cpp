/*
 * Turns a media file's audio track into interleaved float samples through FFmpeg's decoder and
 * resampler. open() picks the stream, startReading() builds the decoder for it, and repeated
 * readNext() calls then pull the samples out, so the calls must come in that order. Packets flow
 * from the media file into the decoder, decoded frames into the resampler, and its output into one
 * buffer that is reused. Two flags, draining and flushed, mark how far the end of the track has
 * been worked through.
 */
#include "video/AudioTrackReader.h"

#include "video/FFmpeg.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vd
{

AudioTrackReader::AudioTrackReader() = default;

AudioTrackReader::~AudioTrackReader()
{
    // These calls accept null pointers, so a reader that was never started, or failed halfway, can
    // be destroyed too.
    swr_free (&resampler);
    avcodec_free_context (&codec);
    av_packet_free (&packet);
    av_frame_free (&frame);
}

AudioTrackReader::Opened AudioTrackReader::open (const juce::File& file)
{
    int errorCode = 0;

    if (media.open (file, errorCode) != MediaFile::Opened::yes)
        return Opened::cannotOpen;

    stream = media.findFirstStream (AVMEDIA_TYPE_AUDIO);

    if (stream == nullptr)
        return Opened::noAudioTrack;

    media.readOnly (*stream);
    return Opened::yes;
}

int AudioTrackReader::getTrackChannels() const
{
    // Needs an open() that returned yes, as do the other getters that read the stream.
    return stream->codecpar->ch_layout.nb_channels;
}

double AudioTrackReader::getTrackSampleRate() const
{
    return stream->codecpar->sample_rate;
}

double AudioTrackReader::getTrackDuration() const
{
    // The duration counts time-base units: 96000 at 1/48000 s is 2 seconds. Without a usable value
    // the file's own duration stands in.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return (double) stream->duration * av_q2d (stream->time_base);

    return media.getDuration();
}

bool AudioTrackReader::storesFloatingPointSamples() const
{
    static constexpr AVCodecID floatingPointCodecs[] { AV_CODEC_ID_PCM_F16LE, AV_CODEC_ID_PCM_F24LE,
                                                        AV_CODEC_ID_PCM_F32BE, AV_CODEC_ID_PCM_F32LE,
                                                        AV_CODEC_ID_PCM_F64BE, AV_CODEC_ID_PCM_F64LE };

    return std::find (std::begin (floatingPointCodecs), std::end (floatingPointCodecs), stream->codecpar->codec_id)
        != std::end (floatingPointCodecs);
}

juce::String AudioTrackReader::getContainerName() const
{
    const auto* context = media.getContext();
    return context != nullptr && context->iformat != nullptr ? juce::String (context->iformat->name) : juce::String();
}

AudioTrackReader::Started AudioTrackReader::startReading (int channels, double sampleRate, int& errorCode)
{
    errorCode = 0;

    // Once a decoder context exists, even from a start that failed later, another start is
    // refused. The negated range test also rejects NaN, and its upper bound keeps the rounded rate
    // within an int.
    if (stream == nullptr || codec != nullptr || channels < 1 || ! (sampleRate >= 1.0 && sampleRate <= INT_MAX))
        return Started::unsupported;

    const auto* decoder = avcodec_find_decoder (stream->codecpar->codec_id);

    if (decoder == nullptr)
        return Started::unsupported;

    codec = avcodec_alloc_context3 (decoder);
    packet = av_packet_alloc();
    frame = av_frame_alloc();

    if (codec == nullptr || packet == nullptr || frame == nullptr)
    {
        errorCode = AVERROR (ENOMEM);
        return Started::noReader;
    }

    errorCode = avcodec_parameters_to_context (codec, stream->codecpar);

    if (errorCode < 0)
        return Started::noReader;

    // Tells the decoder the unit of the packets' timestamps, so it is set before the decoder
    // opens.
    codec->pkt_timebase = stream->time_base;
    errorCode = avcodec_open2 (codec, decoder, nullptr);

    if (errorCode < 0)
        return Started::notStarted;

    errorCode = 0;
    outputChannels = channels;
    outputRate = (int) std::lround (sampleRate);
    return Started::yes;
}

//==============================================================================
int AudioTrackReader::readNext (const float*& samples)
{
    if (codec == nullptr)
        return 0;

    for (;;)
    {
        // Frames are taken before more packets are fed, because one packet can yield several. This
        // also holds while draining, so frames the decoder releases late still come out.
        if (receiveFrame())
        {
            const auto made = matchResampler (*frame) ? convert (frame) : 0;
            av_frame_unref (frame);

            if (made > 0)
            {
                samples = converted.data();
                return made;
            }

            // The frame was unusable or the resampler kept its samples for later. Returning 0 here
            // would tell the caller that the track has ended.
            continue;
        }

        if (! draining)
        {
            feedDecoder();
            continue;
        }

        // The end: a resampler that changes the rate still holds its last few samples.
        if (! flushed && resampler != nullptr)
        {
            // Set before converting, so the resampler is emptied once and the next call returns 0.
            flushed = true;

            if (const auto made = convert (nullptr); made > 0)
            {
                samples = converted.data();
                return made;
            }
        }

        return 0;
    }
}

bool AudioTrackReader::receiveFrame()
{
    // An error counts as "no frame now", just like a decoder that wants more input, so reading
    // goes on with the next packet.
    return avcodec_receive_frame (codec, frame) >= 0;
}

bool AudioTrackReader::feedDecoder()
{
    if (media.sendNextPacket (*stream, codec, packet))
        return true;

    // readNext() ignores the return value and goes by this flag, which is not reset.
    draining = true;
    return false;
}

bool AudioTrackReader::matchResampler (const AVFrame& input)
{
    if (input.nb_samples <= 0 || input.sample_rate <= 0 || input.ch_layout.nb_channels <= 0)
        return false;

    // The mask is valid just for native channel order; 0 stands for other orders. Comparing it
    // tells apart layouts with equal channel counts, such as 5.1 with side or with back speakers.
    const auto layoutMask = input.ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? input.ch_layout.u.mask : 0;

    // The same resampler must serve successive frames, as it carries samples over from one to the
    // next.
    if (resampler != nullptr && input.format == resamplerFormat && input.sample_rate == resamplerRate
        && input.ch_layout.nb_channels == resamplerChannels && layoutMask == resamplerLayoutMask)
        return true;

    swr_free (&resampler);

    // Channels without a known layout are taken in the standard layout for their count.
    AVChannelLayout inputLayout {};

    if (av_channel_layout_copy (&inputLayout, &input.ch_layout) < 0 || inputLayout.order == AV_CHANNEL_ORDER_UNSPEC)
    {
        av_channel_layout_uninit (&inputLayout);
        av_channel_layout_default (&inputLayout, input.ch_layout.nb_channels);
    }

    AVChannelLayout outputLayout {};
    av_channel_layout_default (&outputLayout, outputChannels);

    const auto made = swr_alloc_set_opts2 (&resampler, &outputLayout, AV_SAMPLE_FMT_FLT, outputRate,
                                           &inputLayout, (AVSampleFormat) input.format, input.sample_rate, 0, nullptr);
    av_channel_layout_uninit (&inputLayout);
    av_channel_layout_uninit (&outputLayout);

    if (made < 0 || resampler == nullptr || swr_init (resampler) < 0)
    {
        // Leaves the pointer null, so the next frame tries again whatever the remembered format
        // says.
        swr_free (&resampler);
        return false;
    }

    resamplerFormat = input.format;
    resamplerRate = input.sample_rate;
    resamplerChannels = input.ch_layout.nb_channels;
    resamplerLayoutMask = layoutMask;
    return true;
}

int AudioTrackReader::convert (const AVFrame* input)
{
    const auto inputFrames = input != nullptr ? input->nb_samples : 0;
    // An upper bound that includes samples still held inside: 1024 frames from 44100 to 48000 Hz
    // make about 1115, and the buffer needs that many for each output channel.
    const auto capacity = swr_get_out_samples (resampler, inputFrames);

    if (capacity <= 0)
        return 0;

    const auto needed = (size_t) capacity * (size_t) outputChannels;

    if (converted.size() < needed)
        converted.resize (needed);

    uint8_t* output[] = { reinterpret_cast<uint8_t*> (converted.data()) };
    // A null input with 0 frames makes the resampler give up what it holds. extended_data also
    // reaches planar channels beyond the eighth.
    const auto made = swr_convert (resampler, output, capacity,
                                   input != nullptr ? const_cast<const uint8_t**> (input->extended_data) : nullptr,
                                   inputFrames);
    return std::max (made, 0);
}

} // namespace vd
