#include "video/PictureScaler.h"

#include "video/FFmpeg.h"

namespace vd
{

namespace
{
    // Bilinear in swscale widens its taps with the shrink factor, so a 1080p picture
    // shrunk three times still averages every source pixel.
    constexpr int kScaleFlags = SWS_BILINEAR;
}

PictureScaler::~PictureScaler()
{
    sws_freeContext (context);
}

bool PictureScaler::scale (const AVFrame& picture, int width, int height, uint32_t* destination, int rowWords)
{
    if (picture.width <= 0 || picture.height <= 0 || picture.data[0] == nullptr || width <= 0 || height <= 0)
        return false;

    if (! prepareContext (picture, width, height))
        return false;

    uint8_t* planes[4] = { reinterpret_cast<uint8_t*> (destination), nullptr, nullptr, nullptr };
    const int strides[4] = { rowWords * 4, 0, 0, 0 };

    return sws_scale (context, picture.data, picture.linesize, 0, picture.height, planes, strides) == height;
}

bool PictureScaler::prepareContext (const AVFrame& picture, int width, int height)
{
    if (context != nullptr && picture.width == sourceWidth && picture.height == sourceHeight && picture.format == sourceFormat
        && picture.colorspace == colourSpace && picture.color_range == colourRange
        && width == destinationWidth && height == destinationHeight)
        return true;

    sws_freeContext (context);
    context = sws_getContext (picture.width, picture.height, (AVPixelFormat) picture.format,
                              width, height, AV_PIX_FMT_BGRA, kScaleFlags, nullptr, nullptr, nullptr);

    if (context == nullptr)
        return false;

    applyColourDetails (picture);

    sourceWidth = picture.width;
    sourceHeight = picture.height;
    sourceFormat = picture.format;
    colourSpace = picture.colorspace;
    colourRange = picture.color_range;
    destinationWidth = width;
    destinationHeight = height;
    return true;
}

void PictureScaler::applyColourDetails (const AVFrame& picture)
{
    int* inverseTable = nullptr;
    int* table = nullptr;
    int sourceRange = 0, destinationRange = 0, brightness = 0, contrast = 0, saturation = 0;

    if (sws_getColorspaceDetails (context, &inverseTable, &sourceRange, &table, &destinationRange,
                                  &brightness, &contrast, &saturation) < 0)
        return;

    // An untagged range keeps what the new context took from the pixel format (full
    // for FFmpeg's JPEG formats, limited for the others).
    if (picture.color_range == AVCOL_RANGE_JPEG)
        sourceRange = 1;
    else if (picture.color_range == AVCOL_RANGE_MPEG)
        sourceRange = 0;

    // An untagged or unknown matrix gives FFmpeg's default, BT.601.
    sws_setColorspaceDetails (context, sws_getCoefficients (picture.colorspace), sourceRange,
                              table, destinationRange, brightness, contrast, saturation);
}

} // namespace vd
