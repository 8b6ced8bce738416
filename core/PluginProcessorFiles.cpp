// The processor's file, state and preset operations, and its 5 Hz timer.

#include "core/PluginProcessor.h"
#include "core/PresetFile.h"
#include "video/VideoDecoder.h"

namespace
{
    const juce::Identifier videoPathKey { "videoPath" };
    const juce::Identifier samplePathKey { "samplePath" };

    juce::String pathOf (const juce::File& file)
    {
        return file == juce::File() ? juce::String() : file.getFullPathName();
    }

    /** A reader chosen by the file's extension, else by its content: ".wave" and ".aifc"
        files are WAV and AIFF data under names the formats do not claim. */
    std::unique_ptr<juce::AudioFormatReader> createReader (juce::AudioFormatManager& formats, const juce::File& file)
    {
        if (auto* reader = formats.createReaderFor (file))
            return std::unique_ptr<juce::AudioFormatReader> (reader);

        for (auto* format : formats)
            if (auto stream = file.createInputStream())
                if (auto* reader = format->createReaderFor (stream.release(), true))
                    return std::unique_ptr<juce::AudioFormatReader> (reader);

        return {};
    }

    /** Reads at most `maxSeconds` of an audio file into 1 or 2 channels at its own rate. */
    bool readAudioFile (juce::AudioFormatManager& formats, const juce::File& file, double maxSeconds,
                        vd::SampleData& sample, juce::String& error)
    {
        const auto reader = createReader (formats, file);

        if (reader == nullptr)
        {
            error = "Unsupported or unreadable audio file.";
            return false;
        }

        // Uncompressed files say how much audio they hold; one cut short says more than it has,
        // and its reader would make up the rest as silence.
        if (const auto format = reader->getFormatName(); format == "WAV file" || format == "AIFF file")
        {
            const auto dataBytes = reader->lengthInSamples * reader->numChannels * reader->bitsPerSample / 8;

            if (file.getSize() < dataBytes)
            {
                error = "The audio file is incomplete.";
                return false;
            }
        }

        const auto frames = std::min (reader->lengthInSamples, (juce::int64) (reader->sampleRate * maxSeconds));

        if (frames <= 0)
        {
            error = "The audio file is empty.";
            return false;
        }

        const auto channels = reader->numChannels == 0 ? 1 : (int) std::min (reader->numChannels, 2u);
        sample.buffer.setSize (channels, (int) frames, false, true);
        reader->read (&sample.buffer, 0, (int) frames, 0, true, channels > 1);
        sample.sampleRate = reader->sampleRate;
        return true;
    }
}

//==============================================================================
bool VandrelProcessor::isAudioFile (const juce::File& file)
{
    return file.hasFileExtension ("wav;wave;aif;aiff;aifc;flac;caf;mp3;m4a;ogg");
}

bool VandrelProcessor::loadSample (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "File not found: " + file.getFullPathName();
        const std::lock_guard lock (fileLock);
        sampleFile = file;
        return false;
    }

    auto sample = std::make_unique<vd::SampleData>();

    if (vd::VideoDecoder::isSupportedFile (file))
    {
        if (! vd::VideoDecoder::readAudioTrack (file, sample->buffer, sample->sampleRate, kMaxSampleSeconds, error))
            return false;
    }
    else if (! readAudioFile (formatManager, file, kMaxSampleSeconds, *sample, error))
    {
        return false;
    }

    sample->name = file.getFileName();

    // Peaks for the waveform display: bin f covers frames [f N / 2400, (f + 1) N / 2400),
    // at least one frame each, so short samples still fill every bin.
    const auto numFrames = (juce::int64) sample->buffer.getNumSamples();
    waveformPeaks.assign ((size_t) kNumWaveformPeaks, 0.0f);

    for (juce::int64 f = 0; f < kNumWaveformPeaks; ++f)
    {
        const auto start = f * numFrames / kNumWaveformPeaks;
        const auto end = std::min (std::max ((f + 1) * numFrames / kNumWaveformPeaks, start + 1), numFrames);

        for (int c = 0; c < sample->buffer.getNumChannels(); ++c)
        {
            const auto range = sample->buffer.findMinMax (c, (int) start, (int) (end - start));
            waveformPeaks[(size_t) f] = std::max ({ waveformPeaks[(size_t) f], -range.getStart(), range.getEnd() });
        }
    }

    {
        const std::lock_guard lock (fileLock);
        sampleFile = file;
        sampleName = sample->name;
        sampleSeconds = (double) numFrames / sample->sampleRate;
    }

    // A sample that was never taken by the audio thread comes back here and is dropped.
    delete pendingSample.exchange (sample.release());
    return true;
}

bool VandrelProcessor::loadVideo (const juce::File& file, juce::String& error)
{
    const auto opened = decoder.open (file, error);

    {
        const std::lock_guard lock (fileLock);
        videoFile = file;
    }

    if (opened)
        analyzer.resetClock = true;

    return opened;
}

void VandrelProcessor::unloadVideo()
{
    decoder.close();
    const std::lock_guard lock (fileLock);
    videoFile = juce::File();
}

juce::File VandrelProcessor::getVideoFile() const
{
    const std::lock_guard lock (fileLock);
    return videoFile;
}

juce::File VandrelProcessor::getSampleFile() const
{
    const std::lock_guard lock (fileLock);
    return sampleFile;
}

juce::String VandrelProcessor::getSampleName() const
{
    const std::lock_guard lock (fileLock);
    return sampleName;
}

void VandrelProcessor::freeRetiredSamples()
{
    const auto scope = retireFifo.read (retireFifo.getNumReady());
    scope.forEach ([this] (int index)
    {
        delete std::exchange (retireSlots[(size_t) index], nullptr);
    });
}

//==============================================================================
void VandrelProcessor::timerCallback()
{
    freeRetiredSamples();

    juce::String videoPath, samplePath;

    {
        const std::lock_guard lock (fileLock);

        if (! restorePending)
            return;

        restorePending = false;
        videoPath = pendingVideoPath;
        samplePath = pendingSamplePath;
    }

    // A restored state's files are reopened quietly: failures are not shown.
    juce::String ignored;

    if (videoPath.isEmpty())
    {
        unloadVideo();
    }
    else if (const juce::File video (videoPath); video != getVideoFile() || ! decoder.getInfo().valid)
    {
        // The same video is reopened only when it had failed to open.
        loadVideo (video, ignored);
    }

    if (samplePath.isNotEmpty() && juce::File (samplePath) != getSampleFile())
        loadSample (juce::File (samplePath), ignored);
}

void VandrelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();

    {
        const std::lock_guard lock (fileLock);
        state.setProperty (videoPathKey, restorePending ? pendingVideoPath : pathOf (videoFile), nullptr);
        state.setProperty (samplePathKey, restorePending ? pendingSamplePath : pathOf (sampleFile), nullptr);
    }

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VandrelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    {
        const std::lock_guard lock (fileLock);
        pendingVideoPath = state.getProperty (videoPathKey).toString();
        pendingSamplePath = state.getProperty (samplePathKey).toString();
        restorePending = true;
    }

    state.removeProperty (videoPathKey, nullptr);
    state.removeProperty (samplePathKey, nullptr);
    apvts.replaceState (state);
}

//==============================================================================
juce::File VandrelProcessor::getPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Vandrel")
        .getChildFile ("Presets");
}

bool VandrelProcessor::savePreset (const juce::File& file, juce::String& error)
{
    if (! vd::presets::write (apvts, file, error))
        return false;

    currentPresetName = file.getFileNameWithoutExtension();
    return true;
}

bool VandrelProcessor::loadPreset (const juce::File& file, juce::String& error)
{
    if (! vd::presets::read (apvts, file, error))
        return false;

    currentPresetName = file.getFileNameWithoutExtension();
    return true;
}
