#pragma once

#include "video/VideoFrame.h"

#include <cstddef>
#include <cstdint>

namespace vd::test
{

/** One opaque pixel word from 8-bit channels. */
inline uint32_t pixel (int r, int g, int b)
{
    return 0xff000000u | ((uint32_t) r << 16) | ((uint32_t) g << 8) | (uint32_t) b;
}

/** A frame whose pixel (x, y) is `pixelAt (x, y)`. */
template <typename PixelFunction>
VideoFrame makeFrame (int width, int height, PixelFunction&& pixelAt)
{
    VideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize ((std::size_t) (width * height));

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.pixels[(std::size_t) (y * width + x)] = pixelAt (x, y);

    return frame;
}

inline VideoFrame solidFrame (int width, int height, int r, int g, int b)
{
    return makeFrame (width, height, [=] (int, int) { return pixel (r, g, b); });
}

} // namespace vd::test
