/*
 * Turns a small picture by each quarter turn and compares the result with a hand-written one. The
 * source rows are 4 words apart but 3 wide, so a padding word of 99 in the output would mean the
 * stride was ignored.
 */
#include "video/ImageRotation.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A 3 × 2 picture with padded rows (4 words apart):
//   1 2 3
//   4 5 6
const std::vector<uint32_t> kSource { 1, 2, 3, 99, 4, 5, 6, 99 };

TEST (ImageRotation, TurnsClockwiseByQuarterTurns)
{
    const struct { int degrees; std::vector<uint32_t> expected; } cases[] = {
        { 0,   { 1, 2, 3,
                 4, 5, 6 } },
        { 90,  { 4, 1,
                 5, 2,
                 6, 3 } },
        { 180, { 6, 5, 4,
                 3, 2, 1 } },
        { 270, { 3, 6,
                 2, 5,
                 1, 4 } },
    };

    for (const auto& c : cases)
    {
        std::vector<uint32_t> turned (6, 0);
        vd::rotateClockwise (kSource.data(), 3, 2, 4, turned.data(), c.degrees);
        EXPECT_EQ (turned, c.expected) << c.degrees;
    }
}

} // namespace
