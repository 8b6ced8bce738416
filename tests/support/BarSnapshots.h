#pragma once

#include "video/ScanSnapshot.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace vd::test
{

/** A switched-on bar from `first` to `second` (normalised frame coordinates), measured on
    a usable frame, with `segments` unlit segments at level 0. */
inline BarData barBetween (juce::Point<float> first, juce::Point<float> second, int segments = 8)
{
    BarData bar;
    bar.enabled = true;
    bar.valid = true;
    bar.segmentCount = segments;
    bar.x0 = first.x;
    bar.y0 = first.y;
    bar.x1 = second.x;
    bar.y1 = second.y;
    return bar;
}

/** The same, placed as the analyser places a bar: about its centre, the second end at half
    the length in the angle's direction (degrees, in normalised coordinates). */
inline BarData barAt (float x, float y, float angleDegrees, float length, int segments = 8)
{
    const auto radians = angleDegrees * juce::MathConstants<float>::pi / 180.0f;
    const juce::Point<float> half { std::cos (radians) * length * 0.5f, std::sin (radians) * length * 0.5f };
    return barBetween ({ x - half.x, y - half.y }, { x + half.x, y + half.y }, segments);
}

/** A snapshot whose first bars are `bars`, the rest switched off. */
inline ScanSnapshot snapshotOf (std::initializer_list<BarData> bars)
{
    ScanSnapshot snapshot;
    snapshot.serial = 1;
    size_t i = 0;

    for (const auto& bar : bars)
        snapshot.bars[i++] = bar;

    return snapshot;
}

} // namespace vd::test
