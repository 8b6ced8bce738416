/*
 * Copies a picture row by row, working out for each angle where a source row lands. Source and
 * destination must not overlap, since pixels are written while later rows are still unread.
 */
#include "video/ImageRotation.h"

#include <cstring>

namespace vd
{

void rotateClockwise (const uint32_t* source, int width, int height, int sourceRowWords,
                      uint32_t* destination, int degrees)
{
    for (int y = 0; y < height; ++y)
    {
        const auto* row = source + (size_t) y * (size_t) sourceRowWords;

        switch (degrees)
        {
            // In a 3 × 2 picture the top left pixel goes to index 0 * 2 + 1 = 1, the top right of
            // the 2 × 3 result.
            case 90:
                // Source row y becomes destination column height - 1 - y, read top down.
                for (int x = 0; x < width; ++x)
                    destination[(size_t) x * (size_t) height + (size_t) (height - 1 - y)] = row[x];
                break;

            case 180:
            {
                auto* target = destination + (size_t) (height - 1 - y) * (size_t) width;

                for (int x = 0; x < width; ++x)
                    target[width - 1 - x] = row[x];
                break;
            }

            case 270:
                // Source row y becomes destination column y, read bottom up.
                for (int x = 0; x < width; ++x)
                    destination[(size_t) (width - 1 - x) * (size_t) height + (size_t) y] = row[x];
                break;

            default:
                // Copying only `width` words leaves the source's row padding behind.
                std::memcpy (destination + (size_t) y * (size_t) width, row, (size_t) width * sizeof (uint32_t));
                break;
        }
    }
}

} // namespace vd
