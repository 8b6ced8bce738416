#pragma once

#include "core/Parameters.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vd
{

constexpr int kMaxSegments = 64;

/** Feature indices, in the order every snapshot, route and display uses. */
enum Feature
{
    kBrightness, kRed, kGreen, kBlue, kHue, kSaturation,
    kContrast, kMotion, kEdges, kCentroid, kActivity
};

using Features = std::array<float, kNumFeatures>;

/** What a bar shows when there is nothing to measure (and what modulation reads without a
    video): every feature 0 but Centroid, which sits in the middle. */
inline Features neutralFeatures() noexcept
{
    Features features {};
    features[kCentroid] = 0.5f;
    return features;
}

/** One segment of a scan bar, all values 0..1. */
struct SegmentData
{
    float r = 0, g = 0, b = 0, brightness = 0, hue = 0, saturation = 0,
          contrast = 0, motion = 0, edges = 0, level = 0;
    bool on = false;
};

/** One scan bar as measured in one pass. Only the first `segmentCount` segments mean anything. */
struct BarData
{
    bool enabled = false;
    bool valid = false;
    int32_t segmentCount = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Features features {};
    std::array<SegmentData, kMaxSegments> segments {};
};

/** The result of one analysis pass. An all-zero snapshot means no pass yet. */
struct ScanSnapshot
{
    uint64_t serial = 0;
    bool hasFrame = false;
    bool playing = false;
    bool hostSynced = false;
    double clock = 0.0;
    double videoTime = 0.0;
    double framePts = 0.0;
    std::array<BarData, kNumBars> bars {};
    Features overall {};
};

/** The features that modulate the sound, unsmoothed: those of the bar `barTarget` picks
    (0-3, or above 3 for all bars together), neutral without a frame or for an invalid bar. */
inline Features modulationSource (const ScanSnapshot& snapshot, int barTarget) noexcept
{
    if (! snapshot.hasFrame)
        return neutralFeatures();

    if (barTarget > kNumBars - 1)
        return snapshot.overall;

    const auto& bar = snapshot.bars[(size_t) std::max (barTarget, 0)];
    return bar.valid ? bar.features : neutralFeatures();
}

} // namespace vd
