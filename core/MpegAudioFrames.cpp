#include "core/MpegAudioFrames.h"

#include <cstring>
#include <optional>

namespace vd
{

namespace
{
    /** Random bytes pass one frame header test in a few thousand tries; three headers in
        a row, each where the last frame ends, they never pass. */
    constexpr int kFramesToTrust = 3;

    /** Some taggers pad after their tag with more zeros than the tag's size says. */
    constexpr juce::int64 kMaxZeroPadding = 65536;

    /** How far past a damaged stretch the walk looks for the frames to go on. */
    constexpr juce::int64 kMaxResyncDistance = 65536;

    constexpr int kVersionMpeg1 = 3;

    struct FrameHeader
    {
        int versionBits = 0;   // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
        int layer = 0;         // 1 to 3
        int rateIndex = 0;
        int sampleRate = 0;
        int bytes = 0;         // the whole frame, header included
        int samples = 0;       // per channel
        bool mono = false;

        /** Frames of one stream keep their version, layer and rate. */
        bool continues (const FrameHeader& first) const noexcept
        {
            return versionBits == first.versionBits && layer == first.layer && rateIndex == first.rateIndex;
        }
    };

    std::optional<FrameHeader> parse (const uint8_t* b) noexcept
    {
        if (b[0] != 0xff || (b[1] & 0xe0) != 0xe0)
            return {};

        FrameHeader h;
        h.versionBits = (b[1] >> 3) & 3;
        const auto layerBits = (b[1] >> 1) & 3;
        const auto bitrateIndex = (b[2] >> 4) & 15;
        h.rateIndex = (b[2] >> 2) & 3;
        const auto padding = (b[2] >> 1) & 1;
        h.mono = ((b[3] >> 6) & 3) == 3;
        const auto emphasis = b[3] & 3;

        // Reserved values, and the free-format bitrate, whose frames cannot be chained by length.
        if (h.versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || h.rateIndex == 3 || emphasis == 2)
            return {};

        static constexpr int kRates[4][3] { { 11025, 12000, 8000 }, {}, { 22050, 24000, 16000 }, { 44100, 48000, 32000 } };

        // Kilobits per second by bitrate index 1 to 14: MPEG 1, then MPEG 2 and 2.5; layers I, II, III.
        static constexpr int kBitrates[2][3][14] {
            { { 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
              { 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
              { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } },
            { { 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
              { 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
              { 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } }
        };

        const auto mpeg1 = h.versionBits == kVersionMpeg1;
        h.layer = 4 - layerBits;
        h.sampleRate = kRates[h.versionBits][h.rateIndex];
        const auto bitrate = 1000 * kBitrates[mpeg1 ? 0 : 1][h.layer - 1][bitrateIndex - 1];

        if (h.layer == 1)
        {
            h.bytes = (12 * bitrate / h.sampleRate + padding) * 4;
            h.samples = 384;
        }
        else if (h.layer == 2 || mpeg1)
        {
            h.bytes = 144 * bitrate / h.sampleRate + padding;
            h.samples = 1152;
        }
        else
        {
            h.bytes = 72 * bitrate / h.sampleRate + padding;
            h.samples = 576;
        }

        return h;
    }

    class Walk
    {
    public:
        explicit Walk (juce::InputStream& source) : stream (source), size (source.getTotalLength()) {}

        bool readAt (juce::int64 position, void* destination, int numBytes)
        {
            return position >= 0 && position + numBytes <= size
                && stream.setPosition (position) && stream.read (destination, numBytes) == numBytes;
        }

        std::optional<FrameHeader> headerAt (juce::int64 position)
        {
            uint8_t bytes[4];
            return readAt (position, bytes, 4) ? parse (bytes) : std::nullopt;
        }

        /** Whether a run of consistent frames starts here: enough of them, or fewer that
            end exactly where the file does. */
        std::optional<FrameHeader> runAt (juce::int64 position)
        {
            const auto first = headerAt (position);

            if (! first)
                return {};

            auto frame = *first;

            for (int n = 1;; ++n)
            {
                position += frame.bytes;

                if (n == kFramesToTrust || position == size)
                    return first;

                const auto next = headerAt (position);

                if (! next || ! next->continues (*first))
                    return {};

                frame = *next;
            }
        }

        /** The first position in [from, from + distance) at which a run starts. */
        juce::int64 findRun (juce::int64 from, juce::int64 distance)
        {
            for (auto position = from; position < std::min (from + distance, size - 3); ++position)
                if (runAt (position))
                    return position;

            return -1;
        }

        /** The audio starts after any ID3v2 tags and the zeros some taggers leave behind them. */
        juce::int64 skipTags()
        {
            juce::int64 position = 0;
            uint8_t tag[10];

            while (readAt (position, tag, 10) && std::memcmp (tag, "ID3", 3) == 0
                   && tag[3] != 0xff && tag[4] != 0xff
                   && ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) == 0)
            {
                const auto bodySize = (juce::int64) ((tag[6] << 21) | (tag[7] << 14) | (tag[8] << 7) | tag[9]);
                const auto hasFooter = (tag[5] & 0x10) != 0;
                position += 10 + bodySize + (hasFooter ? 10 : 0);
            }

            const auto paddingEnd = position + kMaxZeroPadding;

            for (uint8_t byte = 0; position < paddingEnd && readAt (position, &byte, 1) && byte == 0;)
                ++position;

            return position;
        }

        /** The frame that describes a VBR or gapless file ("Xing" or "Info" after the side
            information of a layer III frame) holds no audio; JUCE's reader skips it too. */
        bool isInfoFrame (juce::int64 position, const FrameHeader& frame)
        {
            if (frame.layer != 3)
                return false;

            const auto sideInfo = frame.versionBits == kVersionMpeg1 ? (frame.mono ? 17 : 32) : (frame.mono ? 9 : 17);
            char tag[4];

            return readAt (position + 4 + sideInfo, tag, 4)
                && (std::memcmp (tag, "Xing", 4) == 0 || std::memcmp (tag, "Info", 4) == 0);
        }

        juce::InputStream& stream;
        const juce::int64 size;
    };
}

MpegAudioFrames MpegAudioFrames::scan (juce::InputStream& stream, double maxSeconds)
{
    Walk walk (stream);
    MpegAudioFrames result;

    auto position = walk.skipTags();
    const auto first = walk.runAt (position);

    if (! first)
        return result;

    result.found = true;
    const auto maxSamples = (juce::int64) (maxSeconds * first->sampleRate);
    auto isFirstFrame = true;

    while (result.samplesHeld < maxSamples)
    {
        const auto frame = walk.headerAt (position);

        if (frame && frame->continues (*first))
        {
            // A frame cut off by the end of the file holds nothing a decoder can use.
            if (position + frame->bytes > walk.size)
                break;

            if (! (isFirstFrame && walk.isInfoFrame (position, *frame)))
                result.samplesHeld += frame->samples;

            isFirstFrame = false;
            position += frame->bytes;
            continue;
        }

        // A damaged stretch, or a tag at the end: go on from the next run of frames, if any.
        position = walk.findRun (position + 1, kMaxResyncDistance);

        if (position < 0)
            break;
    }

    return result;
}

} // namespace vd
