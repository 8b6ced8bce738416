#pragma once

#include "core/HostTransport.h"
#include "core/Parameters.h"
#include "core/SampleData.h"
#include "video/VideoAnalyzer.h"
#include "video/VideoDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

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
    // Files, state and presets (message thread unless said otherwise).

    static constexpr double kMaxSampleSeconds = 180.0;
    static constexpr int kNumWaveformPeaks = 2400;

    static bool isAudioFile (const juce::File& file);

    /** Decodes an audio file, or a video's soundtrack, and hands it to the audio thread.
        On failure the playing sample stays and `error` says why. */
    bool loadSample (const juce::File& file, juce::String& error);

    /** Copies taken under the file lock; callable from any thread. */
    juce::File getSampleFile() const;
    juce::String getSampleName() const;

    static juce::File getPresetFolder();
    bool savePreset (const juce::File& file, juce::String& error);
    bool loadPreset (const juce::File& file, juce::String& error);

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
    vd::VideoDecoder decoder;
    vd::VideoAnalyzer analyzer { decoder, refs, transport };

    bool hostPlaying = false;
    bool hostHasPpq = false;
    double ppq = 0.0;
    double bpm = 120.0;

    // Samples change hands without locks: the message thread puts a new one into
    // `pendingSample`, the audio thread swaps it in and sends the replaced one back
    // through the retire queue to the timer, which frees it.
    std::atomic<vd::SampleData*> pendingSample { nullptr };
    vd::SampleData* currentSample = nullptr;
    static constexpr int kRetireSlots = 32;
    juce::AbstractFifo retireFifo { kRetireSlots };
    std::array<vd::SampleData*, kRetireSlots> retireSlots {};

    juce::AudioFormatManager formatManager;
    std::vector<float> waveformPeaks;
    double sampleSeconds = 0.0;
    int editorView = 0;
    juce::String currentPresetName;

    mutable std::mutex fileLock;
    juce::File videoFile, sampleFile;
    juce::String sampleName;
    juce::String pendingVideoPath, pendingSamplePath;
    bool restorePending = false;

private:
    static BusesProperties makeBusesProperties();
    void timerCallback() override;

    /** Callback step 6: takes a pending sample when the retire queue has room. Audio thread. */
    void takePendingSample();

    /** Frees what the audio thread retired. Message thread (or the destructor). */
    void freeRetiredSamples();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelProcessor)
};
