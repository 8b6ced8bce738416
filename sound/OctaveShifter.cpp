/*
 * Writes each sample into a ring buffer and sums two faded reads of it. prepare() has to run
 * before process(), because until then the buffer is empty. reset() keeps the sizes and clears
 * only the signal and the positions.
 */
#include "sound/OctaveShifter.h"

#include <algorithm>
#include <cmath>

namespace vd
{

void OctaveShifter::prepare (double sampleRate)
{
    // At 48000 Hz this gives 0.045 * 48000 = 2160 samples, and the line becomes nextPowerOfTwo
    // (4320) = 8192 long.
    window = juce::jlimit (512.0f, 8192.0f, (float) (0.045 * sampleRate));

    // The line holds at least two windows, so the slower tap never reads what the
    // faster one is about to overwrite.
    const auto length = juce::nextPowerOfTwo (2 * (int) window);
    buffer.assign ((size_t) length, 0.0f);
    mask = length - 1;
    writeIndex = 0;
    delay = 0.0f;
}

void OctaveShifter::reset()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    delay = 0.0f;
}

float OctaveShifter::process (float x) noexcept
{
    const auto w = writeIndex;
    const auto halfWindow = 0.5f * window;
    auto* line = buffer.data();

    line[w] = x;

    const auto d1 = delay;
    auto d2 = delay + halfWindow;

    if (d2 >= window)
        d2 -= window;

    const auto g1 = std::sin (juce::MathConstants<float>::pi * d1 / window);
    const auto g2 = std::sin (juce::MathConstants<float>::pi * d2 / window);

    const auto readTap = [line, w, this] (float tapDelay)
    {
        const auto position = (float) w - tapDelay;
        // floor() rounds negative positions down too: w = 0 with a delay of 3 gives p = -3, which
        // the mask wraps to length - 3.
        const auto p = (int) std::floor (position);
        const auto frac = position - (float) p;
        const auto a = line[p & mask];
        const auto b = line[(p + 1) & mask];
        return a + frac * (b - a);
    };

    const auto tap1 = readTap (d1);
    const auto tap2 = readTap (d2);

    delay -= 1.0f;

    if (delay < 0.0f)
        delay += window;

    writeIndex = (w + 1) & mask;

    return tap1 * g1 * g1 + tap2 * g2 * g2;
}

} // namespace vd
