/*
 * Turns parameter values into display text. The float rules are factories that return a stateless
 * or value-capturing function, while the integer rules are plain functions with the same shape of
 * arguments. Each ignores its second argument, the maximum length, so a caller short of room must
 * cut the text itself.
 */
#include "core/ParameterFormat.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace vd::format
{

FloatText decimals (int places, juce::String suffix)
{
    // Captured by value, since the returned function outlives this call's arguments.
    return [places, suffix] (float value, int)
    {
        // With one place, -0.04 scales to -0.4 and rounds to -0, shown as "0.0".
        const auto scale = std::pow (10.0f, (float) places);
        // Adding zero turns a rounded negative zero into zero.
        const auto rounded = std::round (value * scale) / scale + 0.0f;
        return juce::String (rounded, places) + suffix;
    };
}

FloatText percent()
{
    return [] (float value, int) { return juce::String (juce::roundToInt (value * 100.0f)) + "%"; };
}

FloatText hertz()
{
    return [] (float value, int)
    {
        if (value >= 1000.0f)
            return juce::String (value / 1000.0f, 1) + " kHz";

        if (value < 10.0f)
            return juce::String (value, 2) + " Hz";

        return juce::String (value, 0) + " Hz";
    };
}

FloatText milliseconds()
{
    return [] (float value, int)
    {
        if (value >= 1000.0f)
            return juce::String (value / 1000.0f, 2) + " s";

        return juce::String (juce::roundToInt (value)) + " ms";
    };
}

FloatText bipolarPercent()
{
    return [] (float value, int)
    {
        // The sign follows the rounded number, so 0.004 gives "0%", not "+0%".
        const auto amount = juce::roundToInt (value * 100.0f);
        return (amount > 0 ? "+" : "") + juce::String (amount) + "%";
    };
}

juce::String pixels (int value, int)     { return juce::String (value) + " px"; }
juce::String signedInt (int value, int)  { return (value > 0 ? "+" : "") + juce::String (value); }
// Sharps, with middle C in octave 3: 60 gives "C3".
juce::String noteName (int value, int)   { return juce::MidiMessage::getMidiNoteName (value, true, true, 3); }

// Two UTF-8 bytes forming one character, hence the explicit decoding.
juce::String degreeSign()                { return juce::String::fromUTF8 ("\xc2\xb0"); }

} // namespace vd::format
