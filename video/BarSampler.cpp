/*
 * Measures average colour, luma, contrast, motion and edge strength for one segment of a scan bar
 * at a time. The constructor converts the bar to pixels and derives its directions and row count;
 * measure() then reads a small grid of points with these and changes no state. It keeps references
 * to the frames, which must outlive the sampler.
 */
#include "video/BarSampler.h"
#include "video/Bilinear.h"

#include <algorithm>
#include <cmath>

namespace vd
{

namespace
{
    constexpr int kMaxRows = 6;

    float lumaAt (const VideoFrame& frame, float x, float y) noexcept
    {
        float r, g, b;
        // A point outside the frame counts as black, so a bright picture border can register as an
        // edge.
        return frame.sample (x, y, r, g, b) ? luma (r, g, b) : 0.0f;
    }
}

BarSampler::BarSampler (const VideoFrame& frameToRead, const VideoFrame* previousFrame,
                        float x0, float y0, float x1, float y1, int numSegments, int scanWidth) noexcept
    : frame (frameToRead),
      previous (previousFrame),
      segments (numSegments),
      width (scanWidth),
      maxX ((float) (frameToRead.width - 1)),
      maxY ((float) (frameToRead.height - 1))
{
    // Coordinate 1 maps to the last pixel's centre: 1919 in a frame 1920 wide.
    startX = x0 * maxX;
    startY = y0 * maxY;
    deltaX = x1 * maxX - startX;
    deltaY = y1 * maxY - startY;

    // A bar whose ends fall on one pixel keeps a tiny length, so its directions stay defined.
    const auto length = std::max (std::sqrt (deltaX * deltaX + deltaY * deltaY), 0.001f);
    alongX = deltaX / length;
    alongY = deltaY / length;
    // The along direction turned by 90 degrees. For a bar of zero length both directions are zero,
    // so its points coincide.
    acrossX = -alongY;
    acrossY = alongX;

    // A 640-pixel bar in 64 segments has 10 pixels for each, hence 5 rows.
    const auto rowsWanted = std::min (length / (float) segments * 0.5f, (float) kMaxRows);
    rows = std::clamp ((int) rowsWanted, 1, kMaxRows);
}

BarSampler::Segment BarSampler::measure (int segment) const noexcept
{
    float sumR = 0, sumG = 0, sumB = 0, sumY = 0, sumYY = 0, sumMotion = 0;
    int count = 0;

    const auto rowCount = (float) rows;
    const auto segmentCount = (float) segments;
    // Centres the points on the bar: width 3 gives offsets -1, 0, 1 and width 2 gives -0.5, 0.5.
    const auto halfWidth = (float) (width - 1) * 0.5f;

    for (int s = 0; s < rows; ++s)
    {
        // Rows sit at the middle of equal parts: with 2 rows and 4 segments, segment 1 is read at
        // 0.3125 and 0.4375.
        const auto t = (((float) s + 0.5f) / rowCount + (float) segment) / segmentCount;
        const auto rowX = startX + deltaX * t;
        const auto rowY = startY + deltaY * t;

        for (int k = 0; k < width; ++k)
        {
            const auto offset = (float) k - halfWidth;
            const auto x = rowX + acrossX * offset;
            const auto y = rowY + acrossY * offset;

            // readBilinear() tests no bounds, so this must come first; the negated form also skips
            // NaN.
            if (! (x >= 0.0f && y >= 0.0f && x <= maxX && y <= maxY))
                continue;

            float r, g, b;
            readBilinear (frame, x, y, r, g, b);
            const auto lumaHere = luma (r, g, b);

            sumR += r;
            sumG += g;
            sumB += b;
            sumY += lumaHere;
            sumYY += lumaHere * lumaHere;
            ++count;

            if (previous != nullptr)
            {
                float pr, pg, pb;
                readBilinear (*previous, x, y, pr, pg, pb);
                // Absolute differences, so brightening and darkening points do not cancel out.
                sumMotion += std::abs (lumaHere - luma (pr, pg, pb));
            }
        }
    }

    Segment result;

    if (count == 0)
        return result;

    const auto n = (float) count;
    result.points = count;
    result.r = sumR / n;
    result.g = sumG / n;
    result.b = sumB / n;
    result.luma = sumY / n;
    // Four standard deviations, capped at 1: half the points at 0.4 and half at 0.6 give 0.4.
    // Rounding can push the variance just below 0, which the inner max keeps from the root.
    result.contrast = std::min (4.0f * std::sqrt (std::max (sumYY / n - result.luma * result.luma, 0.0f)), 1.0f);
    result.motion = previous != nullptr ? std::min (4.0f * sumMotion / n, 1.0f) : 0.0f;

    const auto centre = ((float) segment + 0.5f) / segmentCount;
    result.edges = edgeStrength (startX + deltaX * centre, startY + deltaY * centre);
    return result;
}

float BarSampler::edgeStrength (float centreX, float centreY) const noexcept
{
    // Luma differences two pixels either side of the segment centre, across and along the bar.
    const auto across = lumaAt (frame, centreX + 2.0f * acrossX, centreY + 2.0f * acrossY)
                      - lumaAt (frame, centreX - 2.0f * acrossX, centreY - 2.0f * acrossY);
    const auto along = lumaAt (frame, centreX + 2.0f * alongX, centreY + 2.0f * alongY)
                     - lumaAt (frame, centreX - 2.0f * alongX, centreY - 2.0f * alongY);

    // Squaring drops the sign, so light-to-dark and dark-to-light count alike; a difference of 0.6
    // in one direction gives 0.9.
    return std::min (1.5f * std::sqrt (across * across + along * along), 1.0f);
}

} // namespace vd
