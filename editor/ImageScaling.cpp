#include "editor/ImageScaling.h"

#include <cstdint>
#include <vector>

namespace vd::ui
{

namespace
{
    constexpr int weightBits = 8;
    constexpr uint32_t weightOne = 1u << weightBits;

    /** a + (b - a) × weight / 256, on all four 8-bit channels of two pixels at once: red and
        blue, then alpha and green, each pair in one 32-bit word with room to multiply. */
    inline uint32_t blend (uint32_t a, uint32_t b, uint32_t weight) noexcept
    {
        const auto inverse = weightOne - weight;
        const auto redBlue = (((a & 0x00ff00ffu) * inverse + (b & 0x00ff00ffu) * weight) >> weightBits) & 0x00ff00ffu;
        const auto alphaGreen = (((a >> 8) & 0x00ff00ffu) * inverse + ((b >> 8) & 0x00ff00ffu) * weight) & 0xff00ff00u;
        return redBlue | alphaGreen;
    }

    struct Tap
    {
        int first, second;
        uint32_t weight;   // of the second, 0..256
    };

    /** Where each destination pixel's centre falls among the source pixels. */
    std::vector<Tap> tapsFor (int sourceSize, int destinationSize)
    {
        std::vector<Tap> taps ((size_t) destinationSize);
        const auto step = (double) sourceSize / (double) destinationSize;

        for (int i = 0; i < destinationSize; ++i)
        {
            const auto position = juce::jlimit (0.0, (double) (sourceSize - 1), ((double) i + 0.5) * step - 0.5);
            const auto first = (int) position;
            taps[(size_t) i] = { first, juce::jmin (first + 1, sourceSize - 1),
                                 (uint32_t) juce::roundToInt ((position - first) * weightOne) };
        }

        return taps;
    }
}

void scaleBilinear (const juce::Image& source, const juce::Image& destination)
{
    if (! source.isValid() || ! destination.isValid())
        return;

    jassert (source.getFormat() == juce::Image::ARGB && destination.getFormat() == juce::Image::ARGB);

    const auto width = destination.getWidth();
    const auto columns = tapsFor (source.getWidth(), width);
    const auto rows = tapsFor (source.getHeight(), destination.getHeight());

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (destination, juce::Image::BitmapData::writeOnly);

    // Each source row is stretched across once and kept while the destination rows
    // between it and the next one are blended from the pair.
    std::vector<uint32_t> stretched (2 * (size_t) width);
    int stretchedRows[2] { -1, -1 };

    const auto stretchedRow = [&] (int sourceRow) -> const uint32_t*
    {
        for (int slot = 0; slot < 2; ++slot)
            if (stretchedRows[slot] == sourceRow)
                return stretched.data() + (size_t) slot * (size_t) width;

        // Reuse the slot holding the row further up: rows are asked for top to bottom.
        const auto slot = stretchedRows[0] < stretchedRows[1] ? 0 : 1;
        const auto* pixels = reinterpret_cast<const uint32_t*> (in.getLinePointer (sourceRow));
        auto* row = stretched.data() + (size_t) slot * (size_t) width;

        for (const auto& column : columns)
            *row++ = blend (pixels[column.first], pixels[column.second], column.weight);

        stretchedRows[slot] = sourceRow;
        return stretched.data() + (size_t) slot * (size_t) width;
    };

    for (int y = 0; y < destination.getHeight(); ++y)
    {
        const auto& row = rows[(size_t) y];
        const auto* upper = stretchedRow (row.first);
        const auto* lower = stretchedRow (row.second);
        auto* target = reinterpret_cast<uint32_t*> (out.getLinePointer (y));

        for (int x = 0; x < width; ++x)
            target[x] = blend (upper[x], lower[x], row.weight);
    }
}

} // namespace vd::ui
