/*
 * Tests a granular sound engine by what it renders and by its state: settings, MIDI and live input
 * go in block by block, and the output samples, grain slots and note clouds are compared with
 * values worked out here. Most tests go through Player, which records input, renders 512 samples
 * at 48 kHz and appends them to its output. Loops over cases prepare the engine again to clear its
 * grains, clouds and recorded input. The engine gets only the address of its sample, so the
 * fixture or the test keeps the sample alive while rendering.
 */
#include "sound/GranularEngine.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using vd::GranularEngine;
using Params = GranularEngine::Params;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// With a fixed seed the random draws repeat from run to run, so the statistical limits further
// down give the same verdict each time.
constexpr juce::int64 kSeed = 20240611;
const float kSqrt2 = std::sqrt (2.0f);

//==============================================================================
std::unique_ptr<vd::SampleData> makeSample (int channels, int length, double rate, std::function<float (int, int)> value)
{
    auto sample = std::make_unique<vd::SampleData>();
    sample->sampleRate = rate;
    // The loops below write each sample, so nothing depends on what setSize leaves in the buffer.
    // With length 0 they never call value, which gives a sample that has a channel but no frames.
    sample->buffer.setSize (channels, length);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            sample->buffer.setSample (ch, i, value (ch, i));

    return sample;
}

std::unique_ptr<vd::SampleData> makeSine (double hz, double seconds, double rate, int channels = 2)
{
    // The length is cut to whole frames, 3 s at 44100 Hz giving 132300. The pitch holds at the
    // sample's own rate, so an engine running at 48 kHz has to step through a 44.1 kHz sample more
    // slowly to keep it. Every channel carries the same sine.
    return makeSample (channels, (int) (seconds * rate), rate, [=] (int, int i)
    {
        return (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
    });
}

std::unique_ptr<vd::SampleData> makeConstant (float value, int length, double rate = kRate)
{
    // While a grain reads inside a constant sample, its output is just its window times its gain,
    // whatever its place, direction or pitch. That makes amplitudes and start times readable
    // straight from the output.
    return makeSample (1, length, rate, [=] (int, int) { return value; });
}

/** The window at a grain's age: a 2048-entry single-precision Hann table, zero at both ends. */
double hannAt (int age, int length)
{
    // Integer division takes the table entry at or below the age, without interpolation. For a
    // length of 5760, ages 1 and 2 give entry 0 and age 3 gives entry 1, so a grain's first few
    // samples are exactly zero. The 64-bit product avoids overflow, which int would reach at ages
    // above about a million.
    const auto index = (int) ((juce::int64) age * 2047 / length);
    return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) index / 2047.0f);
}

bool isSilent (std::vector<float>::const_iterator first, std::vector<float>::const_iterator last)
{
    // Silence means exact zeros, not a small level, so even the faint start of a stray grain is
    // noticed. An empty range also counts as silent.
    return std::all_of (first, last, [] (float x) { return juce::exactlyEqual (x, 0.0f); });
}

/** Settings without randomness in pitch, pan or position, and an envelope that is
    fully open after the first span. */
Params steadyParams()
{
    // The tests also lean on what stays at its default: 25 grains a second of 120 ms at gain 0.5,
    // with the drone and notes both on. The 1 ms attack is 48 samples, far less than one block of
    // 512.
    Params p;
    p.spray = 0.0f;
    p.panSpread = 0.0f;
    p.pitchRand = 0.0f;
    p.attackMs = 1.0f;
    return p;
}

/** The frequency of the strongest component of x[from, to), from power spectra of
    overlapping 16384-sample stretches averaged, so that the random phases of
    overlapping grains do not move the peak. */
double peakFrequency (const std::vector<float>& x, size_t from, size_t to, double rate)
{
    // At 48 kHz a bin of this transform is 2.93 Hz wide, while the caller allows 0.5 % of 440 Hz,
    // or 2.2 Hz. The nearest bin alone would be too coarse, hence the interpolation at the end.
    constexpr int order = 14;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size);
    std::vector<double> power (size / 2, 0.0);

    // Stretches advance by a quarter of their length and only whole ones are used. The range has
    // to hold at least 16384 samples, or the power stays zero in all bins and there is no peak to
    // place.
    for (auto start = from; start + size <= to; start += size / 4)
    {
        // The previous transform left its results in this buffer, which is twice the FFT size
        // because the transform works in place. All of it is cleared before the next stretch,
        // under a Hann window against leakage, fills the first half.
        std::fill (data.begin(), data.end(), 0.0f);

        for (size_t i = 0; i < (size_t) size; ++i)
            data[i] = x[start + i] * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / size));

        fft.performFrequencyOnlyForwardTransform (data.data(), true);

        for (size_t bin = 0; bin < power.size(); ++bin)
            power[bin] += (double) data[bin] * data[bin];
    }

    // Bin 0, the constant part, cannot become the peak, and the search stops one bin short of the
    // end, so both neighbours of the peak exist for the parabola.
    size_t peak = 1;

    for (size_t bin = 2; bin + 1 < power.size(); ++bin)
        if (power[bin] > power[peak])
            peak = bin;

    // A parabola through the peak and its neighbours places it between bins.
    const auto a = std::log (power[peak - 1] + 1e-30);
    const auto b = std::log (power[peak] + 1e-30);
    const auto c = std::log (power[peak + 1] + 1e-30);
    // The shift leans towards the stronger neighbour. With logarithms -1, 0 and -2 it is 0.5 * 1 /
    // -3, about -0.17 bins, and with equal neighbours it is 0. The tiny addition above keeps the
    // logarithm of an empty bin finite.
    const auto shift = 0.5 * (a - c) / (a - 2.0 * b + c);

    return ((double) peak + shift) * rate / size;
}

/** The mean frequency of grains that sound one at a time: every run of non-zero output
    is one grain, and the zero crossings in the middle half of each give its period
    (a window never moves a zero crossing). */
double grainFrequency (const std::vector<float>& x, double rate)
{
    const auto n = (int) x.size();
    const auto silent = [&] (int i) { return juce::exactlyEqual (x[(size_t) i], 0.0f); };
    const auto negative = [&] (int i) { return x[(size_t) i] < 0.0f; };
    auto cycles = 0.0;
    auto seconds = 0.0;

    // Each pass skips one silent stretch and then takes one sounding run. Silence at the end of
    // the output leaves an empty run that adds nothing. The method relies on gaps between grains:
    // two that overlap would be measured as one run with a break in phase.
    for (int i = 0; i < n;)
    {
        while (i < n && silent (i))
            ++i;

        const auto begin = i;

        while (i < n && ! silent (i))
            ++i;

        // A quarter is left out at either end, where the window is low and rounding weighs most
        // against the signal.
        const auto quarter = (i - begin) / 4;
        auto first = -1.0, last = -1.0;
        auto crossings = 0;

        for (auto j = begin + quarter; j < i - quarter - 1; ++j)
        {
            if (negative (j) != negative (j + 1))
            {
                const auto a = x[(size_t) j], b = x[(size_t) j + 1];
                // A straight line between the two samples places the crossing between them: values
                // 0.3 and -0.1 at j = 100 give 100.75. The signs differ, so the divisor is never
                // zero. Positions are never negative, which lets -1 mark that no crossing has been
                // found yet.
                last = j + a / (a - b);
                first = first < 0.0 ? last : first;
                ++crossings;
            }
        }

        // Neighbouring crossings lie half a cycle apart, so five of them span two cycles. Runs
        // with fewer than three are left out as too short to measure. Cycles and seconds are
        // summed over all grains before dividing, which gives longer runs more weight.
        if (crossings > 2)
        {
            cycles += (crossings - 1) * 0.5;
            seconds += (last - first) / rate;
        }
    }

    // If nothing could be measured the result is 0, so a silent render fails the comparison
    // instead of dividing by zero.
    return seconds > 0.0 ? cycles / seconds : 0.0;
}

//==============================================================================
/** Drives an engine block by block as the processor does: live input first (when a
    feed is set), then rendering into a cleared buffer. Keeps all output. */
struct Player
{
    // The engine is held by reference and has to outlive the player. With one channel only the
    // left output is filled and the right one stays empty.
    explicit Player (GranularEngine& e, int numChannels = 2)
        : engine (e), block (numChannels, kBlock), input (2, kBlock) {}

    /** Records live input without rendering. */
    void feed (int numSamples)
    {
        // The input buffer holds one block, so longer recordings are split: 4800 samples become
        // nine blocks of 512 and one of 192. liveInput has to be set first, since calling an empty
        // std::function throws.
        for (int done = 0; done < numSamples; done += kBlock)
            writeInput (std::min (kBlock, numSamples - done));
    }

    void run (const Params& params, int numBlocks = 1)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            // Input goes in before rendering, so the write head already stands at the end of this
            // block when grains are placed. Tests that work out live reading positions depend on
            // this order.
            if (liveInput != nullptr)
                writeInput (kBlock);

            block.clear();
            engine.render (block, midi, params);
            // Queued events belong to one block. Without this, a run over several blocks would
            // send the same note-on again in each.
            midi.clear();

            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                out[(size_t) ch].insert (out[(size_t) ch].end(), block.getReadPointer (ch), block.getReadPointer (ch) + kBlock);
        }
    }

    void writeInput (int n)
    {
        // The signal is asked for by absolute time, so it continues without a break from one call
        // to the next, whatever the block sizes. Both buffer channels are filled even when the
        // engine is told to use just one.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                input.setSample (ch, i, liveInput (inputTime + i, ch));

        engine.writeLiveInput (input, inputChannels, n);
        inputTime += n;
    }

    const std::vector<float>& left() const   { return out[0]; }
    const std::vector<float>& right() const  { return out[1]; }

    GranularEngine& engine;
    juce::AudioBuffer<float> block, input;
    juce::MidiBuffer midi;                              // events of the next block
    std::function<float (juce::int64, int)> liveInput;  // input at an absolute sample time
    int inputChannels = 2;
    juce::int64 inputTime = 0;
    std::vector<float> out[2];
};

class GranularEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.prepare (kRate, kBlock);
        engine.setRandomSeed (kSeed);
    }

    void use (std::unique_ptr<vd::SampleData> s)
    {
        // The previous sample is freed here and the engine still holds its address until the next
        // line, so nothing may render in between. A null pointer is allowed and leaves the engine
        // without a sample.
        sample = std::move (s);
        engine.sample = sample.get();
    }

    int countActiveGrains() const
    {
        auto n = 0;

        // The slots themselves are counted, which gives a figure independent of the engine's own
        // activeGrains.
        for (int i = 0; i < GranularEngine::kNumGrains; ++i)
            n += engine.getGrain (i).active ? 1 : 0;

        return n;
    }

    GranularEngine engine;
    std::unique_ptr<vd::SampleData> sample;
};

//==============================================================================
TEST_F (GranularEngineTest, SourceIsReadyOnlyWithUsableAudio)
{
    struct Case { const char* name; std::function<std::unique_ptr<vd::SampleData>()> make; bool expected; };

    const Case cases[] {
        { "no sample",              [] { return nullptr; },                                        false },
        { "no channels",            [] { return std::make_unique<vd::SampleData>(); },              false },
        { "one channel, no frames", [] { return makeSample (1, 0, kRate, [] (int, int) { return 0.0f; }); }, false },
        { "one frame",              [] { return makeConstant (0.5f, 1); },                          true },
        { "stereo",                 [] { return makeSine (440, 0.1, kRate); },                      true },
    };

    for (const auto& c : cases)
    {
        use (c.make());
        EXPECT_EQ (engine.hasSource (Params {}), c.expected) << c.name;
    }

    // Live input needs more than a tenth of a second recorded.
    Params live;
    // Source 1 selects the live input and source 0 the sample, here and in the tests below.
    live.source = 1;
    Player player (engine);
    player.liveInput = [] (juce::int64, int) { return 0.1f; };

    // Exactly a tenth of a second, 4800 samples, is not yet enough; the single sample that follows
    // tips the answer.
    player.feed (4800);
    EXPECT_FALSE (engine.hasSource (live));
    player.feed (1);
    EXPECT_TRUE (engine.hasSource (live));
}

TEST_F (GranularEngineTest, WithoutSourceEnvelopesMoveButNoGrainStarts)
{
    Player player (engine);
    auto params = steadyParams();
    // An attack of 100 ms is 4800 samples, so four blocks raise the envelope to 2048 / 4800, about
    // 0.43, although nothing sounds.
    params.attackMs = 100.0f;
    player.run (params, 4);

    EXPECT_EQ (engine.activeGrains, 0);
    EXPECT_NEAR (engine.getDrone().env, 4 * kBlock / 4800.0f, 1e-5f);
    EXPECT_TRUE (isSilent (player.left().begin(), player.left().end()));

    // The silent blocks lasted longer than the usual 1920 samples between grains. Exactly one
    // grain after the sample arrives shows that missed starts are not made up in a burst.
    use (makeConstant (1.0f, 48000));
    player.run (params, 1);
    EXPECT_EQ (engine.activeGrains, 1);
}

//==============================================================================
TEST_F (GranularEngineTest, LiveInputKeepsTheLastEightSecondsAndTheirOverview)
{
    // Each 800-sample column has one loud sample, negative, whose level it should keep.
    const auto level = [] (juce::int64 t, int channel)
    {
        // Levels run from 1/12 to 11/12 and are never zero. The two channels are three steps of
        // the cycle apart, so in stereo the larger of them is now the left and now the right.
        const auto column = t / 800;
        return (float) (((column * 7 + channel * 3) % 11) + 1) / 12.0f;
    };

    const auto signal = [level] (juce::int64 t, int channel)
    {
        // The full level recurs at every hundredth sample and is negative, while all the others
        // are positive at 0.3 of it. An overview that kept the largest signed value instead of the
        // largest magnitude would show the lower level.
        return level (t, channel) * (t % 100 == 25 ? -1.0f : 0.3f);
    };

    for (const auto channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        engine.prepare (kRate, kBlock);
        Player player (engine);
        player.liveInput = signal;
        player.inputChannels = channels;

        // The ring holds eight seconds plus one sample, 384001 in all. The overview has 480
        // columns of 800 samples, which cover 384000.
        const auto ringLength = (int) (kRate * 8) + 1;
        ASSERT_EQ (engine.getLiveLength(), ringLength);

        // 24000 samples fill 30 columns exactly, so the count and the next index agree until the
        // overview wraps.
        player.feed (24000);
        EXPECT_EQ (engine.overviewCount.load(), 30);
        EXPECT_EQ (engine.overviewIndex.load(), 30);
        EXPECT_EQ (engine.getLiveFilled(), 24000);

        const juce::int64 total = 432000;       // nine seconds: the ring has wrapped
        player.feed ((int) (total - 24000));

        // After 432000 samples the fill level stays at the ring length, and the write position is
        // 432000 - 384001 = 47999. The overview has taken 540 columns, keeps the last 480 and will
        // write column 60 next.
        EXPECT_EQ (engine.getLiveFilled(), ringLength);
        EXPECT_EQ (engine.getLiveWritePosition(), (int) (total % ringLength));
        ASSERT_EQ (engine.overviewCount.load(), 480);
        ASSERT_EQ (engine.overviewIndex.load(), 540 % 480);

        const auto index = engine.overviewIndex.load();

        for (int i = 0; i < 480; ++i)
        {
            // Once the overview has wrapped, the next column to be written is also the oldest.
            // Here i = 0 stands for column 60, whose input began at sample 48000, and i = 479 for
            // column 539, the newest.
            const juce::int64 t = (540 - 480 + i) * 800;
            const auto expected = channels > 1 ? std::max (level (t, 0), level (t, 1)) : level (t, 0);
            ASSERT_FLOAT_EQ (engine.overview[(size_t) ((index + i) % 480)], expected) << "column " << i;
        }
    }
}

//==============================================================================
TEST_F (GranularEngineTest, ModeDecidesWhichCloudsPlay)
{
    struct Case { int mode; bool enabled; bool noteCloud; bool drone; };

    // Mode 0 plays the drone, 1 the notes and 2 both. With enabled off neither starts, even in
    // mode 2. Each case sends the same note-on, so a missing note cloud comes from the mode and
    // not from missing MIDI.
    const Case cases[] {
        { 0, true,  false, true },
        { 1, true,  true,  false },
        { 2, true,  true,  true },
        { 2, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << (c.enabled ? "" : ", disabled"));
        engine.prepare (kRate, kBlock);
        use (makeConstant (1.0f, 48000));

        Player player (engine);
        auto params = steadyParams();
        params.mode = c.mode;
        params.enabled = c.enabled;
        player.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        player.run (params, 4);

        EXPECT_EQ (engine.getNoteCloud (0).active, c.noteCloud);
        EXPECT_EQ (engine.getDrone().active, c.drone);

        // Clouds, grains and sound are checked separately, so a cloud that is active without
        // producing anything would be noticed.
        const auto grains = countActiveGrains();
        EXPECT_EQ (grains > 0, c.noteCloud || c.drone);
        EXPECT_EQ (! isSilent (player.left().begin(), player.left().end()), c.noteCloud || c.drone);
    }
}

TEST_F (GranularEngineTest, DroneModeReleasesSoundingNotes)
{
    use (makeConstant (1.0f, 48000));
    Player player (engine);
    auto params = steadyParams();
    // A release of 20 ms is 960 samples. The first block after the change of mode leaves the note
    // releasing, and two more bring the total to 1536 samples, enough to end it.
    params.releaseMs = 20.0f;
    player.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    player.run (params, 2);
    ASSERT_TRUE (engine.getNoteCloud (0).active);

    params.mode = 0;
    // A note-on that arrives in drone mode is ignored: the next free cloud, number 1, stays
    // unused.
    player.midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    player.run (params, 1);
    EXPECT_TRUE (engine.getNoteCloud (0).releasing);
    EXPECT_FALSE (engine.getNoteCloud (1).active);

    player.run (params, 2);
    EXPECT_FALSE (engine.getNoteCloud (0).active);
    EXPECT_TRUE (engine.getDrone().active);
}

TEST_F (GranularEngineTest, NotesModeReleasesTheDroneUntilItsGrainsDie)
{
    use (makeConstant (1.0f, 48000));
    Player player (engine);
    auto params = steadyParams();
    // Grains of 960 samples start at most 576 samples apart, 1.2 times the mean of 480, so some
    // are always sounding when the mode changes.
    params.sizeMs = 20.0f;
    params.density = 100.0f;     // grains always overlap
    params.releaseMs = 50.0f;
    player.run (params, 10);
    ASSERT_GT (engine.activeGrains, 0);

    params.mode = 1;
    // Five blocks are 2560 samples, just past the release, so the drone cloud is gone while its
    // last grains may still sound. The next three blocks, 1536 samples, outlast any grain of 960.
    player.run (params, 5);     // 2400 samples of release
    EXPECT_FALSE (engine.getDrone().active);

    player.run (params, 3);     // grains of 960 samples run out
    EXPECT_EQ (engine.activeGrains, 0);
    EXPECT_TRUE (isSilent (player.left().end() - kBlock, player.left().end()));
}

TEST_F (GranularEngineTest, DroneSwitchedBackOnResumesItsEnvelope)
{
    Player player (engine);
    auto params = steadyParams();
    params.attackMs = 1000.0f;
    params.releaseMs = 1000.0f;
    // With attack and release both at one second, each block moves the envelope by the same 512 /
    // 48000 up or down. Thirty steps up, ten down and one up leave 21; a restart from zero would
    // leave 1.
    const auto step = kBlock / 48000.0f;

    player.run (params, 30);
    ASSERT_NEAR (engine.getDrone().env, 30 * step, 1e-4f);

    params.mode = 1;
    player.run (params, 10);
    ASSERT_TRUE (engine.getDrone().releasing);

    params.mode = 2;
    player.run (params, 1);
    EXPECT_FALSE (engine.getDrone().releasing);
    EXPECT_NEAR (engine.getDrone().env, 21 * step, 1e-4f);
}

//==============================================================================
TEST_F (GranularEngineTest, NoteOnForAPlayingNoteRetriggersItsCloud)
{
    for (const auto releasedFirst : { false, true })
    {
        SCOPED_TRACE (releasedFirst ? "releasing" : "sounding");
        engine.prepare (kRate, kBlock);
        use (makeConstant (1.0f, 48000));

        Player player (engine);
        auto params = steadyParams();
        params.mode = 1;
        params.attackMs = 1000.0f;
        params.releaseMs = 1000.0f;

        // Note 62 takes cloud 0 and note 60 cloud 1, so the retriggered note is not simply in the
        // first slot.
        player.midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0);
        player.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        player.run (params, 5);

        if (releasedFirst)
        {
            player.midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
            player.run (params, 2);
            ASSERT_TRUE (engine.getNoteCloud (1).releasing);
        }

        // This has to be a copy, since the engine changes the cloud in place during the next
        // block. The comparison below needs the old envelope and stamp.
        const auto before = engine.getNoteCloud (1);
        player.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64), 0);
        player.run (params, 1);

        const auto& cloud = engine.getNoteCloud (1);
        EXPECT_TRUE (cloud.active);
        EXPECT_FALSE (cloud.releasing);
        EXPECT_EQ (cloud.note, 60);
        EXPECT_FLOAT_EQ (cloud.velocity, 64.0f / 127.0f);
        // A larger stamp means a newer note. Renewing it on a retrigger matters when all clouds
        // are taken, because the oldest note gives way first.
        EXPECT_GT (cloud.stamp, before.stamp);
        EXPECT_NEAR (cloud.env, before.env + kBlock / 48000.0f, 1e-5f);   // continues, no restart
        // The repeated note reuses its cloud; a second cloud for the same note would appear here,
        // in the next free slot.
        EXPECT_FALSE (engine.getNoteCloud (2).active);
    }
}

TEST_F (GranularEngineTest, SeventeenthNoteTakesTheOldestNote)
{
    for (int n = 0; n < 16; ++n)
        engine.noteOn (40 + n, 1.0f);

    // With all 16 clouds sounding, the retrigger leaves note 41 in cloud 1 as the oldest, so note
    // 70 replaces it. Note 71 then takes cloud 2, which shows that the new note in cloud 1 counts
    // as recent.
    engine.noteOn (40, 0.5f);     // cloud 0 becomes the newest
    engine.noteOn (70, 1.0f);

    EXPECT_EQ (engine.getNoteCloud (0).note, 40);
    EXPECT_EQ (engine.getNoteCloud (1).note, 70);
    EXPECT_EQ (engine.getNoteCloud (1).env, 0.0f);

    engine.noteOn (71, 1.0f);
    EXPECT_EQ (engine.getNoteCloud (2).note, 71);
}

TEST_F (GranularEngineTest, SeventeenthNoteTakesTheQuietestReleasingCloud)
{
    struct Case { const char* name; std::vector<int> releasedEarly, releasedLate; int expected; };

    // Releases marked early run for five blocks before the new note arrives and fall to about
    // 0.947; the late ones run for one block and stand at about 0.989. In the first case clouds 9
    // and 3 are equally quiet, and 3 wins although 9 was released first.
    const Case cases[] {
        { "tie goes to the lower index", {},    { 9, 3 }, 3 },
        { "earliest release is lowest",  { 5 }, { 3, 9 }, 5 },
        { "index order does not matter", { 12 }, { 2 },   12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.prepare (kRate, kBlock);
        Player player (engine);
        auto params = steadyParams();
        params.mode = 1;
        params.attackMs = 10.0f;
        params.releaseMs = 1000.0f;

        for (int n = 0; n < 16; ++n)
            engine.noteOn (40 + n, 1.0f);

        // The attack of 10 ms is 480 samples, so after two blocks all envelopes are fully open and
        // the releases start from the same level. No sample is needed, because envelopes also move
        // without one.
        player.run (params, 2);

        for (auto index : c.releasedEarly)
            engine.noteOff (40 + index);

        player.run (params, 4);

        for (auto index : c.releasedLate)
            engine.noteOff (40 + index);

        player.run (params, 1);

        engine.noteOn (90, 1.0f);
        EXPECT_EQ (engine.getNoteCloud (c.expected).note, 90);
        EXPECT_FALSE (engine.getNoteCloud (c.expected).releasing);
    }
}

TEST_F (GranularEngineTest, MidiEventsReleaseNotesButNeverTheDrone)
{
    struct Case { const char* name; juce::MidiMessage message; bool released; };

    // In MIDI a note-on with velocity 0 is a note-off. All-notes-off comes on channel 3 while the
    // note was played on channel 1, so its release shows that the message is not limited to its
    // channel.
    const Case cases[] {
        { "note-on with velocity 0", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), true },
        { "note-off",                juce::MidiMessage::noteOff (1, 60),                  true },
        { "another note's note-off", juce::MidiMessage::noteOff (1, 61),                  false },
        { "all notes off",           juce::MidiMessage::allNotesOff (3),                  true },
        { "all sound off",           juce::MidiMessage::allSoundOff (1),                  true },
        { "other controller",        juce::MidiMessage::controllerEvent (1, 7, 0),       false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.prepare (kRate, kBlock);
        use (makeConstant (1.0f, 48000));
        Player player (engine);
        const auto params = steadyParams();

        player.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        player.run (params, 2);

        // The event falls inside the block, and the cloud is read after the remaining 312 samples.
        // It is releasing by then but still active.
        player.midi.addEvent (c.message, 200);
        player.run (params, 1);

        EXPECT_EQ (engine.getNoteCloud (0).releasing, c.released);
        EXPECT_TRUE (engine.getNoteCloud (0).active);
        EXPECT_TRUE (engine.getDrone().active);
        EXPECT_FALSE (engine.getDrone().releasing);
    }
}

//==============================================================================
TEST_F (GranularEngineTest, NoteOnInsideABlockStartsItsGrainAtThatSample)
{
    use (makeConstant (1.0f, 96000));
    Player player (engine);
    auto params = steadyParams();
    params.mode = 1;
    // An attack of 30 ms is 1440 samples, so the envelope is still low when the grain starts, and
    // the expected amplitude shows that the grain is scaled by it.
    params.attackMs = 30.0f;
    player.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 100);
    player.run (params, 1);

    const auto& grain = engine.getGrain (0);
    ASSERT_TRUE (grain.active);
    EXPECT_EQ (grain.length, 5760);
    EXPECT_EQ (grain.age, kBlock - 100);
    EXPECT_EQ (countActiveGrains(), 1);

    // One attack step of the 412-sample span, then 0.5 / sqrt (3) for 25 grains/s of 120 ms.
    const auto env = (kBlock - 100) / 1440.0;
    EXPECT_NEAR (engine.getNoteCloud (0).env, env, 1e-6);
    const auto amplitude = 0.5 * env / std::sqrt (3.0);

    // Sample 100 belongs to the silent part as well: the grain starts there, but its window is
    // zero at age 0.
    for (int i = 0; i <= 100; ++i)
    {
        ASSERT_EQ (player.left()[(size_t) i], 0.0f) << i;
        ASSERT_EQ (player.right()[(size_t) i], 0.0f) << i;
    }

    for (int k = 1; k < kBlock - 100; ++k)
    {
        // One amplitude holds for the whole stretch, so a grain keeps the level it is given at its
        // start. The tolerance has a fixed part for samples near zero and a relative part for
        // single-precision rounding.
        const auto expected = amplitude * hannAt (k, 5760);
        ASSERT_NEAR (player.left()[(size_t) (100 + k)], expected, 1e-6 + expected * 1e-5) << k;
        ASSERT_NEAR (player.right()[(size_t) (100 + k)], expected, 1e-6 + expected * 1e-5) << k;
    }
}

TEST_F (GranularEngineTest, GrainAmplitudeFollowsGainOverlapVelocityAndPan)
{
    struct Case { float density, sizeMs, gain; int velocity; float pan; double left, right; };

    const auto a = 0.5 / std::sqrt (3.0);   // density 25, size 120 ms, gain 0.5
    const auto s = std::sqrt (2.0);
    const auto eighth = juce::MathConstants<double>::pi / 8.0;

    // The level is divided by the root of the mean overlap, density times size, but never by less
    // than 1: 400 a second of 500 ms gives 200, while 5 of 100 ms gives 0.5 and leaves the gain as
    // it is. Panning follows a quarter circle scaled by the root of 2, so the centre gives a on
    // either side and one end a * 1.414. A pan of -3 acts as -1. Velocity 0 marks the cases that
    // play the drone.
    const Case cases[] {
        { 25,  120, 0.5f, 0,   0.0f,  a,                         a },
        { 25,  120, 0.5f, 64,  0.0f,  a * 64 / 127,              a * 64 / 127 },
        { 5,   100, 0.5f, 0,   0.0f,  0.5,                       0.5 },               // fewer than one overlapping grain
        { 400, 500, 1.0f, 0,   0.0f,  1 / std::sqrt (200.0),     1 / std::sqrt (200.0) },
        { 25,  120, 0.5f, 0,  -1.0f,  a * s,                     0.0 },
        { 25,  120, 0.5f, 0,   1.0f,  0.0,                       a * s },
        { 25,  120, 0.5f, 0,  -0.5f,  a * s * std::cos (eighth), a * s * std::sin (eighth) },
        { 25,  120, 0.5f, 0,  -3.0f,  a * s,                     0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.density << " /s, " << c.sizeMs << " ms, gain " << c.gain
                                         << ", velocity " << c.velocity << ", pan " << c.pan);
        engine.prepare (kRate, kBlock);
        use (makeConstant (1.0f, 96000));
        Player player (engine);
        auto params = steadyParams();
        params.density = c.density;
        params.sizeMs = c.sizeMs;
        params.gain = c.gain;
        params.pan = c.pan;

        if (c.velocity > 0)
        {
            params.mode = 1;
            player.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) c.velocity), 0);
        }

        player.run (params, 1);

        const auto& grain = engine.getGrain (0);
        EXPECT_NEAR (grain.gainL, c.left, 1e-6);
        EXPECT_NEAR (grain.gainR, c.right, 1e-6);

        // Before the next grain (at least 96 samples later) the first one sounds alone.
        const int k = 60;
        const auto w = hannAt (k, grain.length);
        EXPECT_NEAR (player.left()[k] / w, c.left, 1e-5);
        EXPECT_NEAR (player.right()[k] / w, c.right, 1e-5);
    }
}

TEST_F (GranularEngineTest, GrainLengthFollowsSizeWithAMinimumOf16Samples)
{
    struct Case { float sizeMs; int length; };

    // At 48 kHz, 0.1 ms and 0.3 ms would be 4.8 and 14.4 samples, and both are raised to 16. From
    // 5 ms on the length is the plain product, 240 samples.
    for (const auto c : { Case { 0.1f, 16 }, Case { 0.3f, 16 }, Case { 5.0f, 240 }, Case { 120.0f, 5760 }, Case { 2000.0f, 96000 } })
    {
        SCOPED_TRACE (c.sizeMs);
        engine.prepare (kRate, kBlock);
        use (makeConstant (1.0f, 96000));
        Player player (engine);
        auto params = steadyParams();
        params.sizeMs = c.sizeMs;
        player.run (params, 1);

        // A slot keeps the length of its last grain after that grain has ended, so it can be read
        // here even for grains shorter than the block.
        EXPECT_EQ (engine.getGrain (0).length, c.length);
        EXPECT_EQ (engine.getGrain (0).active, c.length > kBlock);

        // The grain sounds for exactly its length; nothing follows until the next grain.
        const auto a = 0.5 / std::sqrt (std::max (25.0 * c.sizeMs * 0.001, 1.0));
        const auto& out = player.left();

        // No second grain disturbs the comparison: at 25 a second the next one starts at least
        // 1536 samples later, well beyond this block.
        for (int i = 0; i < std::min (c.length, kBlock); ++i)
            ASSERT_NEAR (out[(size_t) i], a * hannAt (i, c.length), 1e-6) << i;

        EXPECT_GT (out[(size_t) std::min (c.length, kBlock) - 1], 0.0f);

        for (int i = c.length; i < kBlock; ++i)
            ASSERT_EQ (out[(size_t) i], 0.0f) << i;
    }
}

TEST_F (GranularEngineTest, ReversedGrainReadsTheSameStretchBackwards)
{
    // A ramp shows in the output where in the sample each grain reads.
    const int length = 96000;
    auto ramp = makeSample (1, length, kRate, [] (int, int i) { return (float) i / 96000.0f; });

    auto params = steadyParams();
    params.sizeMs = 50.0f;     // 2400 samples
    params.density = 5.0f;     // the first grain sounds alone
    params.position = 0.5f;

    std::vector<float> outputs[2];

    for (const auto reverse : { 0.0f, 1.0f })
    {
        // Either direction gets a fresh engine with the same seed, so the two renders differ in
        // reverse alone.
        GranularEngine e;
        e.prepare (kRate, kBlock);
        e.setRandomSeed (kSeed);
        e.sample = ramp.get();
        Player player (e);
        params.reverse = reverse;
        player.run (params, 5);
        EXPECT_EQ (e.getGrain (0).increment, reverse > 0 ? -1.0 : 1.0);
        outputs[reverse > 0 ? 1 : 0] = player.left();
    }

    const auto a = 0.5;   // 5 grains/s of 50 ms overlap less than once
    // Dividing out the window and the amplitude leaves the ramp's value, and multiplying by 96000
    // turns that into a position in the sample.
    const auto readAt = [&] (const std::vector<float>& out, int k) { return out[(size_t) k] / (hannAt (k, 2400) * a) * 96000; };

    // Forward, the 2400 samples centred on the middle of the sample; backwards, the same from their end.
    EXPECT_NEAR (readAt (outputs[0], 1200), 47999.5, 0.05);

    // The centre is 0.5 * 95999 = 47999.5, so the forward grain starts 1200 samples below it at
    // 46799.5 and the reversed one 1200 above it at 49199.5. The outer 100 samples are left out,
    // since dividing by a window close to zero would magnify rounding.
    for (int k = 100; k < 2300; ++k)
    {
        ASSERT_NEAR (readAt (outputs[0], k), 46799.5 + k, 0.05) << k;
        ASSERT_NEAR (readAt (outputs[1], k), 49199.5 - k, 0.05) << k;
    }
}

//==============================================================================
TEST_F (GranularEngineTest, LiveGrainsNeedRoomBehindTheWriteHead)
{
    struct Case { float sizeMs; bool starts; };

    // Half a second is 24000 samples, and 64 are kept free at either end, which leaves 23872. A
    // grain of 400 ms needs 19200 and fits; one of 500 ms needs all 24000 and must not start.
    for (const auto c : { Case { 400.0f, true }, Case { 500.0f, false } })
    {
        SCOPED_TRACE (c.sizeMs);
        engine.prepare (kRate, kBlock);
        Player player (engine);
        player.liveInput = [] (juce::int64 t, int) { return (float) std::sin (0.05 * (double) t); };

        for (int i = 0; i < 50; ++i)
            player.writeInput (480);     // exactly half a second

        ASSERT_EQ (engine.getLiveFilled(), 24000);

        auto params = steadyParams();
        params.source = 1;
        params.sizeMs = c.sizeMs;
        // Without a live signal, run no longer records, so the engine renders with exactly the
        // 24000 samples counted above.
        player.liveInput = nullptr;
        player.run (params, 1);

        EXPECT_EQ (engine.activeGrains > 0, c.starts);

        if (c.starts)
        {
            // The stretch lies between the oldest input + 64 and the write head - 64.
            const auto& grain = engine.getGrain (0);
            // A grain's reading position moves by its increment with each sample of age, so
            // subtracting that travel gives back the position where it began.
            const auto start = grain.readPos - grain.age * grain.increment;
            EXPECT_GE (start, 64.0);
            EXPECT_LE (start + grain.length * grain.increment, 24000 - 64.0);
        }
    }
}

TEST_F (GranularEngineTest, LivePositionRunsFromOldestToNewestInput)
{
    struct Case { juce::int64 recorded; float position; int behind; };

    // 100 ms grains travel 4800 samples; 64 more keep them off the write head and the oldest input.
    // Once the ring is full, the oldest input is overwritten as the grain plays: the head moves
    // on by the grain's 4800 samples and a block, which the grain leaves it besides.
    const int ring = 384001;
    // The middle position lies halfway between the two ends: (4864 + 95936) / 2 = 50400 samples
    // behind the head, which is 48000 + 2400. In the last case the head stands at 3864, so a grain
    // starting 4864 behind it begins 1000 samples before the end of the ring.
    const Case cases[] {
        { 96000,  1.0f, 4800 + 64 },
        { 96000,  0.0f, 96000 - 64 },
        { 432000, 1.0f, 4800 + 64 },
        { 432000, 0.0f, ring - 4800 - kBlock - 64 },     // the ring has wrapped
        { 96000,  0.5f, 48000 + 2400 },
        { ring + 3864, 1.0f, 4800 + 64 },  // 1000 samples in, the grain reads across the end of the ring
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.recorded << " samples recorded, position " << c.position);
        engine.prepare (kRate, kBlock);
        engine.setRandomSeed (kSeed);
        Player player (engine);
        player.liveInput = [] (juce::int64 t, int) { return (float) (t % 100000) * 1.0e-5f; };   // the time of each input sample
        // One block less is recorded here because run adds it before rendering. The head therefore
        // stands exactly at the recorded count when the grain is placed.
        player.feed ((int) c.recorded - kBlock);

        auto params = steadyParams();
        params.source = 1;
        params.sizeMs = 100.0f;
        params.position = c.position;
        player.run (params, 1);

        const auto& grain = engine.getGrain (0);
        ASSERT_TRUE (grain.fromLive);
        const auto start = grain.readPos - grain.age * grain.increment;
        const auto expectedStart = engine.getLiveWritePosition() - c.behind;
        // Positions are compared around the ring. The expected start may be negative, as in 47999
        // - 378625, while the grain holds the same place as a positive index, so whole ring
        // lengths are taken out of the difference.
        EXPECT_NEAR (std::fmod (start - expectedStart + ring, (double) ring), 0.0, 1e-9);

        // The output is the input recorded `behind` samples before the grain began.
        player.run (params, 2);
        const auto a = 0.5 / std::sqrt (2.5);

        // The range ends before sample 1536, the earliest start of a second grain, and begins
        // where the window is large enough to divide by. None of these stretches crosses a
        // multiple of 100000, where the time signal jumps back.
        for (int k = 300; k < 1500; ++k)
        {
            const auto time = player.left()[(size_t) k] / (hannAt (k, 4800) * a) * 1.0e5;
            ASSERT_NEAR (time, (double) ((c.recorded - c.behind + k) % 100000), 0.5) << k;
        }

        // The picture puts the newest input at 1 and the oldest at 0.
        GranularEngine::GrainView view;
        engine.publishGrainView (view);
        ASSERT_GE (view.count, 1);
        const auto filled = (double) engine.getLiveFilled();
        // Since the grain began, the head has moved two blocks away from it while the grain has
        // read three blocks forward. In the first case that leaves 4864 - 512 = 4352 of 97024
        // samples, a position of about 0.955.
        const auto expected = 1.0 - (c.behind + 2 * kBlock - 3 * kBlock) / filled;
        EXPECT_NEAR (view.position[0], expected, 1e-4);
    }
}

//==============================================================================
// Live grains that start near the oldest input, or that read slower than the write head
// moves, must keep clear of it while they play. The left input channel carries each
// sample's time (plus one, so nothing written is zero) and the right channel 1, so the
// ratio of the output sides is the input time that a grain reads, sample by sample.
struct LiveSpanCase
{
    // The place runs from 0 at the oldest input to 1 at the newest, and pitch is in semitones.
    float position;
    bool reverse;
    float pitch;
};

class GranularEngineLiveSpan : public testing::TestWithParam<LiveSpanCase> {};

TEST_P (GranularEngineLiveSpan, GrainsReadOnlyRecordedInputAtTheirRateForTheirWholeLife)
{
    const auto c = GetParam();
    GranularEngine engine;
    engine.prepare (kRate, kBlock);
    engine.setRandomSeed (kSeed);

    Player player (engine);
    // The times stay below half a million, well within the whole numbers that a float holds
    // exactly, so the ratio of the sides can resolve single samples.
    player.liveInput = [] (juce::int64 t, int channel) { return channel == 0 ? (float) (t + 1) : 1.0f; };

    const auto ringLength = engine.getLiveLength();
    player.feed (ringLength + 3 * kBlock);   // the ring is full: its oldest input is overwritten next
    const auto fedBefore = player.inputTime;

    auto params = steadyParams();
    params.source = 1;
    params.mode = 0;
    params.sizeMs = 200.0f;     // 9600 samples
    params.density = 3.0f;      // one grain at a time, at least 12800 samples apart
    params.position = c.position;
    params.reverse = c.reverse ? 1.0f : 0.0f;
    params.pitch = c.pitch;
    // 190 blocks are 97280 samples. Grains start at most 19200 apart, so at least four complete
    // ones fit.
    player.run (params, 190);

    // An octave down reads half a sample per output sample and an octave up two; reversed grains
    // count backwards, so reversed and an octave up gives -2.
    const auto rate = (c.reverse ? -1.0 : 1.0) * std::pow (2.0, c.pitch / 12.0);
    const auto& left = player.left();
    const auto& right = player.right();
    auto grains = 0;

    for (size_t i = 0; i < right.size();)
    {
        if (juce::exactlyEqual (right[i], 0.0f))
        {
            ++i;
            continue;
        }

        // One grain: its window is open from its fifth sample to its last.
        const auto begin = i;
        auto previous = 0.0;

        for (; i < right.size() && ! juce::exactlyEqual (right[i], 0.0f); ++i)
        {
            // With the pan in the middle, both sides share the same window and gain, and these
            // cancel in the quotient. What remains is the left input, the time plus one.
            const auto read = (double) left[i] / right[i] - 1.0;

            // The head stands at the end of the block that holds output sample i.
            const auto head = (double) (fedBefore + ((juce::int64) i / kBlock + 1) * kBlock);
            // The ring still holds the last ringLength samples before the head, so a read position
            // below head - ringLength would already carry newer input.
            ASSERT_GE (read, head - ringLength) << "sample " << i << ": reads input already overwritten";
            ASSERT_LT (read + 1.0, head) << "sample " << i << ": reads input not yet recorded";

            if (i > begin)
            {
                // The quotient carries single-precision rounding, so the step may be off by a
                // fraction of a sample. A jump by a whole sample or a wrong rate still fails.
                ASSERT_NEAR (read - previous, rate, 0.25) << "sample " << i << ", " << i - begin << " into the grain";
            }

            previous = read;
        }

        // Every grain that ended before the output did sounded for its whole length.
        if (i < right.size())
        {
            // Ages 0 to 4 fall on table entry 0, which leaves 9595 of 9600 samples non-zero, and
            // the limit allows a few less. A grain cut off by the end of the output is neither
            // checked nor counted.
            EXPECT_GE (i - begin, 9590u) << "a grain ended early at sample " << i;
            ++grains;
        }
    }

    EXPECT_GE (grains, 4);
}

INSTANTIATE_TEST_SUITE_P (Places, GranularEngineLiveSpan, testing::ValuesIn ([]
{
    // All combinations give 30 cases. The places 0.01 and 0.02 lie close to the oldest input,
    // where a grain is the first to be caught by the moving head.
    std::vector<LiveSpanCase> cases;

    for (const auto position : { 0.0f, 0.01f, 0.02f, 0.5f, 1.0f })
        for (const auto reverse : { false, true })
            for (const auto pitch : { -12.0f, 0.0f, 12.0f })
                cases.push_back ({ position, reverse, pitch });

    return cases;
}()), [] (const auto& row)
{
    const auto& c = row.param;
    // GoogleTest accepts only letters, digits and underscores in these names, so a minus sign
    // becomes a word. Rounding, rather than cutting, keeps 0.01 * 100 at 1 if the product falls
    // just short. One result is At2PercentReversedDown12.
    const auto pitch = c.pitch < 0.0f ? "Down12" : c.pitch > 0.0f ? "Up12" : "";
    return "At" + std::to_string ((int) std::lround (c.position * 100)) + "Percent" + (c.reverse ? "Reversed" : "Forward") + pitch;
});

//==============================================================================
TEST_F (GranularEngineTest, MonoOutputIsTheAverageOfBothSides)
{
    auto stereo = makeSample (2, 96000, 44100.0, [] (int ch, int i)
    {
        return (float) std::sin ((ch == 0 ? 0.06 : 0.11) * i);
    });

    Params params;
    params.panSpread = 1.0f;
    params.reverse = 0.5f;
    params.pitchRand = 3.0f;
    std::vector<float> left, right, mono;

    for (const auto channels : { 2, 1 })
    {
        // Two engines with the same seed and settings draw the same grains, so the mono output can
        // be compared with the stereo one sample by sample.
        GranularEngine e;
        e.prepare (kRate, kBlock);
        e.setRandomSeed (kSeed);
        e.sample = stereo.get();
        Player player (e, channels);
        player.midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), 0);
        player.run (params, 20);

        if (channels == 2)
        {
            left = player.left();
            right = player.right();
        }
        else
        {
            mono = player.left();
        }
    }

    // The random pan and the two different channels make the sides unequal. The last check
    // confirms it, because with equal sides a mono output that copied just one of them would pass
    // too.
    ASSERT_EQ (mono.size(), left.size());
    auto loudest = 0.0f;

    for (size_t i = 0; i < mono.size(); ++i)
    {
        ASSERT_NEAR (mono[i], (left[i] + right[i]) * 0.5f, 1e-5f) << i;
        loudest = std::max (loudest, std::abs (left[i] - right[i]));
    }

    EXPECT_GT (loudest, 0.01f);   // the sides really differ
}

TEST_F (GranularEngineTest, GrainViewShowsTheFirst96SoundingGrains)
{
    use (makeSine (220, 4, kRate));
    Player player (engine);
    Params params;
    params.density = 400.0f;
    params.sizeMs = 2000.0f;
    params.spray = 1.0f;

    // Sixteen notes and the drone ask for about 1450 grains in these 20 blocks, and none ends,
    // since each lasts 96000 samples and only 10240 are rendered. The pool is full and the view
    // has to leave grains out.
    for (int n = 0; n < 16; ++n)
        player.midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n, (juce::uint8) 100), 0);

    player.run (params, 20);
    ASSERT_EQ (engine.activeGrains, GranularEngine::kNumGrains);

    GranularEngine::GrainView view;
    engine.publishGrainView (view);
    ASSERT_EQ (view.count, GranularEngine::kGrainViewSize);

    for (int i = 0; i < view.count; ++i)
    {
        // The hue is the fraction of the grain's index times 0.618034, so the third grain, i = 2,
        // has 0.236.
        const auto hue = i * 0.618034;
        EXPECT_NEAR (view.hue[(size_t) i], hue - std::floor (hue), 1e-6) << i;
        EXPECT_GE (view.position[(size_t) i], 0.0f);
        EXPECT_LE (view.position[(size_t) i], 1.0f);
        EXPECT_GT (view.amplitude[(size_t) i], 0.0f);
        EXPECT_LE (view.amplitude[(size_t) i], 1.0f);
    }

    // With one grain the picture shows exactly that grain, where it reads.
    engine.prepare (kRate, kBlock);
    auto steady = steadyParams();
    steady.position = 0.5f;
    player.run (steady, 1);
    engine.publishGrainView (view);
    ASSERT_EQ (view.count, 1);
    EXPECT_NEAR (view.position[0], (engine.getGrain (0).readPos) / (4 * kRate - 1), 1e-6);
    // A grain of 5760 samples centred on the middle never reads more than 2880 away from it.
    EXPECT_NEAR (view.position[0], 0.5, 2880.0 / (4 * kRate));
    EXPECT_NEAR (view.hue[0], 0.0f, 1e-6f);
}

//==============================================================================
TEST_F (GranularEngineTest, SoundingGrainsReadOnInANewSample)
{
    use (makeConstant (1.0f, 96000));
    Player player (engine);
    auto params = steadyParams();
    params.sizeMs = 200.0f;
    params.density = 4.0f;      // one grain, 9600 samples long
    player.run (params, 4);

    ASSERT_EQ (countActiveGrains(), 1);
    // A reference, so that the checks further down see the same slot as it changes from block to
    // block.
    const auto& grain = engine.getGrain (0);
    const auto before = grain.readPos;
    const auto lastBlock = [&player] { return std::vector<float> (player.left().end() - kBlock, player.left().end()); };

    // Same length, other content: the grain goes on where it was.
    use (makeConstant (-1.0f, 96000));
    // Switching off stops new grains but lets the sounding one finish, so all that is heard from
    // here on comes from that grain.
    params.enabled = false;
    player.run (params, 1);

    EXPECT_TRUE (grain.active);
    EXPECT_DOUBLE_EQ (grain.readPos, before + kBlock);
    auto block = lastBlock();
    EXPECT_TRUE (std::all_of (block.begin(), block.end(), [] (float x) { return x <= 0.0f; }));
    EXPECT_LT (*std::min_element (block.begin(), block.end()), -0.01f);

    // A sample that ends 200 samples ahead of the grain: it sounds up to the end, then is silent.
    const auto end = (int) grain.readPos + 200;
    use (makeConstant (1.0f, end + 1));
    player.run (params, 1);

    block = lastBlock();
    EXPECT_TRUE (grain.active);
    EXPECT_TRUE (std::all_of (block.begin(), block.begin() + 199, [] (float x) { return x > 0.0f; }));
    EXPECT_TRUE (isSilent (block.begin() + 201, block.end()));

    // A much shorter sample: the grain reads past its end, silent, but keeps going.
    use (makeConstant (1.0f, 4800));
    player.run (params, 1);

    EXPECT_TRUE (grain.active);
    // One block for each of the last three samples, after the first four, makes seven: the age
    // advances even while the grain reads nothing.
    EXPECT_EQ (grain.age, 7 * kBlock);
    EXPECT_TRUE (isSilent (player.left().end() - kBlock, player.left().end()));
}

TEST_F (GranularEngineTest, GrainsOfAVanishedSampleStopAtOnce)
{
    use (makeConstant (1.0f, 96000));
    Player player (engine);
    auto params = steadyParams();
    params.sizeMs = 500.0f;
    player.run (params, 8);
    ASSERT_GT (countActiveGrains(), 1);

    // Only the engine's pointer is cleared; the fixture still owns the sample. The eight blocks
    // before lasted 4096 samples and grains start at most 2304 apart, so at least two were
    // sounding.
    engine.sample = nullptr;
    player.run (params, 1);

    EXPECT_EQ (countActiveGrains(), 0);
    EXPECT_TRUE (isSilent (player.left().end() - kBlock, player.left().end()));

    player.run (params, 1);
    EXPECT_EQ (engine.activeGrains, 0);
}

TEST_F (GranularEngineTest, ResetSilencesEverythingButTheNoteCounterGoesOn)
{
    use (makeConstant (1.0f, 96000));
    Player player (engine);
    player.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    player.run (Params {}, 4);
    // The stamp is noted before the reset, which clears the cloud but does not restart the count.
    // A note played afterwards therefore still counts as newer than all earlier ones.
    const auto stamp = engine.getNoteCloud (0).stamp;

    engine.reset();
    EXPECT_EQ (countActiveGrains(), 0);
    EXPECT_EQ (engine.activeGrains, 0);
    EXPECT_FALSE (engine.getDrone().active);
    EXPECT_FALSE (engine.getNoteCloud (0).active);
    EXPECT_EQ (engine.getNoteCloud (0).note, -1);

    engine.noteOn (60, 1.0f);
    EXPECT_GT (engine.getNoteCloud (0).stamp, stamp);
}

//==============================================================================
struct PitchCase
{
    const char* name;
    int note;             // -1: the drone alone
    float pitch;
    double sampleRate;    // 0: live input
    double expectedHz;
};

/** Renders grains over a 440 Hz sine, three a second and 200 ms long so that they sound
    one at a time, and measures their frequency. */
double renderedPitch (const PitchCase& c)
{
    GranularEngine e;
    e.prepare (kRate, kBlock);
    e.setRandomSeed (kSeed);

    auto sine = makeSine (440.0, 3.0, c.sampleRate > 0 ? c.sampleRate : kRate);
    Player player (e);
    Params params;
    // Grains of 9600 samples start at least 12800 apart, so silence separates them, as the
    // measurement requires.
    params.pitch = c.pitch;
    params.density = 3.0f;
    params.sizeMs = 200.0f;

    if (c.sampleRate > 0)
    {
        e.sample = sine.get();
    }
    else
    {
        params.source = 1;
        player.liveInput = [] (juce::int64 t, int) { return (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * t / kRate); };
        // A second of input in advance gives the first grain room: note 65 reads 1.33 times as
        // fast and so travels about 12800 samples.
        player.feed (48000);
    }

    if (c.note >= 0)
    {
        // Notes alone, since a drone sounding at the same time would fill the gaps with grains of
        // another pitch.
        params.mode = 1;
        player.midi.addEvent (juce::MidiMessage::noteOn (1, c.note, (juce::uint8) 100), 0);
    }

    player.run (params, 190);
    return grainFrequency (player.left(), kRate);
}

TEST (GranularEnginePitch, GrainsPlayAtTheNoteAndTransposition)
{
    const auto semitone = [] (double st) { return 440.0 * std::pow (2.0, st / 12.0); };

    // Note 60 plays the source at its own pitch and each semitone multiplies it by the twelfth
    // root of 2, so note 48 raised by 12 is back at 440 Hz. The allowed 0.1 % is under two
    // hundredths of a semitone.
    const PitchCase cases[] {
        { "drone",                     -1, 0.0f,   48000.0, 440.0 },
        { "drone, an octave up",       -1, 12.0f,  48000.0, 880.0 },
        { "drone, a fifth down",       -1, -7.0f,  48000.0, semitone (-7) },
        { "drone, 44.1 kHz sample",    -1, 0.0f,   44100.0, 440.0 },
        { "note 60",                   60, 0.0f,   48000.0, 440.0 },
        { "note 72",                   72, 0.0f,   48000.0, 880.0 },
        { "note 48 up an octave",      48, 12.0f,  48000.0, 440.0 },
        { "note 64, 44.1 kHz sample",  64, 0.0f,   44100.0, semitone (4) },
        { "live input",                -1, 0.0f,   0.0,     440.0 },
        { "live input, note 65",       65, 0.0f,   0.0,     semitone (5) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (renderedPitch (c) / c.expectedHz, 1.0, 0.001) << c.name;
}

TEST (GranularEnginePitch, Note72PlaysAnOctaveAboveNote60)
{
    // The expected frequencies in these rows are not used here. Comparing the two measurements
    // with each other checks the octave itself.
    const auto low = renderedPitch ({ "note 60", 60, 0.0f, 48000.0, 440.0 });
    const auto high = renderedPitch ({ "note 72", 72, 0.0f, 48000.0, 880.0 });
    EXPECT_NEAR (high / low, 2.0, 0.002);
}

TEST (GranularEnginePitch, OverlappingDroneGrainsKeepTheSamplePitch)
{
    // The default cloud: 25 grains a second of 120 ms, three overlapping at random phases.
    GranularEngine e;
    e.prepare (kRate, kBlock);
    e.setRandomSeed (kSeed);
    auto sine = makeSine (440.0, 4.0, 44100.0);
    e.sample = sine.get();

    Player player (e);
    Params params;
    params.mode = 0;
    player.run (params, 300);

    // The first 4800 samples, a tenth of a second, are skipped so that the opening envelope does
    // not colour the spectrum.
    EXPECT_NEAR (peakFrequency (player.left(), 4800, player.left().size(), kRate) / 440.0, 1.0, 0.005);
}

//==============================================================================
// The random draws of each grain, measured over many grains of a seeded engine.

/** What one grain drew at its start, read back from its slot. */
struct GrainRecord
{
    juce::int64 start = 0;      // output sample at which it began
    double centre = 0.0;        // the middle of its stretch, 0..1 of the sample
    double pan = 0.0;           // -1 left .. 1 right
    double semitones = 0.0;     // its transposition
    bool reversed = false;
};

/** Plays the drone over a sample for `seconds` and records every grain once, in the
    order they start. Grains last longer than a block, so each is seen in the block
    that starts it, with its age telling where. */
std::vector<GrainRecord> recordGrains (Params params, double seconds)
{
    GranularEngine e;
    e.prepare (kRate, kBlock);
    e.setRandomSeed (kSeed);
    const auto sample = makeConstant (1.0f, 4 * (int) kRate);
    e.sample = sample.get();

    params.mode = 0;
    // Longer than a block of 512, so a grain is still active at the end of the block in which it
    // started and cannot be missed.
    params.sizeMs = 20.0f;      // 960 samples
    params.attackMs = 1.0f;

    Player player (e);
    std::vector<GrainRecord> grains;
    const auto last = (double) (sample->buffer.getNumSamples() - 1);

    for (int b = 0; b < (int) (seconds * kRate / kBlock); ++b)
    {
        player.run (params, 1);

        for (int i = 0; i < GranularEngine::kNumGrains; ++i)
        {
            const auto& g = e.getGrain (i);

            // An age above one block means that an earlier pass has recorded the grain already. An
            // age of exactly 512 belongs to a grain that started on the first sample of this block
            // and still counts.
            if (! g.active || g.age > kBlock)
                continue;

            // The draws are worked back from the slot. Gains of equal size give an angle of 45
            // degrees and so a pan of 0, an increment of 2 gives 12 semitones, and a negative one
            // shows a reversed grain. The sample runs at the engine's rate, so the increment holds
            // nothing but the transposition.
            const auto origin = g.readPos - g.age * g.increment;
            GrainRecord record;
            record.start = (juce::int64) (b + 1) * kBlock - g.age;
            record.centre = (origin + 0.5 * g.length * g.increment) / last;
            record.pan = std::atan2 ((double) g.gainR, (double) g.gainL) * 4.0 / juce::MathConstants<double>::pi - 1.0;
            record.semitones = 12.0 * std::log2 (std::abs (g.increment));
            record.reversed = g.increment < 0.0;
            grains.push_back (record);
        }
    }

    // Slots are reused in no fixed order, while the test of the intervals needs neighbours in
    // time.
    std::sort (grains.begin(), grains.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });
    return grains;
}

struct DrawCase
{
    const char* name;
    std::function<void (Params&)> set;
    std::function<double (const GrainRecord&)> measure;
    double lo, hi;      // the range the draws spread evenly over
};

// GoogleTest uses this to print a failing case by its name instead of as raw bytes.
void PrintTo (const DrawCase& c, std::ostream* os)    { *os << c.name; }

class GranularEngineDraws : public testing::TestWithParam<DrawCase> {};

TEST_P (GranularEngineDraws, SpreadEvenlyOverTheirRange)
{
    const auto& c = GetParam();
    Params params;
    params.density = 100.0f;
    params.spray = 0.0f;
    params.panSpread = 0.0f;
    params.pitchRand = 0.0f;
    params.position = 0.5f;
    // The case is applied last, so its settings replace the neutral ones above and just the draw
    // under test varies.
    c.set (params);

    const auto grains = recordGrains (params, 6.0);
    ASSERT_GT (grains.size(), 500u);

    const auto width = c.hi - c.lo;
    std::vector<double> values;

    for (const auto& g : grains)
        values.push_back (c.measure (g));

    for (const auto v : values)
    {
        // The slack is 1 % of the range plus a small fixed amount. For a setting without
        // randomness the range is zero, and only the fixed amount is left.
        ASSERT_GE (v, c.lo - 1.0e-4 - 0.01 * width);
        ASSERT_LE (v, c.hi + 1.0e-4 + 0.01 * width);
    }

    // A draw that is switched off has no spread, and the division by the width below would have no
    // meaning.
    if (width <= 0.0)
        return;

    // Uniform: centred, with the spread of an even distribution, every quarter well used.
    double sum = 0.0, squares = 0.0;
    std::array<int, 4> quarters {};

    for (const auto v : values)
    {
        sum += v;
        squares += v * v;
        // A value at the very top of the range would fall into a fifth quarter, and the slack lets
        // some lie slightly outside, so the index is limited to 0 to 3.
        ++quarters[(size_t) juce::jlimit (0, 3, (int) ((v - c.lo) / width * 4.0))];
    }

    const auto n = (double) values.size();
    const auto mean = sum / n;
    const auto deviation = std::sqrt (squares / n - mean * mean);

    EXPECT_NEAR (mean, 0.5 * (c.lo + c.hi), 0.05 * width);
    // An even distribution deviates by its width over the root of 12, about 0.087 for a range of
    // 0.3. Draws that gathered at the middle or at the ends would keep the mean and fail here.
    EXPECT_NEAR (deviation, width / std::sqrt (12.0), 0.08 * width / std::sqrt (12.0));

    // A quarter should hold 25 % of the grains. Of 600 that is 150, and the limit of 108 lies
    // about four standard deviations lower.
    for (const auto count : quarters)
        EXPECT_GT (count, 0.18 * n);
}

// Spray gives the whole width around the position, so 0.3 at 0.5 spans 0.35 to 0.65. Pan spread
// and random pitch reach their full amount to either side: 12 semitones around 5 span -7 to 17.
INSTANTIATE_TEST_SUITE_P (Settings, GranularEngineDraws, testing::Values (
    DrawCase { "NoSpray",          [] (Params&)   {},                    [] (const GrainRecord& g) { return g.centre; },    0.5,   0.5 },
    DrawCase { "Spray30",          [] (Params& p) { p.spray = 0.3f; },   [] (const GrainRecord& g) { return g.centre; },    0.35,  0.65 },
    DrawCase { "Spray80",          [] (Params& p) { p.spray = 0.8f; },   [] (const GrainRecord& g) { return g.centre; },    0.1,   0.9 },
    DrawCase { "SprayAround20",    [] (Params& p) { p.spray = 0.4f; p.position = 0.2f; },
                                                                         [] (const GrainRecord& g) { return g.centre; },    0.0,   0.4 },
    DrawCase { "NoPanSpread",      [] (Params& p) { p.pan = -0.3f; },    [] (const GrainRecord& g) { return g.pan; },      -0.3,  -0.3 },
    DrawCase { "PanSpread40",      [] (Params& p) { p.panSpread = 0.4f; },
                                                                         [] (const GrainRecord& g) { return g.pan; },      -0.4,   0.4 },
    DrawCase { "PanSpread100",     [] (Params& p) { p.panSpread = 1.0f; },
                                                                         [] (const GrainRecord& g) { return g.pan; },      -1.0,   1.0 },
    DrawCase { "PanSpreadAround30", [] (Params& p) { p.panSpread = 0.5f; p.pan = 0.3f; },
                                                                         [] (const GrainRecord& g) { return g.pan; },      -0.2,   0.8 },
    DrawCase { "NoPitchRandom",    [] (Params& p) { p.pitch = 2.0f; },   [] (const GrainRecord& g) { return g.semitones; }, 2.0,   2.0 },
    DrawCase { "PitchRandom3",     [] (Params& p) { p.pitchRand = 3.0f; },
                                                                         [] (const GrainRecord& g) { return g.semitones; }, -3.0,  3.0 },
    DrawCase { "PitchRandom12Around5", [] (Params& p) { p.pitchRand = 12.0f; p.pitch = 5.0f; },
                                                                         [] (const GrainRecord& g) { return g.semitones; }, -7.0, 17.0 }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (GranularEngineDraws, ReverseIsTheShareOfReversedGrains)
{
    for (const auto reverse : { 0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 1.0f })
    {
        Params params;
        params.density = 100.0f;
        params.reverse = reverse;
        const auto grains = recordGrains (params, 6.0);
        ASSERT_GT (grains.size(), 500u);

        const auto reversed = std::count_if (grains.begin(), grains.end(), [] (const GrainRecord& g) { return g.reversed; });
        // With about 600 grains the share scatters by some 0.02 around a setting of 0.5, so 0.05
        // leaves room for chance.
        EXPECT_NEAR ((double) reversed / (double) grains.size(), reverse, 0.05) << "reverse " << reverse;
    }
}

TEST (GranularEngineDraws, GrainIntervalsSpreadTwentyPercentEitherWay)
{
    for (const auto density : { 100.0f, 37.0f })
    {
        SCOPED_TRACE (density);
        Params params;
        params.density = density;
        const auto grains = recordGrains (params, 12.0);
        ASSERT_GT (grains.size(), 400u);

        // Each grain starts at the whole sample its interval reaches, so an interval
        // may be a sample shorter or longer than drawn.
        const auto interval = kRate / density;
        std::vector<double> intervals;

        // Differences between neighbours show gaps as well: a grain that was never recorded would
        // leave an interval about twice as long and break the upper limit.
        for (size_t i = 1; i < grains.size(); ++i)
            intervals.push_back ((double) (grains[i].start - grains[i - 1].start));

        const auto [shortest, longest] = std::minmax_element (intervals.begin(), intervals.end());
        EXPECT_GE (*shortest, 0.8 * interval - 1.0);
        EXPECT_LE (*longest, 1.2 * interval + 1.0);
        // The extremes also have to be nearly reached. At 100 grains a second intervals lie
        // between 384 and 576 samples, and some have to fall below 394 and above 566.
        EXPECT_LT (*shortest, 0.82 * interval);
        EXPECT_GT (*longest, 1.18 * interval);

        double sum = 0.0, squares = 0.0;

        for (const auto v : intervals)
        {
            sum += v;
            squares += v * v;
        }

        const auto n = (double) intervals.size();
        const auto mean = sum / n;
        EXPECT_NEAR (mean, interval, 0.02 * interval);
        // The intervals cover a range 0.4 times the mean wide, so their deviation is that width
        // over the root of 12, about 55 samples for a mean of 480.
        EXPECT_NEAR (std::sqrt (squares / n - mean * mean), 0.4 * interval / std::sqrt (12.0), 0.1 * 0.4 * interval / std::sqrt (12.0));
    }
}

//==============================================================================
TEST_F (GranularEngineTest, SineThroughTheDroneStaysWithinItsOverlapBound)
{
    struct Case { float density, sizeMs, gain; };

    for (const auto c : { Case { 25, 120, 0.5f }, Case { 100, 50, 1.0f }, Case { 2, 300, 0.5f }, Case { 200, 1000, 3.98f } })
    {
        SCOPED_TRACE (testing::Message() << c.density << " /s, " << c.sizeMs << " ms, gain " << c.gain);
        engine.prepare (kRate, kBlock);
        use (makeSine (330, 4, kRate));
        Player player (engine);
        Params params;
        params.mode = 0;
        params.density = c.density;
        params.sizeMs = c.sizeMs;
        params.gain = c.gain;
        player.run (params, 200);

        // Grains start at least 0.8 intervals apart (less a sample for the rounding to a
        // start sample), so at most `overlap` sound at once, each at most a * sqrt 2 per side.
        const auto length = (int) (c.sizeMs * 0.001 * kRate);
        const auto spacing = 0.8 * kRate / c.density - 1.0;
        // In the first case the spacing is 1535 samples and the length 5760, so 5759 / 1535 gives
        // 3 and at most 4 grains overlap. With a = 0.289 the bound is about 1.63.
        const auto overlap = std::floor ((length - 1) / spacing) + 1.0;
        const auto a = c.gain / std::sqrt (std::max (c.density * c.sizeMs * 0.001, 1.0));
        const auto bound = overlap * a * std::sqrt (2.0);

        auto peak = 0.0f;

        for (const auto* side : { &player.left(), &player.right() })
            for (auto x : *side)
                peak = std::max (peak, std::abs (x));

        EXPECT_LE (peak, bound);
        // The lower limit keeps a silent or far too quiet render from passing.
        EXPECT_GT (peak, 0.3 * a);
    }
}

TEST_F (GranularEngineTest, ExtremeSettingsNeverGiveNaNOrInfinity)
{
    struct Case { const char* name; std::function<void (Params&)> set; };

    const Case cases[] {
        { "disabled",              [] (Params& p) { p.enabled = false; } },
        { "drone only",            [] (Params& p) { p.mode = 0; } },
        { "notes only",            [] (Params& p) { p.mode = 1; } },
        { "size 0.1 ms",           [] (Params& p) { p.sizeMs = 0.1f; } },
        { "size 5 ms",             [] (Params& p) { p.sizeMs = 5.0f; } },
        { "size 2000 ms",          [] (Params& p) { p.sizeMs = 2000.0f; } },
        { "density 0.5",           [] (Params& p) { p.density = 0.5f; } },
        { "density 400",           [] (Params& p) { p.density = 400.0f; } },
        { "pitch -36",             [] (Params& p) { p.pitch = -36.0f; } },
        { "pitch 36",              [] (Params& p) { p.pitch = 36.0f; } },
        { "position 0",            [] (Params& p) { p.position = 0.0f; } },
        { "position 1",            [] (Params& p) { p.position = 1.0f; } },
        { "spray 0",               [] (Params& p) { p.spray = 0.0f; } },
        { "spray 1",               [] (Params& p) { p.spray = 1.0f; } },
        { "pan -1",                [] (Params& p) { p.pan = -1.0f; } },
        { "pan 1",                 [] (Params& p) { p.pan = 1.0f; } },
        { "pan spread 0",          [] (Params& p) { p.panSpread = 0.0f; } },
        { "pan spread 1",          [] (Params& p) { p.panSpread = 1.0f; } },
        { "reverse 0",             [] (Params& p) { p.reverse = 0.0f; } },
        { "reverse 1",             [] (Params& p) { p.reverse = 1.0f; } },
        { "pitch random 0",        [] (Params& p) { p.pitchRand = 0.0f; } },
        { "pitch random 12",       [] (Params& p) { p.pitchRand = 12.0f; } },
        { "attack 1 ms",           [] (Params& p) { p.attackMs = 1.0f; } },
        { "attack 5000 ms",        [] (Params& p) { p.attackMs = 5000.0f; } },
        { "release 5 ms",          [] (Params& p) { p.releaseMs = 5.0f; } },
        { "release 10000 ms",      [] (Params& p) { p.releaseMs = 10000.0f; } },
        { "gain 0",                [] (Params& p) { p.gain = 0.0f; } },
        { "gain +12 dB",           [] (Params& p) { p.gain = 3.9810717f; } },
        { "everything at its top", [] (Params& p) { p.sizeMs = 2000; p.density = 400; p.pitch = 36; p.position = 1; p.spray = 1;
                                                    p.pan = 1; p.panSpread = 1; p.reverse = 1; p.pitchRand = 12; p.gain = 3.9810717f; } },
        { "everything at its foot", [] (Params& p) { p.sizeMs = 0.1f; p.density = 0.5f; p.pitch = -36; p.position = 0; p.pan = -1;
                                                     p.attackMs = 1; p.releaseMs = 5; } },
    };

    auto stereo = makeSine (523.25, 3.0, 44100.0);

    for (const auto source : { 0, 1 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << (source == 1 ? ", live input" : ", sample"));
            engine.prepare (kRate, kBlock);
            // The sample stays owned by this test, because all cases share it and the fixture's
            // use would take it over.
            engine.sample = stereo.get();

            Player player (engine);
            player.liveInput = [] (juce::int64 t, int ch) { return (float) std::sin ((ch + 1) * 0.03 * (double) t); };
            player.feed (24000);

            Params params;
            params.source = source;
            c.set (params);

            // The notes span the whole MIDI range and start at different samples of the first
            // block. Note 127 with a pitch of 36 lies 103 semitones above note 60, so its grains
            // read more than 380 times as fast.
            for (const auto note : { 0, 21, 60, 72, 108, 127 })
                player.midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), note % kBlock);

            player.run (params, 20);
            // One note is released early in the block and the rest later in the same block, so the
            // second half of the render also covers releases.
            player.midi.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
            player.midi.addEvent (juce::MidiMessage::allNotesOff (1), 300);
            player.run (params, 20);

            for (const auto* side : { &player.left(), &player.right() })
                ASSERT_TRUE (std::all_of (side->begin(), side->end(), [] (float x) { return std::isfinite (x); }));

            GranularEngine::GrainView view;
            engine.publishGrainView (view);

            for (int i = 0; i < view.count; ++i)
            {
                // Comparisons with NaN are false, so these limits catch it along with values out
                // of range.
                ASSERT_TRUE (view.position[(size_t) i] >= 0.0f && view.position[(size_t) i] <= 1.0f);
                ASSERT_TRUE (view.amplitude[(size_t) i] >= 0.0f && view.amplitude[(size_t) i] <= 1.0f);
            }
        }
    }
}

//==============================================================================
TEST_F (GranularEngineTest, RenderingNeverAllocates)
{
    if (! vd::test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "the allocation counter is off in sanitizer builds";

    use (makeSine (440, 4, 44100.0));
    Params params;
    params.density = 400.0f;
    params.sizeMs = 200.0f;

    // All buffers and messages are made before the counter starts, so their own allocations are
    // not counted.
    juce::AudioBuffer<float> block (2, kBlock), mono (1, kBlock), input (2, kBlock);
    input.clear();
    juce::MidiBuffer midi, noMidi;

    for (int n = 0; n < 16; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + n, (juce::uint8) 100), n * 20);

    // These bytes are too many for a MidiMessage to keep inside itself, so building one from the
    // event would allocate. That makes the message a useful probe in a block of ordinary notes.
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 100);
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 400);
    GranularEngine::GrainView view;

    size_t allocations = 0;
    auto blocksWithFullPool = 0;
    {
        vd::test::AllocationCounter counter;

        for (int b = 0; b < 100; ++b)
        {
            // The source changes every 25 blocks, from sample to live input and back, while
            // sounding grains carry over. Mono blocks and blocks with MIDI recur at other
            // intervals, so the combinations mix.
            params.source = (b / 25) % 2;
            engine.writeLiveInput (input, 2, kBlock);
            engine.render (b % 7 == 3 ? mono : block, b % 20 == 0 ? midi : noMidi, params);
            engine.publishGrainView (view);
            blocksWithFullPool += engine.activeGrains == GranularEngine::kNumGrains ? 1 : 0;
        }

        // The count is read inside the counter's scope and compared outside it, so that nothing
        // the assertions allocate can be included.
        allocations = counter.allocations();
    }

    EXPECT_EQ (allocations, 0u);
    // At least one block has to end with the pool full, so that the path without a free slot is
    // covered too.
    EXPECT_GT (blocksWithFullPool, 0);
}

} // namespace
