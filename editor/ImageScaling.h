#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vd::ui
{

/** Fills `destination` with `source` stretched to its size, each pixel blended from the
    four source pixels around its centre (bilinear, edges clamped), as the renderer's own
    medium-quality scaling does but several times faster. Both images must be ARGB; an
    empty source or destination leaves the destination untouched. */
void scaleBilinear (const juce::Image& source, const juce::Image& destination);

} // namespace vd::ui
