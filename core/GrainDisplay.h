#pragma once

namespace vd
{

/** What the granular view shows of the grains: where they are read and how long they are,
    and how many sound. */
struct GrainDisplay
{
    float position = 0.0f;     // 0..1 in the source
    float spray = 0.0f;        // 0..1
    float sizeMs = 0.0f;
    int activeGrains = 0;
    bool fromBlocks = false;   // the values of a recent audio block, grains included
};

} // namespace vd
