#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vd::ui
{

/** The editor's line icons. */
enum class Icon
{
    video = 0,      // the video chip
    waveform = 1,   // the sample chip; the empty granular screen
    close = 2,      // removing the video
    stack = 3
};

/** Strokes `icon` in `colour`, centred on the centre of `area`. Icons have a fixed size
    of about 14 px: the area gives only their position. A value outside the enumeration
    draws nothing. */
void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour);

} // namespace vd::ui
