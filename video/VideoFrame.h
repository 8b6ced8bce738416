#pragma once

#include <cstdint>
#include <vector>

namespace vd
{

/** One decoded picture, at most 640 pixels on its longest side. Written once by the
    decoder thread, then shared read-only. Pixels are row-major from the top row, one
    word each: blue in bits 0-7, green 8-15, red 16-23, alpha 24-31. */
struct VideoFrame
{
    int32_t width = 0;
    int32_t height = 0;
    double pts = 0.0;
    uint64_t serial = 0;
    std::vector<uint32_t> pixels;

    /** Bilinear colour read at pixel coordinates, channels in 0..1. Returns false and
        leaves the outputs untouched when the point lies outside the frame. */
    bool sample (float x, float y, float& r, float& g, float& b) const;
};

/** What the decoder reports of the open video; all zero when none is open. */
struct VideoInfo
{
    bool valid = false;
    double duration = 0.0;
    double fps = 0.0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
};

} // namespace vd
