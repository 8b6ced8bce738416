#pragma once

#include "core/CarriedTransport.h"
#include "core/GrainDisplay.h"
#include "core/HeldNotes.h"
#include "core/HostTransport.h"
#include "core/MidiHandOver.h"
#include "core/Parameters.h"
#include "core/SampleData.h"
#include "sound/EffectsChain.h"
#include "sound/GranularEngine.h"
#include "sound/MidiGenerator.h"
#include "video/TripleBuffer.h"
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

    /** Reads the play head and publishes the host transport (callback steps 2 and 3).
        In the standalone program, which has no host, the play head is not read. As an
        LV2 plug-in, a block without a report carries the last report on. */
    void updateHostTransport();

    //==============================================================================
    // Files, state and presets (message thread unless said otherwise).

    static constexpr double kMaxSampleSeconds = 180.0;
    static constexpr int kNumWaveformPeaks = 2400;

    static bool isAudioFile (const juce::File& file);

    /** Opens a video for scanning. The file is remembered even when it fails to open,
        so that the state and the editor can name it. */
    bool loadVideo (const juce::File& file, juce::String& error);
    void unloadVideo();

    /** Decodes an audio file, or a video's soundtrack, and hands it to the audio thread.
        On failure the playing sample stays and `error` says why. */
    bool loadSample (const juce::File& file, juce::String& error);

    /** Copies taken under the file lock; callable from any thread. */
    juce::File getVideoFile() const;
    juce::File getSampleFile() const;
    juce::String getSampleName() const;

    static juce::File getPresetFolder();
    bool savePreset (const juce::File& file, juce::String& error);
    bool loadPreset (const juce::File& file, juce::String& error);

    //==============================================================================
    // Modulation and the per-block settings (audio thread).

    /** Smooths the features of the modulation source bar (or of all bars) over 60 ms. */
    void updateModulation (const vd::ScanSnapshot& snapshot, int numSamples);
    vd::GranularEngine::Params makeGrainParams() const;
    vd::EffectsChain::Params makeFxParams() const;
    float outputGain() const;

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
    vd::MidiGenerator midi;
    vd::GranularEngine granular;
    vd::EffectsChain fx;
    juce::MidiBuffer generatedMidi;
    juce::MidiBuffer grainMidi;

    /** The video's notes that the grains hold: let go of when "Play Video Notes" goes
        off, since their note-offs no longer reach the grains. Audio thread. */
    vd::HeldNotes videoNotesInGrains;

    /** The block's MIDI output reaches the host's buffer through it, with room for the
        generated events and as much again of the host's own. */
    vd::MidiHandOver midiOut;
    static constexpr int kGeneratedMidiBytes = 8192;
    static constexpr int kGrainMidiBytes = 16384;
    static constexpr int kOutputMidiBytes = 2 * kGeneratedMidiBytes;

    vd::Features modFeatures {};
    bool modPrimed = false;

    bool hostPlaying = false;
    bool hostHasPpq = false;
    double ppq = 0.0;
    double bpm = 120.0;

    /** The LV2 host's last report, moved on by the blocks since. Audio thread. */
    vd::CarriedTransport carriedTransport;

    // Samples change hands without locks: the message thread puts a new one into
    // `pendingSample`, the audio thread swaps it in and sends the replaced one back
    // through the retire queue to the timer, which frees it.
    std::atomic<vd::SampleData*> pendingSample { nullptr };
    vd::SampleData* currentSample = nullptr;
    static constexpr int kRetireSlots = 32;
    juce::AbstractFifo retireFifo { kRetireSlots };
    std::array<vd::SampleData*, kRetireSlots> retireSlots {};

    // Written by the audio thread for the editor only; nothing flows back into the sound.
    // The grain picture goes through a triple buffer, so the editor always reads a whole one.
    std::atomic<int> activeGrainCount { 0 };
    vd::TripleBuffer<vd::GranularEngine::GrainView> grainView;
    std::atomic<float> displayPosition { 0.3f };
    std::atomic<float> displaySpray { 0.1f };
    std::atomic<float> displaySizeMs { 120.0f };

    // When a block last wrote the display values (the millisecond counter); 0 before the
    // first block and after releaseResources.
    std::atomic<double> displayStampMs { 0.0 };

    /** Display values older than this are no longer what the sound does: the device has
        stopped, or never ran. Long enough for the largest blocks a host hands over. */
    static constexpr double kDisplayLifetimeMs = 500.0;

    /** The values the last block used, while blocks run; without a recent block the
        parameters' own values and no grains, so that nothing acts on a sound that stopped.
        Message thread. */
    vd::GrainDisplay getGrainDisplay() const;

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

    /** Makes `report` the block's transport, for the MIDI generator, and publishes it for
        the analyser, `valid` last. Audio thread. */
    void useHostTransport (const vd::TransportReport& report);

    /** Callback step 6: takes a pending sample when the retire queue has room. Audio thread. */
    void takePendingSample();

    /** Frees what the audio thread retired. Message thread (or the destructor). */
    void freeRetiredSamples();

    /** setStateInformation's work; may throw std::bad_alloc. */
    void restoreState (const void* data, int sizeInBytes);

    /** loadSample's work once the file is known to exist; may throw std::bad_alloc. */
    bool decodeAndHandOver (const juce::File& file, juce::String& error);

    /** Callback steps 7 to 13: live input, grain MIDI, settings, grains, effects, gain. */
    void renderSound (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& hostMidi,
                      const juce::MidiBuffer& videoMidi, const vd::ScanSnapshot& snapshot);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelProcessor)
};
