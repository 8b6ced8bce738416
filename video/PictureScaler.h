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
    bool prepareContext (const AVFrame& picture, int width, int height);
    void applyColourDetails (const AVFrame& picture);

    // A context serves one source size, format, colour matrix and range and one
    // destination size. FFmpeg makes every context with its default matrix (BT.601), so
    // the picture's own are set on each context made here, right after making it.
    // (Comparing context addresses cannot tell: a new one may reuse the old address.)
    SwsContext* context = nullptr;
    int sourceWidth = 0, sourceHeight = 0, sourceFormat = -1, colourSpace = -1, colourRange = -1;
    int destinationWidth = 0, destinationHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureScaler)
};

} // namespace vd
