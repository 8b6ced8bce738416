#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>

namespace vd
{

/** Builds the ids of the per-bar and per-slot parameter families; bar and slot count from 0. */
namespace pid
{
    juce::String barId (int bar, const char* suffix);
    juce::String ccId (int slot, const char* suffix);
}

/** Choice lists shared by the layout, the controller map and the displays. */
namespace choices
{
    const juce::StringArray& featureNames();
    const juce::StringArray& barTargets();
}

constexpr int kNumParameters = 142;
constexpr int kNumBars = 4;
constexpr int kNumCcSlots = 8;
constexpr int kNumFeatures = 11;

struct BarDefaults
{
    bool on;
    int mode;
    float x, y, angle, length;
    int segments;
    float threshold;
    int sweep;
    float rate;
    int octave;
};

struct CcDefaults
{
    bool on;
    int bar, src, num;
};

extern const std::array<BarDefaults, kNumBars> kBarDefaults;
extern const std::array<CcDefaults, kNumCcSlots> kCcDefaults;

/** All 142 parameters in host order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

//==============================================================================
/** Reading rule for raw parameter values: switches are on from 0.5, whole numbers
    round halves away from zero. Callers clamp indices and counts where they use them. */
inline bool readSwitch (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed) >= 0.5f;
}

inline int readInt (const std::atomic<float>* value) noexcept
{
    return (int) std::round (value->load (std::memory_order_relaxed));
}

inline float readFloat (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}

//==============================================================================
/** Raw value handles into the parameter tree, in parameter order. The audio and
    analysis threads read parameters only through these. */
struct ParamRefs
{
    using Handle = std::atomic<float>*;

    struct Bar
    {
        Handle on, mode, x, y, angle, length, segments, threshold, sweep, rate, channel, octave;
    };

    struct Cc
    {
        Handle on, bar, src, num;
    };

    explicit ParamRefs (juce::AudioProcessorValueTreeState& state);

    Handle video_sync, video_speed, video_offset, video_loop, video_play,
           scan_width, scan_smooth, scan_hysteresis;

    std::array<Bar, kNumBars> bars;

    Handle midi_on, midi_root, midi_scale, midi_low, midi_high, midi_pitch_src, midi_vel_src,
           midi_vel_min, midi_vel_max, midi_trigger, midi_grid, midi_gate, midi_maxpoly, midi_thru;

    std::array<Cc, kNumCcSlots> ccs;

    Handle gr_on, gr_source, gr_mode, gr_follow, gr_size, gr_density, gr_pitch, gr_position,
           gr_spray, gr_pan_spread, gr_reverse, gr_pitch_rand, gr_attack, gr_release, gr_gain;

    Handle mod_bar, mod_density, mod_size, mod_position, mod_pan, mod_cutoff, mod_reso,
           mod_delay, mod_reverb, mod_pitch;

    Handle flt_on, flt_type, flt_cutoff, flt_reso;
    Handle dly_on, dly_div, dly_feedback, dly_mix, dly_pingpong;
    Handle rev_on, rev_size, rev_damp, rev_mix, rev_shimmer;
    Handle out_gain;
};

} // namespace vd
