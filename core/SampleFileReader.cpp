#include "core/SampleFileReader.h"

#include "core/DecodedAudioCheck.h"
#include "core/MpegAudioFrames.h"
#include "video/FFmpegAudioFormat.h"

namespace vd
{

namespace
{
    const juce::String unreadable { "Unsupported or unreadable audio file." };
    const juce::String empty { "The audio file is empty." };

    /** The one format a file is read with: the first that claims its extension, with
        ".wave" and ".aifc" read as the WAV and AIFF data they are. No other format is
        offered the file when that one refuses it: JUCE's MP3 reader, for one, turns any
        bytes at all into noise. */
    juce::AudioFormat* formatFor (juce::AudioFormatManager& formats, const juce::File& file)
    {
        if (file.hasFileExtension ("wave"))
            return formats.findFormatForFileExtension ("wav");

        if (file.hasFileExtension ("aifc"))
            return formats.findFormatForFileExtension ("aiff");

        return formats.findFormatForFileExtension (file.getFileExtension());
    }

    bool isMpegAudio (const juce::AudioFormat& format)
    {
        return dynamic_cast<const juce::MP3AudioFormat*> (&format) != nullptr;
    }

    /** The whole frames an uncompressed file really holds, at most `announced`: a file cut
        short, or written as a stream (its sizes left at 0xFFFFFFFF), says it has more. The
        memory map of its audio data ends where the file does. */
    juce::int64 framesPresent (juce::AudioFormat& format, const juce::File& file, juce::int64 announced)
    {
        const std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));

        if (mapped == nullptr || ! mapped->mapEntireFile())
            return 0;

        return std::min (announced, mapped->getMappedSection().getEnd());
    }

    juce::String describe (DecodedAudio problem)
    {
        switch (problem)
        {
            case DecodedAudio::nonFinite:        return "The audio file holds invalid sample values.";
            case DecodedAudio::beyondFullScale:  return "The audio file is damaged: it decodes to values far beyond full scale.";
            case DecodedAudio::playable:         break;
        }

        return {};
    }
}

bool readSampleFile (juce::AudioFormatManager& formats, const juce::File& file, double maxSeconds,
                     SampleData& sample, juce::String& error)
{
    auto* format = formatFor (formats, file);

    if (format == nullptr)
    {
        error = unreadable;
        return false;
    }

    MpegAudioFrames mpeg;

    if (isMpegAudio (*format))
    {
        if (auto stream = file.createInputStream())
        {
            juce::BufferedInputStream buffered (*stream, 1 << 16);
            mpeg = MpegAudioFrames::scan (buffered, maxSeconds);
        }

        if (! mpeg.found)
        {
            error = unreadable;
            return false;
        }

        if (mpeg.samplesHeld == 0)
        {
            error = empty;
            return false;
        }
    }

    const std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
    {
        error = unreadable;
        return false;
    }

    // Both are refused before anything is sized from them.
    if (reader->numChannels == 0)
    {
        error = "The audio file has no channels.";
        return false;
    }

    if (! isSupportedSampleRate (reader->sampleRate))
    {
        error = "The audio file's sample rate (" + describeSampleRate (reader->sampleRate) + ") is not supported.";
        return false;
    }

    // A WAV or AIFF file read as the PCM it holds (not, say, Ogg Vorbis data wrapped in WAV).
    const auto plainPcm = ! format->isCompressed() && reader->getFormatName() == format->getFormatName();

    auto frames = std::min (reader->lengthInSamples, (juce::int64) (reader->sampleRate * maxSeconds));

    if (plainPcm)
        frames = framesPresent (*format, file, frames);

    if (isMpegAudio (*format))
        frames = std::min (frames, mpeg.samplesHeld);

    if (frames <= 0)
    {
        error = empty;
        return false;
    }

    const auto channels = (int) std::min (reader->numChannels, 2u);
    sample.buffer.setSize (channels, (int) frames, false, true);
    reader->read (&sample.buffer, 0, (int) frames, 0, true, channels > 1);

    // A reader that finds the audio ending early says so by shortening its length.
    if (reader->lengthInSamples < frames)
    {
        frames = reader->lengthInSamples;

        if (frames <= 0)
        {
            error = empty;
            return false;
        }

        sample.buffer.setSize (channels, (int) frames, true);
    }

    // Only files that store floating-point samples may honestly pass full scale. JUCE's
    // readers of compressed formats decode to floats whatever the file stores, so their
    // flag says nothing.
    const auto floatingPoint = plainPcm ? reader->usesFloatingPointData : FFmpegAudioFormat::storesFloatingPoint (*reader);

    for (int c = 0; c < channels; ++c)
    {
        if (const auto problem = checkDecodedAudio (sample.buffer.getReadPointer (c), (size_t) frames, floatingPoint);
            problem != DecodedAudio::playable)
        {
            error = describe (problem);
            return false;
        }
    }

    sample.sampleRate = reader->sampleRate;
    return true;
}

} // namespace vd
