#pragma once

#include "video/VideoFrame.h"

#include <algorithm>
#include <cstdint>

namespace vd
{

/** The bilinear colour read of `VideoFrame::sample` without its bounds test, for loops
    that have already tested their points: x must lie in [0, W-1], y in [0, H-1], and the
    frame must hold W x H pixels. Sharing it keeps every read in the analysis identical. */
inline void readBilinear (const VideoFrame& frame, float x, float y, float& r, float& g, float& b) noexcept
{
    constexpr float kByteToUnit = 1.0f / 255.0f;

    const auto x0 = (int) x;
    const auto y0 = (int) y;
    const auto x1 = std::min (x0 + 1, frame.width - 1);
    const auto y1 = std::min (y0 + 1, frame.height - 1);
    const auto fx = x - (float) x0;
    const auto fy = y - (float) y0;

    const auto* top = frame.pixels.data() + (size_t) y0 * (size_t) frame.width;
    const auto* bottom = frame.pixels.data() + (size_t) y1 * (size_t) frame.width;
    const auto p00 = top[x0], p10 = top[x1], p01 = bottom[x0], p11 = bottom[x1];

    const auto channel = [&] (int shift) noexcept
    {
        const auto c00 = (float) ((p00 >> shift) & 0xffu);
        const auto c10 = (float) ((p10 >> shift) & 0xffu);
        const auto c01 = (float) ((p01 >> shift) & 0xffu);
        const auto c11 = (float) ((p11 >> shift) & 0xffu);
        const auto upper = c00 + fx * (c10 - c00);
        const auto lower = c01 + fx * (c11 - c01);
        return (upper + fy * (lower - upper)) * kByteToUnit;
    };

    r = channel (16);
    g = channel (8);
    b = channel (0);
}

/** BT.709 luma of a colour with channels in 0..1. */
inline float luma (float r, float g, float b) noexcept
{
    return 0.2126f * r + 0.7152f * g + 0.0722f * b;
}

} // namespace vd
