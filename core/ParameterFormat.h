#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Value-to-text rules of the parameter layout. Internal to the parameters module;
    declared here so the rules can be checked on exact values. */
namespace vd::format
{
    using FloatText = std::function<juce::String (float, int)>;
    using IntText = std::function<juce::String (int, int)>;

    /** Rounded to `places` decimals, halves away from zero, never a negative zero. */
    FloatText decimals (int places, juce::String suffix);
    FloatText percent();
    FloatText hertz();
    FloatText milliseconds();
    FloatText bipolarPercent();

    juce::String pixels (int value, int maximumLength);
    juce::String signedInt (int value, int maximumLength);
    juce::String noteName (int value, int maximumLength);

    /** The degree sign, for angles. */
    juce::String degreeSign();
}
