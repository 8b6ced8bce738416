#pragma once

#include "video/ScanSnapshot.h"

#include <array>
#include <cstdint>

namespace vd
{

/** What the analyser remembers of one segment between passes: the smoothed values
    and the trigger state. */
struct SegmentState
{
    float r = 0, g = 0, b = 0, brightness = 0, contrast = 0, motion = 0, edges = 0;
    bool on = false;
};

/** What the analyser remembers of one scan bar between passes. */
struct BarState
{
    int32_t segmentCount = 0;                          // a change clears `segments`
    std::array<SegmentState, kMaxSegments> segments {};
    float toggleRate = 0;                              // trigger changes per second, smoothed
    float speed = 0;                                   // bar movement, frame units per second, smoothed
    float hue = 0;                                     // kept while the bar shows too little colour
    float prevCentreX = 0.5f, prevCentreY = 0.5f;
    float prevAngle = 0;                               // radians
    bool hasPrev = false;
};

} // namespace vd
