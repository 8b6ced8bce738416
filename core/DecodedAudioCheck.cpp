#include "core/DecodedAudioCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vd
{

bool isSupportedSampleRate (double rate) noexcept
{
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

juce::String describeSampleRate (double rate)
{
    // Headers hold rates as integers; anything else is shown as it is.
    if (std::abs (rate) < 1.0e15)
        return juce::String ((juce::int64) std::llround (rate)) + " Hz";

    return juce::String (rate) + " Hz";
}

DecodedAudio checkDecodedAudio (const float* samples, size_t count, bool floatingPointSource) noexcept
{
    auto peak = 0.0f;

    for (size_t i = 0; i < count; ++i)
    {
        const auto magnitude = std::abs (samples[i]);

        // Written so that NaN, which fails every comparison, is caught here as well.
        if (! (magnitude <= std::numeric_limits<float>::max()))
            return DecodedAudio::nonFinite;

        peak = std::max (peak, magnitude);
    }

    if (! floatingPointSource && peak > kMaxPeakOfFixedOrLossyAudio)
        return DecodedAudio::beyondFullScale;

    return DecodedAudio::playable;
}

} // namespace vd
