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

    context = sws_getCachedContext (context, picture.width, picture.height, (AVPixelFormat) picture.format,
                                    width, height, AV_PIX_FMT_BGRA, kScaleFlags, nullptr, nullptr, nullptr);

    if (context == nullptr)
        return false;

    // The colour matrix and range belong to the picture; a new context forgets them.
    if (context != configured || picture.colorspace != configuredColourSpace || picture.color_range != configuredRange)
    {
        int* inverseTable = nullptr;
        int* table = nullptr;
        int sourceRange = 0, destinationRange = 0, brightness = 0, contrast = 0, saturation = 0;

        if (sws_getColorspaceDetails (context, &inverseTable, &sourceRange, &table, &destinationRange,
                                      &brightness, &contrast, &saturation) >= 0)
        {
            if (picture.color_range == AVCOL_RANGE_JPEG)
                sourceRange = 1;
            else if (picture.color_range == AVCOL_RANGE_MPEG)
                sourceRange = 0;

            sws_setColorspaceDetails (context, sws_getCoefficients (picture.colorspace), sourceRange,
                                      table, destinationRange, brightness, contrast, saturation);
        }

        configured = context;
        configuredColourSpace = picture.colorspace;
        configuredRange = picture.color_range;
    }

    uint8_t* planes[4] = { reinterpret_cast<uint8_t*> (destination), nullptr, nullptr, nullptr };
    const int strides[4] = { rowWords * 4, 0, 0, 0 };

    return sws_scale (context, picture.data, picture.linesize, 0, picture.height, planes, strides) == height;
}

} // namespace vd
