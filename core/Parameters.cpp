/*
 * Defines the plug-in's host parameters and binds fast read handles to them.
 * createParameterLayout() fills a layout through small typed helpers, taking per-bar and per-slot
 * defaults from two tables; VandrelProcessor passes that layout to its parameter tree. ParamRefs
 * then looks up the same string ids once and keeps a pointer to each raw value, so later reads
 * need no string search. The ids are the only link between the two halves: an id added, removed or
 * respelled in one has to change in the other. The tree must exist before ParamRefs is built,
 * which the processor ensures by declaring apvts ahead of refs.
 */
#include "core/Parameters.h"
#include "core/ParameterFormat.h"

namespace vd
{

// Callers count bars from 0 but the id counts from 1, so barId (0, "on") gives "bar1_on". Layout
// and ParamRefs both build their ids here, which keeps the two spellings equal. The tree stores
// values under these ids, so a changed format would no longer match state saved earlier.
juce::String pid::barId (int bar, const char* suffix)
{
    return "bar" + juce::String (bar + 1) + "_" + suffix;
}

// Shifts the slot to count from 1 as barId does: ccId (7, "num") gives "cc8_num".
juce::String pid::ccId (int slot, const char* suffix)
{
    return "cc" + juce::String (slot + 1) + "_" + suffix;
}

// The position in the list is the parameter's value, so the src column of kCcDefaults depends on
// this order: 4 means Hue and 10 means Activity. The eleven entries match kNumFeatures. The list
// is built on the first call and the same object is returned by reference afterwards.
const juce::StringArray& choices::featureNames()
{
    static const juce::StringArray names { "Brightness", "Red", "Green", "Blue", "Hue", "Saturation",
                                           "Contrast", "Motion", "Edges", "Centroid", "Activity" };
    return names;
}

// Indices 0 to 3 name single bars and index 4, equal to kNumBars, means all of them. A different
// bar count needs this list changed too, along with the defaults that use 4.
const juce::StringArray& choices::barTargets()
{
    static const juce::StringArray targets { "Bar 1", "Bar 2", "Bar 3", "Bar 4", "All Bars" };
    return targets;
}

// One row per bar, in the field order of BarDefaults. Mode and sweep are indices into the lists in
// createParameterLayout(): the first row is mode 0, Brightness, with sweep 1, Sweep H, and the
// last is mode 4, Color, with sweep 5, Rotate. Only the first bar starts switched on. The MIDI
// channel has no column because it is derived from the bar's index.
const std::array<BarDefaults, kNumBars> kBarDefaults { {
    //  on     mode  x      y     angle   length segs thresh sweep rate    octave
    { true,  0,    0.5f,  0.5f, -90.0f, 0.9f,  16,  0.55f, 1,    0.125f,  0 },
    { false, 2,    0.5f,  0.5f,   0.0f, 0.9f,  12,  0.3f,  0,    0.1f,   -1 },
    { false, 3,    0.25f, 0.5f, -90.0f, 0.8f,   8,  0.4f,  0,    0.1f,    0 },
    { false, 4,    0.75f, 0.5f, -45.0f, 0.8f,   8,  0.5f,  5,    0.05f,   1 },
} };

// Columns are on, bar, src and num; bar indexes barTargets() and src indexes featureNames(). The
// first row therefore sends Hue of All Bars to controller 74, and the second sends Brightness of
// All Bars to controller 11. The slots that start off have distinct controller numbers, so
// switching one on does not collide with another default.
const std::array<CcDefaults, kNumCcSlots> kCcDefaults { {
    { true,  4, 4,  74 },
    { true,  4, 0,  11 },
    { false, 0, 5,  71 },
    { false, 0, 7,   1 },
    { false, 0, 1,  20 },
    { false, 0, 2,  21 },
    { false, 0, 3,  22 },
    { false, 0, 10, 23 },
} };

namespace
{
    using FloatText = format::FloatText;
    using IntText = format::IntText;
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
    using Range = juce::NormalisableRange<float>;
    using namespace format;

    //==========================================================================
    Range linear (float start, float end, float step = 0.0f)
    {
        // A step of 0 leaves the range continuous; any other step makes values snap to its
        // multiples counted from the start.
        return { start, end, step };
    }

    /** A range whose normalised middle lands on `centre`. */
    Range skewed (float start, float end, float centre)
    {
        Range range { start, end };
        // The centre must lie strictly between start and end, as the skew comes from the logarithm
        // of its relative position. For 0.25 to 4 with centre 1 that position is 0.75 / 3.75 =
        // 0.2, giving a skew of about 0.43, and 0.2 to the power 0.43 is 0.5.
        range.setSkewForCentre (centre);
        return range;
    }

    // The default is given in the parameter's own units, not as a normalised 0 to 1 value. The
    // formatter only affects the text shown, never the stored number.
    void addFloat (Layout& layout, const juce::String& id, const juce::String& name,
                   Range range, float defaultValue, FloatText text)
    {
        // The layout takes ownership of the parameter. The 1 beside the id is JUCE's version hint,
        // shared by all parameters here; Audio Unit hosts use it to keep parameter order stable
        // when later releases add some.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name, range, defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (text))));
    }

    void addInt (Layout& layout, const juce::String& id, const juce::String& name,
                 int min, int max, int defaultValue, IntText text = {})
    {
        auto attributes = juce::AudioParameterIntAttributes();

        // The formatter is optional: when the caller gives none, as for the segment count, the
        // attributes stay as they are and JUCE prints the plain integer.
        if (text != nullptr)
            attributes = attributes.withStringFromValueFunction (std::move (text));

        layout.add (std::make_unique<juce::AudioParameterInt> (
            juce::ParameterID { id, 1 }, name, min, max, defaultValue, attributes));
    }

    void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
    }

    // The parameter's value is an index from 0 into the list. Inserting or reordering entries
    // therefore changes what defaults and saved values mean; appending at the end leaves existing
    // indices alone.
    void addChoice (Layout& layout, const juce::String& id, const juce::String& name,
                    const juce::StringArray& choiceList, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { id, 1 }, name, choiceList, defaultIndex));
    }
}

// The order of the add calls is the order the host sees. The groups add up to kNumParameters: 8
// video and scan, 4 x 12 bar, 14 MIDI, 8 x 4 controller, 15 grain, 10 modulation, 4 filter, 5
// delay, 5 reverb and 1 output make 142. A new parameter also needs that constant, a handle in
// ParamRefs and a lookup in its constructor.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;

    addChoice (layout, "video_sync", "Video Sync", { "Host Timeline", "Free Run" }, 0);
    // Skewed so that normal speed, 1x, sits at the middle of the control, with 0.25x and 4x at its
    // ends.
    addFloat (layout, "video_speed", "Video Speed", skewed (0.25f, 4.0f, 1.0f), 1.0f, decimals (2, "x"));
    addFloat (layout, "video_offset", "Video Offset", linear (-120.0f, 120.0f, 0.01f), 0.0f, decimals (2, " s"));
    addBool (layout, "video_loop", "Video Loop", true);
    addBool (layout, "video_play", "Video Play", true);
    addInt (layout, "scan_width", "Scan Width", 1, 15, 3, pixels);
    addFloat (layout, "scan_smooth", "Smoothing", linear (0.0f, 0.98f), 0.35f, percent());
    addFloat (layout, "scan_hysteresis", "Hysteresis", linear (0.0f, 0.3f), 0.06f, percent());

    // Built once outside the loop and shared by the bars. The mode and sweep columns of
    // kBarDefaults index these lists, so their order is tied to that table.
    const juce::StringArray modes { "Brightness", "Darkness", "Motion", "Edges", "Color" };
    const juce::StringArray sweeps { "Static", "Sweep H", "Sweep V", "Ping-Pong H", "Ping-Pong V", "Rotate" };

    for (int b = 0; b < kNumBars; ++b)
    {
        const auto& d = kBarDefaults[(size_t) b];
        const auto prefix = "Bar " + juce::String (b + 1) + " ";

        addBool (layout, pid::barId (b, "on"), prefix + "On", d.on);
        addChoice (layout, pid::barId (b, "mode"), prefix + "Mode", modes, d.mode);
        addFloat (layout, pid::barId (b, "x"), prefix + "X", linear (0.0f, 1.0f), d.x, percent());
        addFloat (layout, pid::barId (b, "y"), prefix + "Y", linear (0.0f, 1.0f), d.y, percent());
        addFloat (layout, pid::barId (b, "angle"), prefix + "Angle", linear (-180.0f, 180.0f), d.angle, decimals (0, degreeSign()));
        addFloat (layout, pid::barId (b, "length"), prefix + "Length", linear (0.05f, 1.5f), d.length, percent());
        addInt (layout, pid::barId (b, "segments"), prefix + "Segments", 4, 64, d.segments);
        addFloat (layout, pid::barId (b, "threshold"), prefix + "Threshold", linear (0.0f, 1.0f), d.threshold, percent());
        addChoice (layout, pid::barId (b, "sweep"), prefix + "Sweep", sweeps, d.sweep);
        // With the skew, half the control's travel covers 0.01 to 0.25 Hz; a linear range would
        // have its middle near 2 Hz and squeeze the slow rates into a sliver.
        addFloat (layout, pid::barId (b, "rate"), prefix + "Rate", skewed (0.01f, 4.0f, 0.25f), d.rate, hertz());
        // Each bar starts on its own channel, bar 1 on channel 1 up to bar 4 on channel 4. The
        // value counts from 1, as MIDI channels are shown to users.
        addInt (layout, pid::barId (b, "channel"), prefix + "Channel", 1, 16, b + 1);
        addInt (layout, pid::barId (b, "octave"), prefix + "Octave", -4, 4, d.octave, signedInt);
    }

    const juce::StringArray scales { "Chromatic", "Major", "Natural Minor", "Harmonic Minor", "Melodic Minor",
                                     "Dorian", "Phrygian", "Lydian", "Mixolydian", "Locrian",
                                     "Major Pentatonic", "Minor Pentatonic", "Blues", "Whole Tone", "Diminished",
                                     "Phrygian Dominant", "Hungarian Minor", "Hirajoshi", "In-Sen" };

    addBool (layout, "midi_on", "MIDI Out", true);
    addChoice (layout, "midi_root", "Key", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 0);
    // Default 11 is Minor Pentatonic, counting from Chromatic at 0.
    addChoice (layout, "midi_scale", "Scale", scales, 11);
    // The two note limits are separate parameters with the same 0 to 127 range, so nothing in the
    // layout orders them; code that reads the pair has to expect the lowest above the highest. The
    // velocity limits below behave the same way.
    addInt (layout, "midi_low", "Lowest Note", 0, 127, 48, noteName);
    addInt (layout, "midi_high", "Highest Note", 0, 127, 84, noteName);
    addChoice (layout, "midi_pitch_src", "Pitch From", { "Position", "Hue", "Brightness" }, 0);
    addChoice (layout, "midi_vel_src", "Velocity From", { "Brightness", "Contrast", "Motion", "Saturation", "Fixed" }, 0);
    // Velocities start at 1 because a MIDI note-on with velocity 0 counts as a note-off.
    addInt (layout, "midi_vel_min", "Velocity Min", 1, 127, 40);
    addInt (layout, "midi_vel_max", "Velocity Max", 1, 127, 120);
    addChoice (layout, "midi_trigger", "Trigger", { "Threshold", "Grid Sync" }, 0);
    // Default 3 selects "1/16".
    addChoice (layout, "midi_grid", "Grid", { "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32" }, 3);
    addFloat (layout, "midi_gate", "Gate", linear (0.05f, 1.0f), 0.5f, percent());
    addInt (layout, "midi_maxpoly", "Max Voices", 1, 32, 8);
    addBool (layout, "midi_thru", "MIDI Thru", true);

    for (int m = 0; m < kNumCcSlots; ++m)
    {
        const auto& d = kCcDefaults[(size_t) m];
        const auto prefix = "CC " + juce::String (m + 1) + " ";

        addBool (layout, pid::ccId (m, "on"), prefix + "On", d.on);
        // Uses the same shared list as "mod_bar" below, so index 4 means All Bars in both.
        addChoice (layout, pid::ccId (m, "bar"), prefix + "Bar", choices::barTargets(), d.bar);
        addChoice (layout, pid::ccId (m, "src"), prefix + "Source", choices::featureNames(), d.src);
        addInt (layout, pid::ccId (m, "num"), prefix + "Number", 0, 127, d.num);
    }

    addBool (layout, "gr_on", "Granular On", true);
    addChoice (layout, "gr_source", "Grain Source", { "Sample", "Live Input" }, 0);
    addChoice (layout, "gr_mode", "Grain Mode", { "Drone", "MIDI Notes", "Drone + Notes" }, 2);
    addBool (layout, "gr_follow", "Play Video Notes", true);
    // Centre and default are both 120 ms, so the control starts exactly at its middle; density
    // does the same at 25.
    addFloat (layout, "gr_size", "Grain Size", skewed (5.0f, 1000.0f, 120.0f), 120.0f, milliseconds());
    addFloat (layout, "gr_density", "Density", skewed (1.0f, 200.0f, 25.0f), 25.0f, decimals (1, " /s"));
    addFloat (layout, "gr_pitch", "Grain Pitch", linear (-24.0f, 24.0f, 0.01f), 0.0f, decimals (2, " st"));
    addFloat (layout, "gr_position", "Position", linear (0.0f, 1.0f), 0.3f, percent());
    addFloat (layout, "gr_spray", "Spray", linear (0.0f, 1.0f), 0.1f, percent());
    addFloat (layout, "gr_pan_spread", "Pan Spread", linear (0.0f, 1.0f), 0.3f, percent());
    addFloat (layout, "gr_reverse", "Reverse", linear (0.0f, 1.0f), 0.0f, percent());
    addFloat (layout, "gr_pitch_rand", "Pitch Random", linear (0.0f, 12.0f), 0.0f, decimals (2, " st"));
    addFloat (layout, "gr_attack", "Attack", skewed (1.0f, 5000.0f, 200.0f), 30.0f, milliseconds());
    addFloat (layout, "gr_release", "Release", skewed (5.0f, 10000.0f, 500.0f), 600.0f, milliseconds());
    addFloat (layout, "gr_gain", "Grain Gain", linear (-48.0f, 12.0f, 0.1f), -6.0f, decimals (1, " dB"));

    addChoice (layout, "mod_bar", "Mod Source Bar", choices::barTargets(), 4);
    // The nine modulation amounts share a signed linear range, which puts 0 at the middle of the
    // control. Only the size amount starts negative.
    addFloat (layout, "mod_density", "Activity > Density", linear (-1.0f, 1.0f), 0.5f, bipolarPercent());
    addFloat (layout, "mod_size", "Activity > Size", linear (-1.0f, 1.0f), -0.3f, bipolarPercent());
    addFloat (layout, "mod_position", "Centroid > Position", linear (-1.0f, 1.0f), 0.3f, bipolarPercent());
    addFloat (layout, "mod_pan", "Centroid > Pan", linear (-1.0f, 1.0f), 0.5f, bipolarPercent());
    addFloat (layout, "mod_cutoff", "Hue > Cutoff", linear (-1.0f, 1.0f), 0.4f, bipolarPercent());
    addFloat (layout, "mod_reso", "Saturation > Reso", linear (-1.0f, 1.0f), 0.2f, bipolarPercent());
    addFloat (layout, "mod_delay", "Red > Delay Send", linear (-1.0f, 1.0f), 0.3f, bipolarPercent());
    addFloat (layout, "mod_reverb", "Blue > Reverb Send", linear (-1.0f, 1.0f), 0.3f, bipolarPercent());
    addFloat (layout, "mod_pitch", "Brightness > Pitch", linear (-1.0f, 1.0f), 0.0f, bipolarPercent());

    addBool (layout, "flt_on", "Filter On", true);
    addChoice (layout, "flt_type", "Filter Type", { "Low-pass", "High-pass", "Band-pass" }, 0);
    // Frequency is skewed around 1000 Hz so the low octaves get usable travel: the 6000 Hz default
    // lands at about 0.76 of the control, where a linear range would place it at 0.3.
    addFloat (layout, "flt_cutoff", "Cutoff", skewed (20.0f, 20000.0f, 1000.0f), 6000.0f, hertz());
    addFloat (layout, "flt_reso", "Resonance", linear (0.0f, 1.0f), 0.15f, percent());

    addBool (layout, "dly_on", "Delay On", true);
    // Default 4 selects "1/8D".
    addChoice (layout, "dly_div", "Delay Time", { "1/2", "1/4", "1/4D", "1/8", "1/8D", "1/8T", "1/16", "1/16D", "1/16T" }, 4);
    // The range stops at 0.95, so the parameter itself cannot ask for full feedback.
    addFloat (layout, "dly_feedback", "Feedback", linear (0.0f, 0.95f), 0.35f, percent());
    addFloat (layout, "dly_mix", "Delay Mix", linear (0.0f, 1.0f), 0.2f, percent());
    addBool (layout, "dly_pingpong", "Ping-Pong", true);

    addBool (layout, "rev_on", "Reverb On", true);
    addFloat (layout, "rev_size", "Room Size", linear (0.0f, 1.0f), 0.75f, percent());
    addFloat (layout, "rev_damp", "Damping", linear (0.0f, 1.0f), 0.4f, percent());
    addFloat (layout, "rev_mix", "Reverb Mix", linear (0.0f, 1.0f), 0.25f, percent());
    addFloat (layout, "rev_shimmer", "Shimmer", linear (0.0f, 1.0f), 0.0f, percent());

    addFloat (layout, "out_gain", "Output", linear (-48.0f, 12.0f, 0.1f), 0.0f, decimals (1, " dB"));

    // The layout owns its parameters through unique pointers, so it can be moved out but not
    // copied.
    return layout;
}

//==============================================================================
ParamRefs::ParamRefs (juce::AudioProcessorValueTreeState& state)
{
    // The lambda resolves one id to the atomic inside the tree. The handles do not own these
    // values, so they are valid only while the tree lives.
    auto get = [&state] (const juce::String& id)
    {
        auto* handle = state.getRawParameterValue (id);
        // The tree returns null for an id it does not know. The assertion stops a debug build at
        // the misspelt id itself, rather than later when readSwitch, readInt or readFloat
        // dereferences the handle.
        jassert (handle != nullptr);
        return handle;
    };

    // Raw values are in the parameter's own units, not normalised: a choice holds its index as a
    // float and a switch holds 0 or 1. The Minor Pentatonic default of "midi_scale" reads as 11.0,
    // which readInt turns into 11.
    video_sync = get ("video_sync");
    video_speed = get ("video_speed");
    video_offset = get ("video_offset");
    video_loop = get ("video_loop");
    video_play = get ("video_play");
    scan_width = get ("scan_width");
    scan_smooth = get ("scan_smooth");
    scan_hysteresis = get ("scan_hysteresis");

    // Runs over the same kNumBars and suffixes as the layout's loop, so each handle of each bar
    // finds a registered parameter.
    for (int b = 0; b < kNumBars; ++b)
    {
        auto& bar = bars[(size_t) b];
        bar.on = get (pid::barId (b, "on"));
        bar.mode = get (pid::barId (b, "mode"));
        bar.x = get (pid::barId (b, "x"));
        bar.y = get (pid::barId (b, "y"));
        bar.angle = get (pid::barId (b, "angle"));
        bar.length = get (pid::barId (b, "length"));
        bar.segments = get (pid::barId (b, "segments"));
        bar.threshold = get (pid::barId (b, "threshold"));
        bar.sweep = get (pid::barId (b, "sweep"));
        bar.rate = get (pid::barId (b, "rate"));
        bar.channel = get (pid::barId (b, "channel"));
        bar.octave = get (pid::barId (b, "octave"));
    }

    midi_on = get ("midi_on");
    midi_root = get ("midi_root");
    midi_scale = get ("midi_scale");
    midi_low = get ("midi_low");
    midi_high = get ("midi_high");
    midi_pitch_src = get ("midi_pitch_src");
    midi_vel_src = get ("midi_vel_src");
    midi_vel_min = get ("midi_vel_min");
    midi_vel_max = get ("midi_vel_max");
    midi_trigger = get ("midi_trigger");
    midi_grid = get ("midi_grid");
    midi_gate = get ("midi_gate");
    midi_maxpoly = get ("midi_maxpoly");
    midi_thru = get ("midi_thru");

    // Mirrors the layout's slot loop; a field added to Cc needs both a parameter there and a
    // lookup here, or its handle stays unset.
    for (int m = 0; m < kNumCcSlots; ++m)
    {
        auto& slot = ccs[(size_t) m];
        slot.on = get (pid::ccId (m, "on"));
        slot.bar = get (pid::ccId (m, "bar"));
        slot.src = get (pid::ccId (m, "src"));
        slot.num = get (pid::ccId (m, "num"));
    }

    gr_on = get ("gr_on");
    gr_source = get ("gr_source");
    gr_mode = get ("gr_mode");
    gr_follow = get ("gr_follow");
    gr_size = get ("gr_size");
    gr_density = get ("gr_density");
    gr_pitch = get ("gr_pitch");
    gr_position = get ("gr_position");
    gr_spray = get ("gr_spray");
    gr_pan_spread = get ("gr_pan_spread");
    gr_reverse = get ("gr_reverse");
    gr_pitch_rand = get ("gr_pitch_rand");
    gr_attack = get ("gr_attack");
    gr_release = get ("gr_release");
    gr_gain = get ("gr_gain");

    mod_bar = get ("mod_bar");
    mod_density = get ("mod_density");
    mod_size = get ("mod_size");
    mod_position = get ("mod_position");
    mod_pan = get ("mod_pan");
    mod_cutoff = get ("mod_cutoff");
    mod_reso = get ("mod_reso");
    mod_delay = get ("mod_delay");
    mod_reverb = get ("mod_reverb");
    mod_pitch = get ("mod_pitch");

    flt_on = get ("flt_on");
    flt_type = get ("flt_type");
    flt_cutoff = get ("flt_cutoff");
    flt_reso = get ("flt_reso");

    dly_on = get ("dly_on");
    dly_div = get ("dly_div");
    dly_feedback = get ("dly_feedback");
    dly_mix = get ("dly_mix");
    dly_pingpong = get ("dly_pingpong");

    rev_on = get ("rev_on");
    rev_size = get ("rev_size");
    rev_damp = get ("rev_damp");
    rev_mix = get ("rev_mix");
    rev_shimmer = get ("rev_shimmer");

    // Handle members have no initialisers, so each one has to be assigned by the end of this
    // constructor before anything reads through it.
    out_gain = get ("out_gain");
}

} // namespace vd
