#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace vd
{

/** Reads through FFmpeg the audio files JUCE has no reader for on this platform (Core
    Audio files and MPEG-4 audio: ".caf", ".m4a"), and FLAC files (".flac"), whose JUCE
    reader makes up silence for whatever a damaged file lacks. A file is read only when
    its content is the container its extension names. Files only: the reader reopens the
    file by its path, so it needs a stream that reads a file.

    The reader never invents audio: when the track ends before the length its file
    states, the reader shortens its `lengthInSamples` to the frames it really decoded,
    and reads past that end give silence. A file that states no length starts with the
    largest `lengthInSamples`, shortened the same way once a read reaches its end. */
class FFmpegAudioFormat : public juce::AudioFormat
{
public:
    FFmpegAudioFormat();

    juce::Array<int> getPossibleSampleRates() override   { return {}; }
    juce::Array<int> getPossibleBitDepths() override     { return {}; }
    bool isCompressed() override                         { return true; }
    bool canDoStereo() override                          { return true; }
    bool canDoMono() override                            { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    using juce::AudioFormat::createWriterFor;

    /** Whether `reader`, made by this format, reads floating-point PCM, the only kind of
        audio that may honestly pass full scale. False for readers of other formats. */
    static bool storesFloatingPoint (const juce::AudioFormatReader& reader);
};

} // namespace vd
