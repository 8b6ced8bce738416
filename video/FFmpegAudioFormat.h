#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace vd
{

/** Reads the audio files JUCE has no reader for on this platform (Core Audio files and
    MPEG-4 audio: ".caf", ".m4a") through FFmpeg. Files only: the reader reopens the file
    by its path, so it needs a stream that reads a file. */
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
};

} // namespace vd
