// The instrument's sound path: feature modulation and the per-block settings of the
// granular engine and the effects chain.

#include "core/PluginProcessor.h"

#include <cmath>

namespace
{
    /** Time constant of the one-pole smoothing of the modulating features. */
    constexpr double kModulationSeconds = 0.06;

    /** Delay lengths in beats, by the choice of "Delay Time". */
    constexpr std::array<double, 9> kDelayBeats { 2.0, 1.0, 1.5, 0.5, 0.75, 1.0 / 3.0, 0.25, 0.375, 1.0 / 6.0 };

    bool isFinite (const juce::AudioBuffer<float>& buffer) noexcept
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const auto* samples = buffer.getReadPointer (c);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (samples[i]))
                    return false;
        }

        return true;
    }
}

void VandrelProcessor::updateModulation (const vd::ScanSnapshot& snapshot, int numSamples)
{
    const auto source = vd::modulationSource (snapshot, vd::readInt (refs.mod_bar));

    if (! modPrimed)
    {
        modFeatures = source;
        modPrimed = true;
        return;
    }

    const auto a = (float) (1.0 - std::exp (-numSamples / (kModulationSeconds * getSampleRate())));

    for (size_t i = 0; i < modFeatures.size(); ++i)
    {
        auto& m = modFeatures[i];

        if (i != vd::kHue)
        {
            m += (source[i] - m) * a;
            continue;
        }

        // Hue lives on a circle: move the shorter way round and stay in [0, 1).
        auto d = source[i] - m;

        if (d > 0.5f)
            d -= 1.0f;

        if (d < -0.5f)
            d += 1.0f;

        m += d * a;
        m -= std::floor (m);
    }
}

vd::GranularEngine::Params VandrelProcessor::makeGrainParams() const
{
    using vd::readFloat;
    const auto activity = modFeatures[vd::kActivity];
    const auto brightness = modFeatures[vd::kBrightness];
    const auto centroid = modFeatures[vd::kCentroid];

    vd::GranularEngine::Params p;
    p.enabled = vd::readSwitch (refs.gr_on);
    p.source = vd::readInt (refs.gr_source);
    p.mode = vd::readInt (refs.gr_mode);
    p.sizeMs = juce::jlimit (5.0f, 2000.0f, readFloat (refs.gr_size) * std::exp2 (3.0f * activity * readFloat (refs.mod_size)));
    p.density = juce::jlimit (0.5f, 400.0f, readFloat (refs.gr_density) * std::exp2 (4.0f * activity * readFloat (refs.mod_density)));
    p.pitch = readFloat (refs.gr_pitch) + (2.0f * brightness - 1.0f) * readFloat (refs.mod_pitch) * 12.0f;
    p.position = juce::jlimit (0.0f, 1.0f, readFloat (refs.gr_position) + (centroid - 0.5f) * readFloat (refs.mod_position) * 2.0f);
    p.spray = readFloat (refs.gr_spray);
    p.pan = juce::jlimit (-1.0f, 1.0f, (2.0f * centroid - 1.0f) * readFloat (refs.mod_pan));
    p.panSpread = readFloat (refs.gr_pan_spread);
    p.reverse = readFloat (refs.gr_reverse);
    p.pitchRand = readFloat (refs.gr_pitch_rand);
    p.attackMs = readFloat (refs.gr_attack);
    p.releaseMs = readFloat (refs.gr_release);
    p.gain = juce::Decibels::decibelsToGain (readFloat (refs.gr_gain), -100.0f);
    return p;
}

vd::EffectsChain::Params VandrelProcessor::makeFxParams() const
{
    using vd::readFloat;
    const auto hue = modFeatures[vd::kHue];
    const auto saturation = modFeatures[vd::kSaturation];
    const auto red = modFeatures[vd::kRed];
    const auto green = modFeatures[vd::kGreen];
    const auto blue = modFeatures[vd::kBlue];
    const auto redDominance = juce::jlimit (0.0f, 1.0f, 2.0f * red - green - blue);
    const auto blueDominance = juce::jlimit (0.0f, 1.0f, 2.0f * blue - red - green);

    vd::EffectsChain::Params p;
    p.filterOn = vd::readSwitch (refs.flt_on);
    p.filterType = vd::readInt (refs.flt_type);
    p.cutoffHz = readFloat (refs.flt_cutoff)
               * std::exp2 (4.0f * (2.0f * hue - 1.0f) * readFloat (refs.mod_cutoff) * std::min (2.0f * saturation, 1.0f));
    p.reso = juce::jlimit (0.0f, 1.0f, readFloat (refs.flt_reso) + saturation * readFloat (refs.mod_reso));
    p.delayOn = vd::readSwitch (refs.dly_on);
    const auto beats = kDelayBeats[(size_t) juce::jlimit (0, (int) kDelayBeats.size() - 1, vd::readInt (refs.dly_div))];
    p.delaySeconds = std::min (beats * 60.0 / std::max (bpm, 20.0), 3.99);
    p.feedback = readFloat (refs.dly_feedback);
    p.delayMix = juce::jlimit (0.0f, 1.0f, readFloat (refs.dly_mix) + redDominance * readFloat (refs.mod_delay));
    p.pingPong = vd::readSwitch (refs.dly_pingpong);
    p.reverbOn = vd::readSwitch (refs.rev_on);
    p.roomSize = readFloat (refs.rev_size);
    p.damping = readFloat (refs.rev_damp);
    p.reverbMix = juce::jlimit (0.0f, 1.0f, readFloat (refs.rev_mix) + blueDominance * readFloat (refs.mod_reverb));
    p.shimmer = readFloat (refs.rev_shimmer);
    return p;
}

float VandrelProcessor::outputGain() const
{
    return juce::Decibels::decibelsToGain (vd::readFloat (refs.out_gain), -100.0f);
}

void VandrelProcessor::renderSound (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& hostMidi,
                                    const juce::MidiBuffer& videoMidi, const vd::ScanSnapshot& snapshot)
{
    const auto numSamples = buffer.getNumSamples();

    // The side-chain input is recorded whatever the grain source, so that switching
    // to live input finds the last eight seconds already there.
    if (const auto inputs = std::min (getTotalNumInputChannels(), buffer.getNumChannels()); inputs > 0)
        granular.writeLiveInput (buffer, inputs, numSamples);

    buffer.clear();

    grainMidi.clear();

    // Without "Play Video Notes" the video's note-offs no longer reach the grains: the
    // notes it started are let go of at once, before the host's events, so that a host
    // note of the same number played now starts afresh.
    const auto followVideo = vd::readSwitch (refs.gr_follow);

    if (! followVideo)
        videoNotesInGrains.releaseInto (grainMidi, kGrainMidiBytes, 0);

    // Host notes first, so that at equal positions they come before the video's.
    vd::addEventsWithin (grainMidi, kGrainMidiBytes, hostMidi, numSamples);

    if (followVideo)
        videoNotesInGrains.addAndFollow (grainMidi, kGrainMidiBytes, videoMidi, numSamples);

    updateModulation (snapshot, numSamples);
    const auto grainParams = makeGrainParams();
    displayPosition.store (grainParams.position, std::memory_order_relaxed);
    displaySpray.store (grainParams.spray, std::memory_order_relaxed);
    displaySizeMs.store (grainParams.sizeMs, std::memory_order_relaxed);

    granular.render (buffer, grainMidi, grainParams);
    activeGrainCount.store (granular.activeGrains, std::memory_order_relaxed);
    granular.publishGrainView (grainView.back());
    grainView.publish();
    displayStampMs.store (juce::Time::getMillisecondCounterHiRes(), std::memory_order_relaxed);

    // Effects before the output gain, so the gain also scales the delay and reverb tails
    // the chain adds, and the filter's resonance sees the grains at their own level.
    fx.process (buffer, makeFxParams());
    buffer.applyGain (outputGain());

    // A NaN or an infinity (from a host's automation, say) would stay in the grains' and
    // the effects' state and poison every later block: this block goes silent instead,
    // and both start afresh.
    if (! isFinite (buffer))
    {
        buffer.clear();
        granular.reset();
        fx.reset();
        videoNotesInGrains.clear();
    }
}
