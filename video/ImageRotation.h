#pragma once

#include <cstdint>

namespace vd
{

/** Turns a picture of 32-bit pixels clockwise by 90, 180 or 270 degrees (any other angle
    copies it unturned). `source` holds `width` × `height` pixels, whose rows lie
    `sourceRowWords` apart; `destination` receives the turned picture with packed rows:
    `height` × `width` pixels for a quarter turn, `width` × `height` otherwise. */
void rotateClockwise (const uint32_t* source, int width, int height, int sourceRowWords,
                      uint32_t* destination, int degrees);

} // namespace vd
