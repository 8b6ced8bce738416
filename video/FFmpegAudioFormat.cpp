#include "video/FFmpegAudioFormat.h"
#include "video/AudioTrackReader.h"

#include <cmath>
#include <limits>

namespace vd
{

namespace
{
    /** The extensions this format claims, each with the name FFmpeg gives the container it
        must hold: the content is probed, and a file of another kind (random bytes that
        happen to look like an MP3 frame, say) is not read under a borrowed name. */
    struct Claim
    {
        const char* extension;
        const char* container;
    };

    constexpr Claim kClaims[] {
        { ".caf", "caf" },
        { ".m4a", "mov,mp4,m4a,3gp,3g2,mj2" },
        { ".flac", "flac" }
    };

    bool holdsItsNamedContainer (const juce::File& file, const juce::String& container)
    {
        for (const auto& claim : kClaims)
            if (file.hasFileExtension (claim.extension))
                return container == claim.container;

        return false;
    }

    juce::StringArray claimedExtensions()
    {
        juce::StringArray extensions;

        for (const auto& claim : kClaims)
            extensions.add (claim.extension);

        return extensions;
    }

    /** Decodes forward through the file's first audio track at its own channel count
        and rate. A read that goes backwards starts the decoding over. */
    class FFmpegReader : public juce::AudioFormatReader
    {
    public:
        FFmpegReader (juce::InputStream* stream, const juce::File& sourceFile)
            : juce::AudioFormatReader (stream, "FFmpeg audio"), file (sourceFile)
        {
        }

        bool open()
        {
            track = std::make_unique<AudioTrackReader>();

            if (track->open (file) != AudioTrackReader::Opened::yes || ! holdsItsNamedContainer (file, track->getContainerName()))
                return false;

            const auto channels = track->getTrackChannels() > 0 ? track->getTrackChannels() : 2;
            const auto rate = track->getTrackSampleRate();
            int errorCode = 0;

            if (! (rate > 0.0) || track->startReading (channels, rate, errorCode) != AudioTrackReader::Started::yes)
                return false;

            sampleRate = rate;
            numChannels = (unsigned int) channels;
            bitsPerSample = 32;
            usesFloatingPointData = true;

            // A file that does not state its length (a stream of FLAC frames, say) is as
            // long as a reader asks for, until a read finds its end. Opening again, for a
            // read that goes backwards, keeps a length already found.
            if (! lengthKnown)
            {
                const auto seconds = track->getTrackDuration();
                lengthInSamples = std::isfinite (seconds) ? (juce::int64) std::llround (seconds * rate)
                                                          : std::numeric_limits<juce::int64>::max();
                lengthKnown = true;
            }

            position = 0;
            pieceFrames = pieceRead = 0;
            return true;
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            if (startSampleInFile < position && ! open())
                return false;

            // Skip forward to the first frame asked for.
            while (position < startSampleInFile && fetch())
            {
                const auto skip = (int) std::min ((juce::int64) (pieceFrames - pieceRead), startSampleInFile - position);
                pieceRead += skip;
                position += skip;
            }

            auto written = 0;

            while (written < numSamples && fetch())
            {
                const auto count = std::min (numSamples - written, pieceFrames - pieceRead);

                for (int c = 0; c < numDestChannels; ++c)
                {
                    if (destChannels[c] == nullptr)
                        continue;

                    auto* out = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer + written;
                    const auto source = std::min (c, (int) numChannels - 1);

                    for (int i = 0; i < count; ++i)
                        out[i] = piece[(size_t) (pieceRead + i) * numChannels + (size_t) source];
                }

                written += count;
                pieceRead += count;
                position += count;
            }

            // The track ended before the length its file states: the file is cut short, and
            // the length now says what it really holds.
            if (written < numSamples)
                lengthInSamples = std::min (lengthInSamples, position);

            // Past the end of the track: silence, as the other readers give.
            for (int c = 0; c < numDestChannels; ++c)
                if (destChannels[c] != nullptr)
                    juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer + written,
                                                        numSamples - written);

            return true;
        }

        bool storesFloatingPoint() const    { return track->storesFloatingPointSamples(); }

    private:
        /** Makes sure decoded frames are waiting; false at the end of the track. */
        bool fetch()
        {
            if (pieceRead < pieceFrames)
                return true;

            pieceFrames = track->readNext (piece);
            pieceRead = 0;
            return pieceFrames > 0;
        }

        juce::File file;
        std::unique_ptr<AudioTrackReader> track;
        const float* piece = nullptr;
        int pieceFrames = 0, pieceRead = 0;
        juce::int64 position = 0;
        bool lengthKnown = false;
    };
}

FFmpegAudioFormat::FFmpegAudioFormat()
    : juce::AudioFormat ("FFmpeg audio", claimedExtensions())
{
}

bool FFmpegAudioFormat::storesFloatingPoint (const juce::AudioFormatReader& reader)
{
    const auto* ours = dynamic_cast<const FFmpegReader*> (&reader);
    return ours != nullptr && ours->storesFloatingPoint();
}

juce::AudioFormatReader* FFmpegAudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    auto* fileStream = dynamic_cast<juce::FileInputStream*> (sourceStream);

    if (fileStream != nullptr)
    {
        auto reader = std::make_unique<FFmpegReader> (sourceStream, fileStream->getFile());

        if (reader->open())
            return reader.release();

        // The reader owns the stream from its construction: give it back if asked to.
        reader->input = nullptr;
    }

    if (deleteStreamIfOpeningFails)
        delete sourceStream;

    return nullptr;
}

} // namespace vd
