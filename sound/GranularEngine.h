#pragma once

#include "core/SampleData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace vd
{

/** The instrument's grain synthesiser. Hann-windowed grains are read from a loaded
    sample or from the last eight seconds of the side-chain input and added into the
    output. Grains are started by clouds: sixteen note clouds, each playing one MIDI
    note under its own envelope, and a drone cloud that plays untransposed whenever
    the drone is on.

    Audio thread only. prepare() and reset() run while no block is processed; they are
    the only calls that allocate. Everything else works on fixed arrays and never
    locks or makes a system call. */
class GranularEngine
{
public:
    static constexpr int kNumGrains = 384;
    static constexpr int kNumNoteClouds = 16;
    static constexpr int kWindowSize = 2048;
    static constexpr int kOverviewColumns = 480;
    static constexpr int kGrainViewSize = 96;
    static constexpr int kLiveSeconds = 8;

    /** The settings of one block, filled anew for every block. */
    struct Params
    {
        bool enabled = true;           // the engine starts new grains
        int source = 0;                // 0 sample, 1 live input
        int mode = 2;                  // 0 drone, 1 MIDI notes, 2 drone and notes
        float sizeMs = 120.0f;         // grain length
        float density = 25.0f;         // grains per second per cloud
        float pitch = 0.0f;            // semitones
        float position = 0.3f;         // 0..1 into the source (live input: 0 oldest, 1 newest)
        float spray = 0.1f;            // width of the random spread around position, 0..1
        float pan = 0.0f;              // -1 left .. 1 right
        float panSpread = 0.3f;        // width of the random pan spread
        float reverse = 0.0f;          // probability of a reversed grain, 0..1
        float pitchRand = 0.0f;        // random transposition range in semitones (+/-)
        float attackMs = 30.0f;        // cloud attack time
        float releaseMs = 600.0f;      // cloud release time
        float gain = 0.5f;             // linear gain of every grain
    };

    /** A source of grains: one note, or the drone (note -1). */
    struct Cloud
    {
        bool active = false;
        bool releasing = false;
        int note = -1;
        float velocity = 1.0f;         // 0..1
        float env = 0.0f;              // envelope level 0..1
        double nextGrain = 0.0;        // samples from the start of the current span to the next grain
        juce::uint32 stamp = 0;        // note counter at the note's last start
    };

    /** One slot of the grain pool. */
    struct Grain
    {
        bool active = false;
        int startOffset = 0;           // samples into the current span at which a new grain begins
        int length = 0;                // samples
        int age = 0;                   // samples already played
        double readPos = 0.0;          // source position of the next sample to read
        double increment = 1.0;        // source samples per output sample; negative when reversed
        float gainL = 0.0f;            // amplitude including pan
        float gainR = 0.0f;
        bool fromLive = false;         // reads the live ring rather than the sample
    };

    /** The grains the editor draws, written in place after each block. */
    struct GrainView
    {
        std::array<float, kGrainViewSize> position {};    // where each grain reads, 0..1 (live: 1 newest)
        std::array<float, kGrainViewSize> amplitude {};   // 0..1
        std::array<float, kGrainViewSize> hue {};         // a colour value 0..1 fixed per grain slot
        int count = 0;
    };

    GranularEngine() = default;

    /** Sizes the live ring for this rate (allocating only when its size changes),
        forgets the recorded input, builds the window and silences everything. The
        block size tells how far the ring's write head may move at once. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Stops every grain and clears every cloud. The note counter keeps counting. */
    void reset();

    /** Records the first `numChannels` channels (one is used for both sides) of the
        block's input into the live ring and its overview. */
    void writeLiveInput (const juce::AudioBuffer<float>& input, int numChannels, int numSamples);

    /** True when the chosen source can give grains: more than 0.1 s of live input
        recorded, or a sample with at least one channel and one sample. */
    bool hasSource (const Params& params) const;

    /** Starts a note cloud, or retriggers the one already playing this note. When all
        sixteen are busy, the quietest releasing cloud, else the oldest note, is taken. */
    void noteOn (int note, float velocity);

    /** Releases every cloud playing this note. */
    void noteOff (int note);

    /** Releases every note cloud; the drone is left alone. */
    void releaseAllNotes();

    /** Adds the grains of one block into the buffer (channel 0, and channel 1 when there
        is one; a single channel receives the average of both sides). MIDI events take
        effect at their sample positions. */
    void render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const Params& params);

    /** Fills the editor's picture with up to 96 of the sounding grains. */
    void publishGrainView (GrainView& view) const;

    /** Reseeds the random generator, so that a test can replay a sequence of grains. */
    void setRandomSeed (juce::int64 seed)                   { random.setSeed (seed); }

    const Cloud& getNoteCloud (int index) const             { return clouds[(size_t) index]; }
    const Cloud& getDrone() const                           { return drone; }
    const Grain& getGrain (int index) const                 { return grains[(size_t) index]; }
    double getSampleRate() const noexcept                   { return sampleRate; }

    /** The live ring: its next write index, and how many samples it holds. */
    int getLiveWritePosition() const noexcept               { return writePos; }
    int getLiveFilled() const noexcept                      { return filled; }
    int getLiveLength() const noexcept                      { return live.getNumSamples(); }

    //==============================================================================
    /** The sample source, or null. Set by the processor at the start of a block only. */
    const SampleData* sample = nullptr;

    /** Peak columns of the live input; 480 columns cover the ring. The editor reads them
        without a lock: a column is always stored before the index that publishes it. */
    std::array<float, kOverviewColumns> overview {};
    std::atomic<int> overviewIndex { 0 };     // next column to write
    std::atomic<int> overviewCount { 0 };     // columns written so far, at most 480

    /** Grains that were active in the last span rendered. */
    int activeGrains = 0;

private:
    void renderSpan (float* left, float* right, int start, int count, const Params& params);
    void spawnGrain (const Cloud& cloud, int offset, const Params& params);
    void mixGrains (float* left, float* right, int start, int count);

    double sampleRate = 44100.0;
    juce::AudioBuffer<float> live;
    int writePos = 0;
    int filled = 0;
    int liveBlockReach = 1;                   // the most one writeLiveInput may move the head
    float overviewPeak = 0.0f;
    int overviewCounter = 0;

    std::array<Grain, kNumGrains> grains {};
    std::array<Cloud, kNumNoteClouds> clouds {};
    Cloud drone;                              // walked after the note clouds, as a seventeenth
    std::array<float, kWindowSize> window {};
    juce::Random random;
    juce::uint32 noteStamp = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GranularEngine)
};

} // namespace vd
