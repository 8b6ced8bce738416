/*
 * Turns one feature, of a single bar or of all bars together, into a controller value and the bar
 * whose channel carries it.
 */
#include "sound/ControllerValue.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vd
{

ControllerValue controllerValue (const ScanSnapshot& snapshot, int target, int source) noexcept
{
    ControllerValue result;
    const Features* features = nullptr;

    if (target >= kNumBars)
    {
        features = &snapshot.overall;
        result.channelBar = 0;
    }
    else
    {
        const auto bar = std::max (0, target);

        if (! snapshot.bars[(size_t) bar].valid)
            return result;

        features = &snapshot.bars[(size_t) bar].features;
        result.channelBar = bar;
    }

    const auto feature = (*features)[(size_t) juce::jlimit (0, kNumFeatures - 1, source)];
    result.sends = true;
    // Rounds to the nearest step: 0.5 gives 63.5 and becomes 64. Features outside 0..1 end at the
    // limits.
    result.value = juce::jlimit (0, 127, (int) std::round (feature * 127.0f));
    return result;
}

} // namespace vd
