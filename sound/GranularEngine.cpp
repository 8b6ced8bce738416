#include "sound/GranularEngine.h"

#include <algorithm>
#include <cmath>

namespace vd
{

namespace
{
    constexpr int kWindowLast = GranularEngine::kWindowSize - 1;

    // Keeps a live grain's stretch clear of the write head and of the oldest input,
    // where the ring is about to be overwritten, with room for interpolation and rounding.
    constexpr double kLiveMargin = 64.0;

    /** A ring position in [0, length); one that rounds up to the length counts as 0. */
    inline double wrapIntoRing (double position, double length) noexcept
    {
        position -= std::floor (position / length) * length;
        return position < length ? position : 0.0;
    }

    // Where one source channel pair lives and how far it reaches.
    struct Source
    {
        const float* left = nullptr;
        const float* right = nullptr;
        int length = 0;
    };

    /** How a grain reads its source over one span: well inside the source, around the
        end of the live ring, or across the ends of a sample, where reads must be checked. */
    enum class Reading { inside, aroundRing, acrossSampleEnds };

    /** Plays `n` samples of one grain into the output from `out`. The window index
        (age * 2047) / length is stepped exactly without a division per sample, and a
        live grain, whose position starts inside the ring, is kept there by a single
        step, as a grain never travels further than the ring holds. So the common
        sample costs a table read and two interpolations. */
    template <Reading reading, bool stereoOut>
    void playGrain (GranularEngine::Grain& grain, const Source& source, const float* window,
                    float* left, float* right, int out, int n) noexcept
    {
        const auto length = grain.length;
        const auto sourceLength = (double) source.length;
        const auto increment = grain.increment;
        const auto gainL = grain.gainL;
        const auto gainR = grain.gainR;
        const auto* srcL = source.left;
        const auto* srcR = source.right;

        const auto windowStep = kWindowLast / length;
        const auto windowCarry = kWindowLast % length;
        const auto scaledAge = (juce::int64) grain.age * kWindowLast;
        auto windowIndex = (int) (scaledAge / length);
        auto windowRemainder = (int) (scaledAge % length);

        auto readPos = grain.readPos;

        for (int k = 0; k < n; ++k)
        {
            // Outside the sample a grain is silent but moves on.
            if (reading != Reading::acrossSampleEnds || (readPos >= 0.0 && readPos < sourceLength - 1.0))
            {
                const auto i = (int) readPos;
                auto j = i + 1;

                if constexpr (reading == Reading::aroundRing)
                    if (j >= source.length)
                        j = 0;

                const auto f = (float) (readPos - i);
                const auto w = window[windowIndex];
                const auto l = (srcL[i] + (srcL[j] - srcL[i]) * f) * w * gainL;
                const auto r = (srcR[i] + (srcR[j] - srcR[i]) * f) * w * gainR;

                if constexpr (stereoOut)
                {
                    left[out + k] += l;
                    right[out + k] += r;
                }
                else
                {
                    left[out + k] += (l + r) * 0.5f;
                }
            }

            readPos += increment;

            if constexpr (reading == Reading::aroundRing)
            {
                if (readPos >= sourceLength)
                    readPos -= sourceLength;
                else if (readPos < 0.0)
                    readPos = wrapIntoRing (readPos, sourceLength);
            }

            windowIndex += windowStep;
            windowRemainder += windowCarry;

            if (windowRemainder >= length)
            {
                windowRemainder -= length;
                ++windowIndex;
            }
        }

        grain.readPos = readPos;
        grain.age += n;
    }

    template <bool stereoOut>
    void playGrain (Reading reading, GranularEngine::Grain& grain, const Source& source, const float* window,
                    float* left, float* right, int out, int n) noexcept
    {
        switch (reading)
        {
            case Reading::inside:           playGrain<Reading::inside, stereoOut>           (grain, source, window, left, right, out, n); break;
            case Reading::aroundRing:       playGrain<Reading::aroundRing, stereoOut>       (grain, source, window, left, right, out, n); break;
            case Reading::acrossSampleEnds: playGrain<Reading::acrossSampleEnds, stereoOut> (grain, source, window, left, right, out, n); break;
        }
    }

    /** Whether the next n reads of a grain all lie inside its source, neither wrapping
        nor leaving it. The margin of a sample on either side covers the rounding of the
        step-by-step sum. */
    bool staysInside (const GranularEngine::Grain& grain, int n, int sourceLength) noexcept
    {
        const auto first = grain.readPos;
        const auto last = grain.readPos + (n - 1) * grain.increment;
        return std::min (first, last) >= 1.0 && std::max (first, last) < sourceLength - 2.0;
    }
}

//==============================================================================
void GranularEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    liveBlockReach = std::max (1, maximumBlockSize);

    const auto ringLength = (int) (newSampleRate * kLiveSeconds) + 1;

    if (live.getNumChannels() != 2 || live.getNumSamples() != ringLength)
        live.setSize (2, ringLength);

    live.clear();

    writePos = 0;
    filled = 0;
    overviewPeak = 0.0f;
    overviewCounter = 0;
    overviewIndex.store (0);
    overviewCount.store (0);

    for (int i = 0; i < kWindowSize; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) kWindowLast);

    reset();
}

void GranularEngine::reset()
{
    grains.fill ({});
    clouds.fill ({});
    drone = {};
    activeGrains = 0;
}

//==============================================================================
void GranularEngine::writeLiveInput (const juce::AudioBuffer<float>& input, int numChannels, int numSamples)
{
    const auto ringLength = live.getNumSamples();

    if (numSamples < 1 || numChannels < 1 || ringLength == 0)
        return;

    jassert (numChannels <= input.getNumChannels() && numSamples <= input.getNumSamples());

    // A host may hand over a longer block than it announced; live grains started from
    // now on keep clear of a head that moves that far.
    liveBlockReach = std::max (liveBlockReach, numSamples);

    const auto* in0 = input.getReadPointer (0);
    const auto* in1 = input.getReadPointer (numChannels > 1 ? 1 : 0);
    auto* ring0 = live.getWritePointer (0);
    auto* ring1 = live.getWritePointer (1);

    for (int done = 0, pos = writePos; done < numSamples;)
    {
        const auto piece = std::min (numSamples - done, ringLength - pos);
        std::copy (in0 + done, in0 + done + piece, ring0 + pos);
        std::copy (in1 + done, in1 + done + piece, ring1 + pos);
        done += piece;
        pos = (pos + piece) % ringLength;
    }

    // Each overview column is the peak of an equal share of the ring.
    const auto columnWidth = std::max (ringLength / kOverviewColumns, 1);
    auto peak = overviewPeak;
    auto counter = overviewCounter;

    for (int k = 0, pos = writePos; k < numSamples; ++k)
    {
        peak = std::max (peak, std::max (std::abs (ring0[pos]), std::abs (ring1[pos])));

        if (++counter >= columnWidth)
        {
            const auto column = overviewIndex.load (std::memory_order_relaxed);
            overview[(size_t) column] = peak;
            overviewIndex.store ((column + 1) % kOverviewColumns, std::memory_order_release);
            overviewCount.store (std::min (overviewCount.load (std::memory_order_relaxed) + 1, kOverviewColumns),
                                 std::memory_order_release);
            peak = 0.0f;
            counter = 0;
        }

        if (++pos == ringLength)
            pos = 0;
    }

    overviewPeak = peak;
    overviewCounter = counter;
    writePos = (int) (((juce::int64) writePos + numSamples) % ringLength);
    filled = std::min (filled + std::min (numSamples, ringLength), ringLength);
}

bool GranularEngine::hasSource (const Params& params) const
{
    if (params.source == 1)
        return filled > (int) (0.1 * sampleRate);

    return sample != nullptr
        && sample->buffer.getNumChannels() >= 1
        && sample->buffer.getNumSamples() >= 1;
}

//==============================================================================
void GranularEngine::noteOn (int note, float velocity)
{
    for (auto& cloud : clouds)
    {
        if (cloud.active && cloud.note == note)
        {
            // A retrigger keeps the envelope and the grain timing where they are.
            cloud.releasing = false;
            cloud.velocity = velocity;
            cloud.stamp = ++noteStamp;
            return;
        }
    }

    Cloud* chosen = nullptr;

    for (auto& cloud : clouds)
    {
        if (! cloud.active)
        {
            chosen = &cloud;
            break;
        }
    }

    if (chosen == nullptr)
        for (auto& cloud : clouds)
            if (cloud.releasing && (chosen == nullptr || cloud.env < chosen->env))
                chosen = &cloud;

    if (chosen == nullptr)
    {
        chosen = &clouds.front();

        for (auto& cloud : clouds)
            if (cloud.stamp < chosen->stamp)
                chosen = &cloud;
    }

    // A stolen cloud's grains already sounding play on.
    chosen->active = true;
    chosen->releasing = false;
    chosen->note = note;
    chosen->velocity = velocity;
    chosen->env = 0.0f;
    chosen->nextGrain = 0.0;
    chosen->stamp = ++noteStamp;
}

void GranularEngine::noteOff (int note)
{
    for (auto& cloud : clouds)
        if (cloud.active && cloud.note == note)
            cloud.releasing = true;
}

void GranularEngine::releaseAllNotes()
{
    for (auto& cloud : clouds)
        if (cloud.active)
            cloud.releasing = true;
}

//==============================================================================
void GranularEngine::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const Params& params)
{
    const auto numSamples = buffer.getNumSamples();

    if (numSamples == 0 || buffer.getNumChannels() == 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() >= 2 ? buffer.getWritePointer (1) : nullptr;

    const auto notesOn = params.enabled && params.mode != 0;
    const auto droneOn = params.enabled && params.mode != 1;

    if (! notesOn)
        releaseAllNotes();

    if (droneOn && ! drone.active)
    {
        drone = {};
        drone.active = true;
    }

    // Switching the drone back on while it still releases resumes its envelope.
    drone.releasing = ! droneOn;

    // The block is rendered in spans between events, so each event is heard at its sample.
    auto cursor = 0;

    for (const auto metadata : midi)
    {
        const auto position = juce::jlimit (0, numSamples, metadata.samplePosition);

        if (position > cursor)
        {
            renderSpan (left, right, cursor, position - cursor, params);
            cursor = position;
        }

        // Only short channel messages play the engine; building a message from a long
        // system-exclusive event would allocate.
        if (metadata.numBytes > 3)
            continue;

        const auto message = metadata.getMessage();

        if (message.isNoteOn())
        {
            if (notesOn)
                noteOn (message.getNoteNumber(), message.getFloatVelocity());
        }
        else if (message.isNoteOff())
        {
            noteOff (message.getNoteNumber());
        }
        else if (message.isAllNotesOff() || message.isAllSoundOff())
        {
            releaseAllNotes();
        }
    }

    if (cursor < numSamples)
        renderSpan (left, right, cursor, numSamples - cursor, params);
}

void GranularEngine::renderSpan (float* left, float* right, int start, int count, const Params& params)
{
    const auto ready = params.enabled && hasSource (params);

    // Envelopes move once per span by the span's share of the attack or release.
    auto attackSamples = (float) (sampleRate * (params.attackMs * 0.001));
    auto releaseSamples = (float) (sampleRate * (params.releaseMs * 0.001));

    if (! (attackSamples > 1.0f))
        attackSamples = 1.0f;

    if (! (releaseSamples > 1.0f))
        releaseSamples = 1.0f;

    const auto attackStep = (float) count / attackSamples;
    const auto releaseStep = (float) count / releaseSamples;
    const auto interval = sampleRate / std::max ((double) params.density, 0.1);

    for (int c = 0; c <= kNumNoteClouds; ++c)
    {
        auto& cloud = c < kNumNoteClouds ? clouds[(size_t) c] : drone;

        if (! cloud.active)
            continue;

        if (cloud.releasing)
        {
            cloud.env -= releaseStep;

            if (cloud.env <= 0.0f)
            {
                cloud.active = false;
                continue;
            }
        }
        else
        {
            cloud.env = std::min (cloud.env + attackStep, 1.0f);
        }

        if (ready)
        {
            // Grains of one cloud are spaced by the interval +/- 20 %, each starting at its exact sample.
            while (cloud.nextGrain < count)
            {
                spawnGrain (cloud, (int) cloud.nextGrain, params);
                const auto r = random.nextDouble();
                cloud.nextGrain += ((2.0 * r - 1.0) * 0.2 + 1.0) * interval;
            }
        }

        cloud.nextGrain = std::max (cloud.nextGrain - count, 0.0);
    }

    mixGrains (left, right, start, count);
}

void GranularEngine::mixGrains (float* left, float* right, int start, int count)
{
    activeGrains = 0;

    const Source liveSource { live.getReadPointer (0), live.getReadPointer (1), live.getNumSamples() };
    Source sampleSource;

    if (sample != nullptr && sample->buffer.getNumChannels() > 0)
    {
        const auto& buffer = sample->buffer;
        sampleSource.left = buffer.getReadPointer (0);
        sampleSource.right = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);
        sampleSource.length = buffer.getNumSamples();
    }

    for (auto& grain : grains)
    {
        if (! grain.active)
            continue;

        ++activeGrains;

        const auto& source = grain.fromLive ? liveSource : sampleSource;

        // A grain whose source has gone (or never held two samples) stops at once.
        if (source.length < 2)
        {
            grain.active = false;
            continue;
        }

        const auto offset = grain.startOffset;
        grain.startOffset = 0;
        const auto n = std::min (count - offset, grain.length - grain.age);

        if (n > 0)
        {
            if (grain.fromLive)
                grain.readPos = wrapIntoRing (grain.readPos, source.length);

            const auto reading = staysInside (grain, n, source.length) ? Reading::inside
                               : grain.fromLive ? Reading::aroundRing
                                                : Reading::acrossSampleEnds;

            if (right != nullptr)
                playGrain<true> (reading, grain, source, window.data(), left, right, start + offset, n);
            else
                playGrain<false> (reading, grain, source, window.data(), left, right, start + offset, n);
        }

        if (grain.age >= grain.length)
            grain.active = false;
    }
}

void GranularEngine::spawnGrain (const Cloud& cloud, int offset, const Params& params)
{
    auto* slot = std::find_if (grains.begin(), grains.end(), [] (const Grain& g) { return ! g.active; });

    // A full pool skips the grain without drawing; the cloud's timing goes on regardless.
    if (slot == grains.end())
        return;

    const auto fromLive = params.source == 1;
    jassert (fromLive || sample != nullptr);

    const auto sourceRate = fromLive ? sampleRate : sample->sampleRate;
    const auto noteShift = cloud.note >= 0 ? cloud.note - 60 : 0;

    // The draws always come in this order, so one seed replays one sequence of grains.
    const auto r1 = random.nextFloat();
    const auto semitones = (2.0f * r1 - 1.0f) * params.pitchRand + ((float) noteShift + params.pitch);
    const auto ratio = std::pow (2.0, (double) semitones / 12.0);
    const auto length = std::max (16, (int) (params.sizeMs * 0.001 * sampleRate));

    const auto r2 = random.nextFloat();
    const auto r3 = random.nextFloat();

    auto increment = sourceRate * ratio / sampleRate;
    const auto travel = length * increment;
    const auto u = juce::jlimit (0.0f, 1.0f, params.position + (2.0f * r3 - 1.0f) * params.spray * 0.5f);

    double start = 0.0;

    if (fromLive)
    {
        // The stretch read, [start, start + travel], must hold recorded input for the
        // grain's whole life. Its newest end stays behind the head as it was at the
        // start, since the head only moves away from it. Its oldest end must stay ahead
        // of the head coming round the ring: over the grain's length in output samples
        // the head moves as far, plus up to a block that it writes ahead of the output.
        const auto headTravel = (double) length + liveBlockReach;
        const auto lo = travel + kLiveMargin;
        const auto hi = std::min ((double) filled, live.getNumSamples() - headTravel) - kLiveMargin;

        if (hi <= lo)
            return;

        const auto behind = juce::jlimit (lo, hi, (1.0 - u) * filled + 0.5 * travel);
        start = writePos - behind;
    }
    else
    {
        // Centred on u where the sample allows.
        const auto last = (double) (sample->buffer.getNumSamples() - 1);
        const auto centred = u * last - 0.5 * travel;
        start = centred < 0.0 ? 0.0 : std::min (centred, std::max (last - travel, 0.0));
    }

    // k is the average number of overlapping grains of one cloud.
    const auto overlap = std::max (params.density * params.sizeMs * 0.001f, 1.0f);
    const auto velocity = cloud.note >= 0 ? cloud.velocity : 1.0f;
    const auto amplitude = params.gain * cloud.env * velocity / std::sqrt (overlap);

    if (amplitude < 0.00001f)
        return;

    const auto r4 = random.nextFloat();

    if (r2 < params.reverse)
    {
        start += travel;
        increment = -increment;
    }

    const auto pan = (2.0f * r4 - 1.0f) * params.panSpread + params.pan;
    const auto angle = pan < -1.0f ? 0.0f : (std::min (pan, 1.0f) + 1.0f) * juce::MathConstants<float>::pi / 4.0f;

    auto& grain = *slot;
    grain.active = true;
    grain.startOffset = offset;
    grain.length = length;
    grain.age = 0;
    grain.readPos = start;
    grain.increment = increment;
    grain.gainL = std::cos (angle) * amplitude * juce::MathConstants<float>::sqrt2;
    grain.gainR = std::sin (angle) * amplitude * juce::MathConstants<float>::sqrt2;
    grain.fromLive = fromLive;
}

//==============================================================================
void GranularEngine::publishGrainView (GrainView& view) const
{
    const auto ringLength = live.getNumSamples();
    const auto sampleLength = sample != nullptr ? sample->buffer.getNumSamples() : 0;
    auto count = 0;

    for (int i = 0; i < kNumGrains && count < kGrainViewSize; ++i)
    {
        const auto& grain = grains[(size_t) i];

        if (! grain.active || grain.length <= 0)
            continue;

        auto position = 0.0f;

        if (grain.fromLive)
        {
            if (filled <= 0)
                continue;

            const auto behind = wrapIntoRing (writePos - grain.readPos, ringLength);
            position = 1.0f - juce::jlimit (0.0f, 1.0f, (float) (behind / filled));
        }
        else
        {
            if (sampleLength <= 1)
                continue;

            position = juce::jlimit (0.0f, 1.0f, (float) (grain.readPos / (sampleLength - 1)));
        }

        const auto age = std::min (grain.age, grain.length - 1);
        const auto w = window[(size_t) (((juce::int64) age * kWindowLast) / grain.length)];
        const auto hue = (double) i * 0.618034;

        view.position[(size_t) count] = position;
        view.amplitude[(size_t) count] = std::min (std::max (grain.gainL, grain.gainR) * w * 4.0f, 1.0f);
        view.hue[(size_t) count] = (float) (hue - std::floor (hue));
        ++count;
    }

    view.count = count;
}

} // namespace vd
