#pragma once

#include "video/VideoFrame.h"

namespace vd
{

/** Reads the raw, unsmoothed values of a scan bar's segments from a frame.

    The bar runs from (x0, y0) to (x1, y1) in normalised frame coordinates and is cut
    into equal segments. Each segment is read at a few points along it (its sample rows),
    each widened into `width` points one pixel apart across the bar; points outside the
    frame are skipped. The frame (and the previous frame, when given) must hold
    width x height pixels, and the previous frame must have the current frame's size.
*/
class BarSampler
{
public:
    /** The raw values of one segment, all 0..1; all 0 when no point lay inside the frame. */
    struct Segment
    {
        float r = 0, g = 0, b = 0, luma = 0, contrast = 0, motion = 0, edges = 0;
        int points = 0;
    };

    BarSampler (const VideoFrame& frame, const VideoFrame* previousFrame,
                float x0, float y0, float x1, float y1, int numSegments, int scanWidth) noexcept;

    Segment measure (int segment) const noexcept;

    /** Sample rows per segment: one for every two pixels of segment length, 1 to 6. */
    int getRows() const noexcept        { return rows; }

private:
    float edgeStrength (float centreX, float centreY) const noexcept;

    const VideoFrame& frame;
    const VideoFrame* previous;
    int segments, width, rows;
    float maxX, maxY;
    float startX, startY, deltaX, deltaY;   // first end and bar vector, in pixels
    float alongX, alongY, acrossX, acrossY; // unit vectors along and across the bar
};

} // namespace vd
