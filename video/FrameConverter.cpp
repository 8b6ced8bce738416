/*
 * Shrinks a decoded picture into a padded scratch buffer, then turns it into the packed rows of
 * the frame. The frame is first touched after scaling has succeeded, so a failed conversion leaves
 * it as it was.
 */
#include "video/FrameConverter.h"

#include "video/ImageRotation.h"
#include "video/VideoTrackReader.h"

#include <cmath>

namespace vd
{

namespace
{
    constexpr float kMaxFrameSide = 640.0f;
}

void FrameConverter::shrunkSize (int width, int height, int& scaledWidth, int& scaledHeight)
{
    // The inner max keeps the divisor at least 1 and the min forbids enlarging: 1920 × 1080 gets a
    // scale of 1/3 and becomes 640 × 360.
    const auto scale = std::min (kMaxFrameSide / (float) std::max (std::max (width, height), 1), 1.0f);
    scaledWidth = std::max ((int) std::lroundf ((float) width * scale), 1);
    scaledHeight = std::max ((int) std::lroundf ((float) height * scale), 1);
}

bool FrameConverter::convert (const VideoPicture& picture, VideoFrame& frame)
{
    if (picture.frame == nullptr || picture.width <= 0 || picture.height <= 0)
        return false;

    int sw = 0, sh = 0;
    shrunkSize (picture.width, picture.height, sw, sh);

    // swscale may write a little past the end of a row, so it writes into padded rows
    // first; the frame's rows are packed.
    const auto rowWords = sw + PictureScaler::kRowPadding;
    const auto scratchWords = (size_t) rowWords * (size_t) sh + (size_t) PictureScaler::kRowPadding;

    if (scratch.size() < scratchWords)
        scratch.resize (scratchWords);

    if (! scaler.scale (*picture.frame, sw, sh, scratch.data(), rowWords))
        return false;

    const auto quarterTurn = rotation == 90 || rotation == 270;
    frame.width = quarterTurn ? sh : sw;
    frame.height = quarterTurn ? sw : sh;
    // A quarter turn swaps the sides but not the pixel count, so one size serves all angles.
    frame.pixels.resize ((size_t) sw * (size_t) sh);
    rotateClockwise (scratch.data(), sw, sh, rowWords, frame.pixels.data(), rotation);
    return true;
}

} // namespace vd
