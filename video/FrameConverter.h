#pragma once

#include "video/PictureScaler.h"
#include "video/VideoFrame.h"

#include <vector>

namespace vd
{

struct VideoPicture;

/** Turns decoded pictures into frames: shrunk to at most 640 pixels on the longest
    side (never enlarged), BGRA, turned upright by the track's display rotation. Once
    it has seen a picture size, converting allocates nothing more. */
class FrameConverter
{
public:
    FrameConverter() = default;

    /** The track's display rotation in degrees clockwise: 0, 90, 180 or 270. */
    void setRotation (int degreesClockwise)   { rotation = degreesClockwise; }

    /** Fills the frame's size and pixels (not its time or serial); false, with the frame
        untouched, when the picture cannot be converted. */
    bool convert (const VideoPicture& picture, VideoFrame& frame);

    /** Size of a picture shrunk to at most 640 pixels on its longest side, never enlarged,
        at least 1 × 1. */
    static void shrunkSize (int width, int height, int& scaledWidth, int& scaledHeight);

private:
    PictureScaler scaler;
    std::vector<uint32_t> scratch;  // the shrunk picture before turning; only ever grows
    int rotation = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameConverter)
};

} // namespace vd
