/*
 * Holds the parameter layout, its ids, its text formatting and its raw readers to values written
 * out by hand. expectedLayout() builds one row per parameter in host order, and the main layout
 * test walks those rows and the host's parameter list side by side by index. The ParameterLayout
 * fixture gives each of its tests a new ParameterHost, so a value set in one test cannot leak into
 * another. The other tests need no host and call the id builders, format rules and readers
 * directly. A parameter added to the layout needs a row at the same position here, and the count
 * of 142 and later landmark indices move with it.
 */
#include "core/ParameterFormat.h"
#include "core/Parameters.h"
#include "support/ParameterHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace
{

// Selects the JUCE parameter class a row must have. The range alone cannot tell: a switch and a
// two-entry choice such as video_sync both run from 0 to 1 in steps of 1.
enum class Kind { Switch, Choice, Integer, Float };

// One row of the table, in real units rather than normalised ones. The helpers below fill it by
// position, so the order of the fields must match their brace lists; two swapped floats would
// still compile.
struct Expected
{
    juce::String id, name;
    Kind kind;
    // A step of 0 means a continuous range; switches, choices and integers use 1.
    float min = 0, max = 1, step = 0;
    // Left empty for a linear range, which the layout test then requires to have a skew of exactly
    // 1.
    std::optional<float> centre;   // value at normalised 0.5 for skewed ranges
    // For a choice this is the index of the entry, and for a switch it is 0 or 1.
    float defaultValue = 0;
    // Filled for choices alone, the one kind whose list is compared.
    juce::StringArray choiceList;
};

Expected sw (juce::String id, juce::String name, bool on)                 { return { id, name, Kind::Switch, 0, 1, 1, {}, on ? 1.0f : 0.0f, {} }; }
Expected integer (juce::String id, juce::String name, int lo, int hi, int d) { return { id, name, Kind::Integer, (float) lo, (float) hi, 1, {}, (float) d, {} }; }
Expected choice (juce::String id, juce::String name, juce::StringArray list, int d)
{
    // The top of the range is the last index, so a list of two entries runs from 0 to 1 and the 19
    // scales run from 0 to 18.
    return { id, name, Kind::Choice, 0, (float) (list.size() - 1), 1, {}, (float) d, list };
}
Expected flt (juce::String id, juce::String name, float lo, float hi, float step, float d, std::optional<float> centre = {})
{
    return { id, name, Kind::Float, lo, hi, step, centre, d, {} };
}

// The order matters, because defaults elsewhere in the table are indices into this list: a source
// of 4 is Hue and 10 is Activity.
const juce::StringArray features { "Brightness", "Red", "Green", "Blue", "Hue", "Saturation", "Contrast", "Motion", "Edges", "Centroid", "Activity" };
// Index 4, the last, stands for all bars; mod_bar and the first two CC slots default to it.
const juce::StringArray targets { "Bar 1", "Bar 2", "Bar 3", "Bar 4", "All Bars" };

// The whole layout written out from the product's own parameter table, in host order.
std::vector<Expected> expectedLayout()
{
    // These eight rows take indices 0 to 7, so the bars begin at 8.
    std::vector<Expected> rows {
        choice ("video_sync", "Video Sync", { "Host Timeline", "Free Run" }, 0),
        flt ("video_speed", "Video Speed", 0.25f, 4, 0, 1, 1.0f),
        flt ("video_offset", "Video Offset", -120, 120, 0.01f, 0),
        sw ("video_loop", "Video Loop", true),
        sw ("video_play", "Video Play", true),
        integer ("scan_width", "Scan Width", 1, 15, 3),
        flt ("scan_smooth", "Smoothing", 0, 0.98f, 0, 0.35f),
        flt ("scan_hysteresis", "Hysteresis", 0, 0.3f, 0, 0.06f),
    };

    // The arrays down to rate hold one default per bar, indexed by b. The fourth bar, for example,
    // gets mode 4 (Color), sweep 5 (Rotate), octave 1 and a rate of 0.05.
    const bool on[] = { true, false, false, false };
    const int mode[] = { 0, 2, 3, 4 };
    const float x[] = { 0.5f, 0.5f, 0.25f, 0.75f }, angle[] = { -90, 0, -90, -45 }, length[] = { 0.9f, 0.9f, 0.8f, 0.8f };
    const int segments[] = { 16, 12, 8, 8 }, sweep[] = { 1, 0, 0, 5 }, octave[] = { 0, -1, 0, 1 };
    const float threshold[] = { 0.55f, 0.3f, 0.4f, 0.5f }, rate[] = { 0.125f, 0.1f, 0.1f, 0.05f };

    // Adds twelve rows per bar, 48 in all, which fill indices 8 to 55. The order of the push_back
    // calls is the host order within a bar.
    for (int b = 0; b < 4; ++b)
    {
        // Ids and names count bars from one while b counts from zero, so b = 0 with "on" gives
        // "bar1_on" and "Bar 1 On".
        const auto id = [b] (const char* s) { return "bar" + juce::String (b + 1) + "_" + s; };
        const auto name = [b] (const char* s) { return "Bar " + juce::String (b + 1) + " " + s; };
        rows.push_back (sw (id ("on"), name ("On"), on[b]));
        rows.push_back (choice (id ("mode"), name ("Mode"), { "Brightness", "Darkness", "Motion", "Edges", "Color" }, mode[b]));
        rows.push_back (flt (id ("x"), name ("X"), 0, 1, 0, x[b]));
        rows.push_back (flt (id ("y"), name ("Y"), 0, 1, 0, 0.5f));
        rows.push_back (flt (id ("angle"), name ("Angle"), -180, 180, 0, angle[b]));
        rows.push_back (flt (id ("length"), name ("Length"), 0.05f, 1.5f, 0, length[b]));
        rows.push_back (integer (id ("segments"), name ("Segments"), 4, 64, segments[b]));
        rows.push_back (flt (id ("threshold"), name ("Threshold"), 0, 1, 0, threshold[b]));
        rows.push_back (choice (id ("sweep"), name ("Sweep"), { "Static", "Sweep H", "Sweep V", "Ping-Pong H", "Ping-Pong V", "Rotate" }, sweep[b]));
        // The range is skewed so that the middle of the control lands on 0.25 instead of about 2,
        // the midpoint of a linear 0.01 to 4.
        rows.push_back (flt (id ("rate"), name ("Rate"), 0.01f, 4, 0, rate[b], 0.25f));
        // Each bar starts on a MIDI channel of its own, from 1 for the first bar to 4 for the
        // last.
        rows.push_back (integer (id ("channel"), name ("Channel"), 1, 16, b + 1));
        rows.push_back (integer (id ("octave"), name ("Octave"), -4, 4, octave[b]));
    }

    const juce::StringArray scales { "Chromatic", "Major", "Natural Minor", "Harmonic Minor", "Melodic Minor", "Dorian",
                                     "Phrygian", "Lydian", "Mixolydian", "Locrian", "Major Pentatonic", "Minor Pentatonic",
                                     "Blues", "Whole Tone", "Diminished", "Phrygian Dominant", "Hungarian Minor", "Hirajoshi", "In-Sen" };
    // Fourteen rows at indices 56 to 69. Choice defaults are positions in their lists: scale 11 is
    // Minor Pentatonic and grid 3 is 1/16.
    rows.insert (rows.end(), {
        sw ("midi_on", "MIDI Out", true),
        choice ("midi_root", "Key", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 0),
        choice ("midi_scale", "Scale", scales, 11),
        integer ("midi_low", "Lowest Note", 0, 127, 48),
        integer ("midi_high", "Highest Note", 0, 127, 84),
        choice ("midi_pitch_src", "Pitch From", { "Position", "Hue", "Brightness" }, 0),
        choice ("midi_vel_src", "Velocity From", { "Brightness", "Contrast", "Motion", "Saturation", "Fixed" }, 0),
        integer ("midi_vel_min", "Velocity Min", 1, 127, 40),
        integer ("midi_vel_max", "Velocity Max", 1, 127, 120),
        choice ("midi_trigger", "Trigger", { "Threshold", "Grid Sync" }, 0),
        choice ("midi_grid", "Grid", { "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32" }, 3),
        flt ("midi_gate", "Gate", 0.05f, 1, 0, 0.5f),
        integer ("midi_maxpoly", "Max Voices", 1, 32, 8),
        sw ("midi_thru", "MIDI Thru", true),
    });

    // Defaults per CC slot, indexed by m. The first slot is on, listens to target 4 (All Bars) and
    // source 4 (Hue), and sends number 74; the third is off, with target 0 (Bar 1) and source 5
    // (Saturation).
    const bool ccOn[] = { true, true, false, false, false, false, false, false };
    const int ccBar[] = { 4, 4, 0, 0, 0, 0, 0, 0 }, ccSrc[] = { 4, 0, 5, 7, 1, 2, 3, 10 }, ccNum[] = { 74, 11, 71, 1, 20, 21, 22, 23 };

    // Four rows for each of eight slots fill indices 70 to 101.
    for (int m = 0; m < 8; ++m)
    {
        const auto id = [m] (const char* s) { return "cc" + juce::String (m + 1) + "_" + s; };
        const auto name = [m] (const char* s) { return "CC " + juce::String (m + 1) + " " + s; };
        rows.push_back (sw (id ("on"), name ("On"), ccOn[m]));
        rows.push_back (choice (id ("bar"), name ("Bar"), targets, ccBar[m]));
        rows.push_back (choice (id ("src"), name ("Source"), features, ccSrc[m]));
        rows.push_back (integer (id ("num"), name ("Number"), 0, 127, ccNum[m]));
    }

    // The last forty rows, indices 102 to 141. Here too choice defaults are list positions: grain
    // mode 2 is Drone + Notes and delay time 4 is 1/8D. Some skewed ranges have a default equal to
    // their centre, such as the grain size at 120, while others differ, such as the cutoff with
    // default 6000 and centre 1000.
    rows.insert (rows.end(), {
        sw ("gr_on", "Granular On", true),
        choice ("gr_source", "Grain Source", { "Sample", "Live Input" }, 0),
        choice ("gr_mode", "Grain Mode", { "Drone", "MIDI Notes", "Drone + Notes" }, 2),
        sw ("gr_follow", "Play Video Notes", true),
        flt ("gr_size", "Grain Size", 5, 1000, 0, 120, 120.0f),
        flt ("gr_density", "Density", 1, 200, 0, 25, 25.0f),
        flt ("gr_pitch", "Grain Pitch", -24, 24, 0.01f, 0),
        flt ("gr_position", "Position", 0, 1, 0, 0.3f),
        flt ("gr_spray", "Spray", 0, 1, 0, 0.1f),
        flt ("gr_pan_spread", "Pan Spread", 0, 1, 0, 0.3f),
        flt ("gr_reverse", "Reverse", 0, 1, 0, 0),
        flt ("gr_pitch_rand", "Pitch Random", 0, 12, 0, 0),
        flt ("gr_attack", "Attack", 1, 5000, 0, 30, 200.0f),
        flt ("gr_release", "Release", 5, 10000, 0, 600, 500.0f),
        flt ("gr_gain", "Grain Gain", -48, 12, 0.1f, -6),
        choice ("mod_bar", "Mod Source Bar", targets, 4),
        flt ("mod_density", "Activity > Density", -1, 1, 0, 0.5f),
        flt ("mod_size", "Activity > Size", -1, 1, 0, -0.3f),
        flt ("mod_position", "Centroid > Position", -1, 1, 0, 0.3f),
        flt ("mod_pan", "Centroid > Pan", -1, 1, 0, 0.5f),
        flt ("mod_cutoff", "Hue > Cutoff", -1, 1, 0, 0.4f),
        flt ("mod_reso", "Saturation > Reso", -1, 1, 0, 0.2f),
        flt ("mod_delay", "Red > Delay Send", -1, 1, 0, 0.3f),
        flt ("mod_reverb", "Blue > Reverb Send", -1, 1, 0, 0.3f),
        flt ("mod_pitch", "Brightness > Pitch", -1, 1, 0, 0),
        sw ("flt_on", "Filter On", true),
        choice ("flt_type", "Filter Type", { "Low-pass", "High-pass", "Band-pass" }, 0),
        flt ("flt_cutoff", "Cutoff", 20, 20000, 0, 6000, 1000.0f),
        flt ("flt_reso", "Resonance", 0, 1, 0, 0.15f),
        sw ("dly_on", "Delay On", true),
        choice ("dly_div", "Delay Time", { "1/2", "1/4", "1/4D", "1/8", "1/8D", "1/8T", "1/16", "1/16D", "1/16T" }, 4),
        flt ("dly_feedback", "Feedback", 0, 0.95f, 0, 0.35f),
        flt ("dly_mix", "Delay Mix", 0, 1, 0, 0.2f),
        sw ("dly_pingpong", "Ping-Pong", true),
        sw ("rev_on", "Reverb On", true),
        flt ("rev_size", "Room Size", 0, 1, 0, 0.75f),
        flt ("rev_damp", "Damping", 0, 1, 0, 0.4f),
        flt ("rev_mix", "Reverb Mix", 0, 1, 0, 0.25f),
        flt ("rev_shimmer", "Shimmer", 0, 1, 0, 0),
        flt ("out_gain", "Output", -48, 12, 0.1f, 0),
    });

    return rows;
}

class ParameterLayout : public ::testing::Test
{
protected:
    vd::test::ParameterHost host;
    // Bound to the host's own list, so host must be declared first: members are initialised in
    // declaration order.
    const juce::Array<juce::AudioProcessorParameter*>& params = host.getParameters();

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = host.state.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Returns what a host would display for a value given in real units. getText() expects a
    // normalised value, so the value goes through convertTo0to1() first; the length limit of 1024
    // is far above the texts compared here.
    juce::String text (const juce::String& id, float value)
    {
        auto& p = param (id);
        return p.getText (p.convertTo0to1 (value), 1024);
    }
};

TEST_F (ParameterLayout, EveryParameterMatchesTheTable)
{
    const auto rows = expectedLayout();
    // Both counts are asserted before the loop, so that indexing up to 141 stays inside both
    // lists.
    ASSERT_EQ (rows.size(), 142u);
    ASSERT_EQ (params.size(), 142);

    for (int i = 0; i < 142; ++i)
    {
        const auto& row = rows[(size_t) i];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        // Adds the index and id to each failure message below, since the checks themselves do not
        // say which row they belong to.
        SCOPED_TRACE ("index " + std::to_string (i) + " " + row.id.toStdString());

        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getLabel(), juce::String());

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.min);
        EXPECT_FLOAT_EQ (range.end, row.max);
        EXPECT_FLOAT_EQ (range.interval, row.step);
        // With a symmetric skew the normalised middle would be the arithmetic midpoint of the
        // range, and a centre value could not be set through the skew.
        EXPECT_FALSE (range.symmetricSkew);

        // The tolerance is relative to the centre: 0.1 for a centre of 1000, but 0.000025 for one
        // of 0.25. A fixed tolerance would be too loose for one or too tight for the other.
        if (row.centre.has_value())
            EXPECT_NEAR (range.convertFrom0to1 (0.5f), *row.centre, *row.centre * 1.0e-4f);
        else
            EXPECT_FLOAT_EQ (range.skew, 1.0f);

        // getDefaultValue() is normalised, so it is converted back to real units before comparing.
        // The tolerance grows with the default, 0.06 at 6000, and stays at 0.00001 for defaults
        // between -1 and 1.
        EXPECT_NEAR (range.convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue,
                     1.0e-5f * std::max (1.0f, std::abs (row.defaultValue)));

        // The dynamic type is checked because kinds can share the same range, as a switch does
        // with a two-entry choice.
        switch (row.kind)
        {
            case Kind::Switch:  EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr); break;
            case Kind::Integer: EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (ranged), nullptr); break;
            case Kind::Float:   EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr); break;
            case Kind::Choice:
            {
                auto* c = dynamic_cast<juce::AudioParameterChoice*> (ranged);
                ASSERT_NE (c, nullptr);
                // The order of entries counts as much as their text, since the saved state holds
                // the index of a choice and not its name.
                EXPECT_EQ (c->choices, row.choiceList);
                break;
            }
        }
    }
}

TEST_F (ParameterLayout, FamiliesSitAtTheirIndices)
{
    // Positions follow from the group sizes: bars start at 8 with twelve parameters each, so the
    // fourth starts at 8 + 3 * 12 = 44; CC slots start at 70 with four each, so the eighth starts
    // at 70 + 7 * 4 = 98.
    const std::pair<int, const char*> landmarks[] = {
        { 8, "bar1_on" }, { 19, "bar1_octave" }, { 44, "bar4_on" }, { 55, "bar4_octave" },
        { 56, "midi_on" }, { 70, "cc1_on" }, { 73, "cc1_num" }, { 98, "cc8_on" }, { 101, "cc8_num" },
        { 102, "gr_on" }, { 141, "out_gain" },
    };

    for (const auto& [index, id] : landmarks)
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[index])->getParameterID(), id) << index;
}

TEST (ParameterIds, BarAndSlotIdsCountFromZero)
{
    // Callers pass a zero-based index and get a one-based id, so code looping from 0 must not add
    // one itself.
    EXPECT_EQ (vd::pid::barId (0, "on"), "bar1_on");
    EXPECT_EQ (vd::pid::barId (3, "rate"), "bar4_rate");
    EXPECT_EQ (vd::pid::ccId (0, "src"), "cc1_src");
    EXPECT_EQ (vd::pid::ccId (7, "num"), "cc8_num");
}

TEST (ParameterIds, SharedChoiceLists)
{
    EXPECT_EQ (vd::choices::featureNames(), features);
    EXPECT_EQ (vd::choices::barTargets(), targets);
    // Compares addresses, not contents: repeated calls must return a reference to the same list
    // rather than a new one.
    EXPECT_EQ (&vd::choices::featureNames(), &vd::choices::featureNames());
}

//==============================================================================
struct FloatTextCase
{
    // Used just in the failure message, to tell which rule a case belongs to.
    const char* rule;
    vd::format::FloatText format;
    float value;
    // UTF-8 bytes; the degree sign is the two bytes c2 b0.
    const char* text;
};

TEST (ParameterText, FloatRulesOnExactValues)
{
    using namespace vd::format;
    // The values sit at the edges of the rules. A result that rounds to zero loses its sign, so
    // -0.4 gives 0 and not -0. Halves round away from zero: 0.125 is exact in binary and gives
    // 0.13, and -0.125 gives -0.13. Hertz change to kHz at 1000 and milliseconds to seconds at
    // 1000, while 999.4 still shows as 999 ms. The bipolar percentage has a plus sign for results
    // above zero, and 0.004, which rounds to 0, shows none.
    const FloatTextCase cases[] = {
        { "decimals", decimals (2, "x"), 1.0f, "1.00x" },
        { "decimals", decimals (0, degreeSign()), -90.0f, "-90\xc2\xb0" },
        { "decimals", decimals (0, degreeSign()), -0.4f, "0\xc2\xb0" },
        { "decimals", decimals (2, " s"), -0.001f, "0.00 s" },
        { "decimals", decimals (2, " s"), 0.125f, "0.13 s" },
        { "decimals", decimals (2, " s"), -0.125f, "-0.13 s" },
        { "decimals", decimals (1, " /s"), 25.0f, "25.0 /s" },
        { "percent", percent(), 0.35f, "35%" },
        { "hertz", hertz(), 6000.0f, "6.0 kHz" },
        { "hertz", hertz(), 1000.0f, "1.0 kHz" },
        { "hertz", hertz(), 999.0f, "999 Hz" },
        { "hertz", hertz(), 440.0f, "440 Hz" },
        { "hertz", hertz(), 0.1f, "0.10 Hz" },
        { "hertz", hertz(), 0.01f, "0.01 Hz" },
        { "milliseconds", milliseconds(), 120.0f, "120 ms" },
        { "milliseconds", milliseconds(), 999.4f, "999 ms" },
        { "milliseconds", milliseconds(), 1000.0f, "1.00 s" },
        { "milliseconds", milliseconds(), 1500.0f, "1.50 s" },
        { "milliseconds", milliseconds(), 10000.0f, "10.00 s" },
        { "bipolarPercent", bipolarPercent(), 0.5f, "+50%" },
        { "bipolarPercent", bipolarPercent(), -0.3f, "-30%" },
        { "bipolarPercent", bipolarPercent(), 0.0f, "0%" },
        { "bipolarPercent", bipolarPercent(), 1.0f, "+100%" },
        { "bipolarPercent", bipolarPercent(), -1.0f, "-100%" },
        { "bipolarPercent", bipolarPercent(), 0.004f, "0%" },
        { "bipolarPercent", bipolarPercent(), -0.004f, "0%" },
    };

    // The expected text goes through fromUTF8() because a juce::String built straight from a char
    // pointer expects plain ASCII.
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value, 100), juce::String::fromUTF8 (c.text)) << c.rule << " " << c.value;
}

TEST (ParameterText, IntegerRules)
{
    using namespace vd::format;
    EXPECT_EQ (pixels (3, 100), "3 px");
    // Positive values get a plus sign, zero gets no sign.
    EXPECT_EQ (signedInt (1, 100), "+1");
    EXPECT_EQ (signedInt (4, 100), "+4");
    EXPECT_EQ (signedInt (0, 100), "0");
    EXPECT_EQ (signedInt (-4, 100), "-4");
    // The octave is the note divided by 12, less 2: 60 / 12 - 2 = 3 gives C3, and 127 is ten
    // octaves and seven semitones, so G8.
    EXPECT_EQ (noteName (0, 100), "C-2");
    EXPECT_EQ (noteName (48, 100), "C2");
    EXPECT_EQ (noteName (60, 100), "C3");
    EXPECT_EQ (noteName (84, 100), "C5");
    EXPECT_EQ (noteName (127, 100), "G8");
}

// What a host shows: the parameters carry the rules, and choices and plain integers show JUCE's text.
TEST_F (ParameterLayout, ParametersShowTheirText)
{
    // Values are in real units, and for a choice the value is its index: 11 in the scale list
    // shows as Minor Pentatonic.
    const std::tuple<const char*, float, const char*> cases[] = {
        { "video_speed", 1.0f, "1.00x" }, { "bar1_angle", -90.0f, "-90\xc2\xb0" }, { "gr_position", 0.3f, "30%" },
        { "flt_cutoff", 6000.0f, "6.0 kHz" }, { "gr_size", 120.0f, "120 ms" }, { "mod_size", -0.3f, "-30%" },
        { "scan_width", 3.0f, "3 px" }, { "bar2_octave", -1.0f, "-1" }, { "midi_low", 48.0f, "C2" },
        { "bar1_segments", 16.0f, "16" }, { "midi_scale", 11.0f, "Minor Pentatonic" }, { "cc1_src", 4.0f, "Hue" },
        { "out_gain", -48.0f, "-48.0 dB" },
    };

    for (const auto& [id, value, expected] : cases)
        EXPECT_EQ (text (id, value), juce::String::fromUTF8 (expected)) << id;
}

//==============================================================================
TEST_F (ParameterLayout, RefsPointAtEveryRawValueInOrder)
{
    vd::ParamRefs refs (host.state);

    // The record is 142 handles laid out in parameter order.
    static_assert (sizeof (vd::ParamRefs) == 142 * sizeof (std::atomic<float>*));
    // Views the record as an array of handles. The size check above leaves no room for another
    // field or padding, and the loop below then proves the order: two swapped members would
    // compile but fail at their indices.
    const auto* handles = reinterpret_cast<std::atomic<float>* const*> (&refs);

    for (int i = 0; i < 142; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        // Compares pointers, so a handle to the wrong parameter is caught even when both
        // parameters hold the same value.
        EXPECT_EQ (handles[i], host.state.getRawParameterValue (p->getParameterID())) << i;
    }

    // The loop knows positions only; these lines check that the named members reach the parameters
    // their names suggest, with bars and slots counted from zero.
    EXPECT_EQ (refs.bars[2].rate, host.state.getRawParameterValue ("bar3_rate"));
    EXPECT_EQ (refs.ccs[7].num, host.state.getRawParameterValue ("cc8_num"));
    // Raw values are in real units. The default output gain reads 0, where its normalised value
    // would be 48 / 60 = 0.8.
    EXPECT_FLOAT_EQ (refs.out_gain->load(), 0.0f);
}

TEST (ParameterReading, SwitchesAndWholeNumbers)
{
    struct Case { float raw; bool on; int whole; };
    // A switch is on from 0.5 upwards. Whole numbers round to the nearest with halves away from
    // zero, so 2.5 gives 3 and -2.5 gives -3; rounding halves to even would give 2 and -2.
    const Case cases[] = { { 0.0f, false, 0 }, { 0.49f, false, 0 }, { 0.5f, true, 1 }, { 1.0f, true, 1 },
                           { 2.5f, true, 3 }, { -2.5f, false, -3 }, { 3.49f, true, 3 } };

    for (const auto& c : cases)
    {
        std::atomic<float> value { c.raw };
        EXPECT_EQ (vd::readSwitch (&value), c.on) << c.raw;
        EXPECT_EQ (vd::readInt (&value), c.whole) << c.raw;
    }
}

TEST_F (ParameterLayout, StateRestoresIntoAFreshLayoutWithChoiceIndices)
{
    // The three values set here differ from their defaults of 11, 120 and off, so a restore that
    // did nothing would fail. setValueNotifyingHost() takes a normalised value, hence the
    // conversion: index 3 of 0 to 18 becomes about 0.167.
    param ("midi_scale").setValueNotifyingHost (param ("midi_scale").convertTo0to1 (3.0f));
    param ("gr_size").setValueNotifyingHost (param ("gr_size").convertTo0to1 (250.0f));
    param ("bar2_on").setValueNotifyingHost (1.0f);
    // copyState() first writes pending parameter values into the tree, so the changes just made
    // are included.
    const auto saved = host.state.copyState().createXml();

    const auto* scale = saved->getChildByAttribute ("id", "midi_scale");
    ASSERT_NE (scale, nullptr);
    // The state stores the index itself, 3, and not the normalised 0.167, which would shift its
    // meaning if the list grew.
    EXPECT_DOUBLE_EQ (scale->getDoubleAttribute ("value"), 3.0);

    // A second host still at its defaults, so the values read below can come from the saved state
    // alone.
    vd::test::ParameterHost fresh;
    fresh.state.replaceState (juce::ValueTree::fromXml (*saved));
    EXPECT_FLOAT_EQ (fresh.state.getRawParameterValue ("midi_scale")->load(), 3.0f);
    // The size passes through a skewed normalised float on its way, so it is compared with a small
    // tolerance.
    EXPECT_NEAR (fresh.state.getRawParameterValue ("gr_size")->load(), 250.0f, 0.01f);
    EXPECT_FLOAT_EQ (fresh.state.getRawParameterValue ("bar2_on")->load(), 1.0f);
}

} // namespace
