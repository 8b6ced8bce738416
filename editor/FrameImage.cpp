/*
 * Brings an image held by the caller up to date with the decoder's latest frame, using the
 * caller's serial to skip a frame already copied.
 */
#include "editor/FrameImage.h"

#include <cstring>

namespace vd::ui
{

void refreshFrameImage (const VideoDecoder& decoder, juce::Image& image, uint64_t& serial)
{
    const auto frame = decoder.getLatestFrame();
    // The pixel count must match the size exactly, as the row copies below read width x height
    // words unchecked.
    const auto usable = frame != nullptr && frame->width > 0 && frame->height > 0
                        && frame->pixels.size() == (size_t) frame->width * (size_t) frame->height;

    if (! usable)
    {
        image = {};
        serial = 0;
        return;
    }

    if (frame->serial == serial)
        return;

    serial = frame->serial;

    // The image is reused while the size holds, and not cleared, since every pixel is overwritten.
    if (! image.isValid() || image.getWidth() != frame->width || image.getHeight() != frame->height)
        image = juce::Image (juce::Image::ARGB, frame->width, frame->height, false);

    // The frame's words are laid out in memory as an ARGB image's pixels: one block copy per row.
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    const auto rowBytes = (size_t) frame->width * sizeof (uint32_t);

    for (int y = 0; y < frame->height; ++y)
        std::memcpy (bitmap.getLinePointer (y), frame->pixels.data() + (size_t) y * (size_t) frame->width, rowBytes);
}

} // namespace vd::ui
