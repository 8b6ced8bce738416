#pragma once

#include "video/VideoDecoder.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace vd::ui
{

/** Brings a view's copy of the video up to date with the decoder's newest frame. Pixels are
    copied only when the frame's serial differs from `serial`, and `image` is reused while
    the frame's size stays the same. No frame, or a malformed one, leaves a null image and
    serial 0. */
void refreshFrameImage (const VideoDecoder& decoder, juce::Image& image, uint64_t& serial);

} // namespace vd::ui
