#pragma once

#include "core/HostTransport.h"
#include "core/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The instrument's processor. The same class builds both deliverables: with
    VANDREL_MIDI_EFFECT it has no audio buses and only scans video into MIDI. */
class VandrelProcessor : public juce::AudioProcessor,
                         private juce::Timer
{
public:
    static constexpr bool isMidiEffectBuild = VANDREL_MIDI_EFFECT != 0;

    VandrelProcessor();
    ~VandrelProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override   { return true; }
    bool producesMidi() const override  { return true; }
    bool isMidiEffect() const override  { return isMidiEffectBuild; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override     { return true; }

    int getNumPrograms() override                               { return 1; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override                       {}
    const juce::String getProgramName (int) override            { return {}; }
    void changeProgramName (int, const juce::String&) override  {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::VST3ClientExtensions* getVST3ClientExtensions() override { return &vst3Extensions; }

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    /** Reads the play head and publishes the host transport (callback steps 2 and 3). */
    void updateHostTransport();

    //==============================================================================
    /** Hosts need not feed an audio input: the side-chain input is optional. */
    struct Vst3Extensions : public juce::VST3ClientExtensions
    {
        bool getPluginHasMainInput() const override { return false; }
    };

    Vst3Extensions vst3Extensions;
    juce::AudioProcessorValueTreeState apvts;
    vd::ParamRefs refs;
    vd::HostTransport transport;

    bool hostPlaying = false;
    bool hostHasPpq = false;
    double ppq = 0.0;
    double bpm = 120.0;

    int editorView = 0;

private:
    static BusesProperties makeBusesProperties();
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelProcessor)
};
