#pragma once

#include <algorithm>

namespace vd::following
{

/** The span of video time covered before any frame was converted. */
constexpr double kNoFrame = -1.0e9;

/** A gap ahead of the last frame from which a restart at the new time is cheaper than
    reading forward through every frame in between. */
constexpr double kForwardReadLimit = 1.0;

/** The video time the decoder works towards: the requested one, kept within the video
    (a millisecond before its end, where the last frame still shows). */
inline double clampRequestedTime (double requested, double duration)
{
    if (! (requested >= 0.0))
        return 0.0;

    return std::min (requested, std::max (duration - 0.001, 0.0));
}

/** Whether the frame converted last, covering frameStart .. frameEnd, already shows `t`. */
inline bool covers (double t, double frameStart, double frameEnd)
{
    return t >= frameStart - 0.0001 && t < frameEnd;
}

/** Whether `t` (not covered) lies behind the last frame, or so far ahead of it that
    the reader should restart at `t` rather than read forward. */
inline bool isJump (double t, double frameEnd)
{
    return t < frameEnd || t - frameEnd >= kForwardReadLimit;
}

} // namespace vd::following
