#include "video/VideoFrame.h"
#include "video/Bilinear.h"

namespace vd
{

bool VideoFrame::sample (float x, float y, float& r, float& g, float& b) const
{
    // Written as "inside" so that a NaN coordinate counts as outside, never as a read.
    const auto inside = x >= 0.0f && y >= 0.0f
                     && x <= (float) (width - 1) && y <= (float) (height - 1);

    if (! inside)
        return false;

    readBilinear (*this, x, y, r, g, b);
    return true;
}

} // namespace vd
