// The processor's file, state and preset operations, and its 5 Hz timer.

#include "core/PluginProcessor.h"
#include "core/PresetFile.h"
#include "core/SampleFileReader.h"
#include "video/VideoDecoder.h"

namespace
{
    const juce::Identifier videoPathKey { "videoPath" };
    const juce::Identifier samplePathKey { "samplePath" };

    juce::String pathOf (const juce::File& file)
    {
        return file == juce::File() ? juce::String() : file.getFullPathName();
    }

    const juce::String notEnoughMemory { "There is not enough memory to load this file." };

    /** A stored value that is no finite float ("nan", "inf", or past the float range)
        would reach the raw parameter values as NaN, which no clamping catches, and from
        there the audio: such a value takes its parameter's default. */
    void replaceNonFiniteValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
    {
        static const juce::Identifier paramType { "PARAM" }, idKey { "id" }, valueKey { "value" };

        for (auto child : state)
        {
            if (! child.hasType (paramType) || ! child.hasProperty (valueKey))
                continue;

            const auto* parameter = parameters.getParameter (child.getProperty (idKey).toString());

            if (parameter == nullptr)
                continue;

            // Written so that NaN, which fails every comparison, is replaced as well.
            if (const auto value = (double) child.getProperty (valueKey); ! (std::abs (value) <= std::numeric_limits<float>::max()))
                child.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
        }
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

    // A file larger than the memory left fails here, not in the host: the sample that
    // plays goes on playing.
    try
    {
        return decodeAndHandOver (file, error);
    }
    catch (const std::bad_alloc&)
    {
        error = notEnoughMemory;
    }
    catch (...)
    {
        error = "Unsupported or unreadable audio file.";
    }

    return false;
}

bool VandrelProcessor::decodeAndHandOver (const juce::File& file, juce::String& error)
{
    auto sample = std::make_unique<vd::SampleData>();

    if (vd::VideoDecoder::isSupportedFile (file))
    {
        if (! vd::VideoDecoder::readAudioTrack (file, sample->buffer, sample->sampleRate, kMaxSampleSeconds, error))
            return false;
    }
    else if (! vd::readSampleFile (formatManager, file, kMaxSampleSeconds, *sample, error))
    {
        return false;
    }

    sample->name = file.getFileName();

    // Peaks for the waveform display: bin f covers frames [f N / 2400, (f + 1) N / 2400),
    // at least one frame each, so short samples still fill every bin.
    const auto numFrames = (juce::int64) sample->buffer.getNumSamples();
    std::vector<float> peaks ((size_t) kNumWaveformPeaks, 0.0f);

    for (juce::int64 f = 0; f < kNumWaveformPeaks; ++f)
    {
        const auto start = f * numFrames / kNumWaveformPeaks;
        const auto end = std::min (std::max ((f + 1) * numFrames / kNumWaveformPeaks, start + 1), numFrames);

        for (int c = 0; c < sample->buffer.getNumChannels(); ++c)
        {
            const auto range = sample->buffer.findMinMax (c, (int) start, (int) (end - start));
            peaks[(size_t) f] = std::max ({ peaks[(size_t) f], -range.getStart(), range.getEnd() });
        }
    }

    // Nothing below allocates, so a load either fails whole or changes everything.
    waveformPeaks.swap (peaks);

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
    auto opened = false;

    try
    {
        opened = decoder.open (file, error);
    }
    catch (const std::bad_alloc&)
    {
        decoder.close();
        error = notEnoughMemory;
    }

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
    // A state that cannot be restored is dropped, as the host gave it no way to hear why.
    try
    {
        restoreState (data, sizeInBytes);
    }
    catch (const std::bad_alloc&)
    {
    }
}

void VandrelProcessor::restoreState (const void* data, int sizeInBytes)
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
    replaceNonFiniteValues (state, apvts);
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
