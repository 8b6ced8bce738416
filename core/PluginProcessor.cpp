#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "video/FFmpegAudioFormat.h"

VandrelProcessor::BusesProperties VandrelProcessor::makeBusesProperties()
{
    if constexpr (isMidiEffectBuild)
        return BusesProperties();

    return BusesProperties()
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

VandrelProcessor::VandrelProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      apvts (*this, nullptr, juce::Identifier ("Vandrel"), vd::createParameterLayout()),
      refs (apvts)
{
    // FFmpeg's format first, so that it, not JUCE's FLAC reader, claims ".flac" files too.
    formatManager.registerFormat (new vd::FFmpegAudioFormat(), false);   // Core Audio, MPEG-4 audio and FLAC files
    formatManager.registerBasicFormats();

    // The analysis thread runs for the processor's whole life, with or without a video.
    analyzer.start();
    startTimerHz (5);
}

VandrelProcessor::~VandrelProcessor()
{
    stopTimer();
    analyzer.stop();
    decoder.close();

    // No block runs any more: whatever is pending, playing or retired is ours to free.
    delete pendingSample.exchange (nullptr);
    delete std::exchange (currentSample, nullptr);
    freeRetiredSamples();
}

const juce::String VandrelProcessor::getName() const
{
    return isMidiEffectBuild ? "Vandrel MIDI" : "Vandrel";
}

double VandrelProcessor::getTailLengthSeconds() const
{
    return isMidiEffectBuild ? 0.0 : 8.0;
}

bool VandrelProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if constexpr (isMidiEffectBuild)
        return true;

    const auto isMonoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    if (! isMonoOrStereo (layout.getMainOutputChannelSet()))
        return false;

    const auto input = layout.getMainInputChannelSet();
    return input.isDisabled() || isMonoOrStereo (input);
}

//==============================================================================
void VandrelProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    midi.prepare (sampleRate);

    // Room for a busy block of notes and controllers, so adding them never allocates.
    generatedMidi.ensureSize (kGeneratedMidiBytes);
    midiOut.prepare (kOutputMidiBytes);

    if constexpr (! isMidiEffectBuild)
    {
        grainMidi.ensureSize (kGrainMidiBytes);
        granular.prepare (sampleRate, maximumBlockSize);
        videoNotesInGrains.clear();
        fx.prepare (sampleRate, maximumBlockSize);
    }

    modPrimed = false;
}

void VandrelProcessor::releaseResources()
{
    if constexpr (! isMidiEffectBuild)
    {
        granular.reset();
        fx.reset();
        videoNotesInGrains.clear();
        displayStampMs.store (0.0, std::memory_order_relaxed);
    }
}

vd::GrainDisplay VandrelProcessor::getGrainDisplay() const
{
    const auto stamp = displayStampMs.load (std::memory_order_relaxed);

    if (stamp > 0.0 && juce::Time::getMillisecondCounterHiRes() - stamp < kDisplayLifetimeMs)
        return { displayPosition.load (std::memory_order_relaxed), displaySpray.load (std::memory_order_relaxed),
                 displaySizeMs.load (std::memory_order_relaxed), activeGrainCount.load (std::memory_order_relaxed), true };

    return { juce::jlimit (0.0f, 1.0f, vd::readFloat (refs.gr_position)), juce::jlimit (0.0f, 1.0f, vd::readFloat (refs.gr_spray)),
             vd::readFloat (refs.gr_size), 0, false };
}

void VandrelProcessor::updateHostTransport()
{
    hostPlaying = false;
    hostHasPpq = false;

    // The standalone program has no host. Its player's play head only counts the sound
    // device's samples since the device started: taken for a host's timeline, it would
    // run the video on the device's clock, start a new video at the time since launch and
    // leave "Video Play" without effect. So the standalone program runs free.
    if (wrapperType == wrapperType_Standalone)
        return;

    // LV2 hosts report the transport only when it changes; in the blocks between, the
    // last report is carried on. Other hosts report in every block they know it.
    const auto carriesTransport = wrapperType == wrapperType_LV2;
    auto* head = getPlayHead();
    const auto position = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (! position.hasValue())
    {
        if (const auto carried = carriesTransport ? carriedTransport.current (getSampleRate()) : std::nullopt)
            useHostTransport (*carried);

        return;
    }

    if (const auto tempo = position->getBpm())
        bpm = *tempo;

    if (const auto quarters = position->getPpqPosition())
    {
        ppq = *quarters;
        hostHasPpq = true;
    }

    hostPlaying = position->getIsPlaying();

    double blockSeconds = 0.0;

    if (const auto seconds = position->getTimeInSeconds())
        blockSeconds = *seconds;
    else if (const auto samples = position->getTimeInSamples(); samples.hasValue() && getSampleRate() > 0.0)
        blockSeconds = (double) *samples / getSampleRate();
    else
    {
        // A report without a time leaves nothing that could be moved on.
        carriedTransport.forget();
        return;
    }

    const vd::TransportReport report { blockSeconds, hostPlaying, bpm, ppq, hostHasPpq };
    useHostTransport (report);

    if (carriesTransport)
        carriedTransport.take (report);
}

void VandrelProcessor::useHostTransport (const vd::TransportReport& report)
{
    bpm = report.bpm;
    hostPlaying = report.playing;
    hostHasPpq = report.hasPpq;

    if (report.hasPpq)
        ppq = report.ppq;

    transport.seconds.store (report.seconds);
    transport.playing.store (hostPlaying);
    transport.bpm.store (bpm);
    transport.ppq.store (ppq);
    transport.stampMs.store (juce::Time::getMillisecondCounterHiRes());
    transport.valid.store (true);
}

void VandrelProcessor::takePendingSample()
{
    if (currentSample != nullptr && retireFifo.getFreeSpace() == 0)
        return;

    auto* incoming = pendingSample.exchange (nullptr);

    if (incoming == nullptr)
        return;

    granular.sample = incoming;

    if (auto* replaced = std::exchange (currentSample, incoming))
    {
        const auto scope = retireFifo.write (1);
        retireSlots[(size_t) scope.startIndex1] = replaced;
    }
}

void VandrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    updateHostTransport();
    carriedTransport.advance (numSamples);

    // The newest scan snapshot, read in place in the slot this thread holds until its next take.
    const auto taken = analyzer.buffer.take();
    const auto& snapshot = taken.value;

    // Notes, then the controllers, so both reach every later step of the block.
    generatedMidi.clear();
    const vd::MidiGenerator::Context context { &snapshot, taken.fresh, hostPlaying, hostHasPpq, ppq, bpm, numSamples };
    midi.process (context, refs, generatedMidi);
    midi.sendControllers (context, refs, generatedMidi);

    if constexpr (! isMidiEffectBuild)
    {
        takePendingSample();
        renderSound (buffer, midiMessages, generatedMidi, snapshot);
    }

    // The host's own events stay only with "MIDI Thru" on; the generated ones follow.
    if (! vd::readSwitch (refs.midi_thru))
        midiMessages.clear();

    midiOut.handOut (midiMessages, generatedMidi, numSamples);
}

//==============================================================================
juce::AudioProcessorEditor* VandrelProcessor::createEditor()
{
    return new VandrelEditor (*this);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VandrelProcessor();
}
