#pragma once

#include <juce_core/juce_core.h>

namespace vd
{

/** Rates outside 1 kHz to 768 kHz come only from damaged or hostile headers; a buffer
    sized from one of them could ask for more memory than the machine has. */
constexpr double kMinSampleRate = 1000.0;
constexpr double kMaxSampleRate = 768000.0;

bool isSupportedSampleRate (double rate) noexcept;

/** A rate as the messages show it, in whole hertz: "2000000000 Hz". */
juce::String describeSampleRate (double rate);

/** Integer PCM never passes full scale and lossy codecs stay within a few dB of it, so
    louder audio from either is a damaged file decoded into noise. Only files that store
    floating-point samples may honestly go further. */
constexpr float kMaxPeakOfFixedOrLossyAudio = 2.0f;   // +6 dBFS

enum class DecodedAudio
{
    playable,
    nonFinite,        // NaN or infinity: would poison every filter and delay it reaches
    beyondFullScale   // past +6 dBFS from a source that cannot honestly produce it
};

/** Checks decoded samples before they may play. */
DecodedAudio checkDecodedAudio (const float* samples, size_t count, bool floatingPointSource) noexcept;

} // namespace vd
