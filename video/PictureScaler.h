#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

struct AVFrame;
struct SwsContext;

namespace vd
{

/** Shrinks decoded pictures of any pixel format into BGRA words (blue in the low byte,
    alpha 255 in the high byte), honouring the picture's colour matrix and range. */
class PictureScaler
{
public:
    PictureScaler() = default;
    ~PictureScaler();

    /** Scales `picture` to `width` × `height` pixels into `destination`, whose rows lie
        `rowWords` words apart. Rows must leave room for padding: the scaler may write up
        to `kRowPadding` words past a row's last pixel, and `kRowPadding` more past the last
        row. Returns false when the picture cannot be converted. */
    bool scale (const AVFrame& picture, int width, int height, uint32_t* destination, int rowWords);

    /** Words beyond each row (and beyond the last row) that `scale` may write. */
    static constexpr int kRowPadding = 16;

private:
    SwsContext* context = nullptr;
    SwsContext* configured = nullptr;
    int configuredColourSpace = -1;
    int configuredRange = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureScaler)
};

} // namespace vd
