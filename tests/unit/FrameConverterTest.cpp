#include "video/FrameConverter.h"
#include "video/VideoTrackReader.h"

#include "support/VideoFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using vd::test::ColourCoding;

/** A colour fixture's first picture, decoded and kept for converting, with how the
    ffmpeg command shows it. */
struct ColourPicture
{
    ColourPicture (ColourCoding coding, int w, int h, const char* scaleOptions)
        : file (vd::test::colourPatchesVideo (coding, w, h)), width (w), height (h)
    {
        int errorCode = 0;

        if (reader.open (file, errorCode) == vd::VideoTrackReader::Opened::yes && reader.startReading (0.0, 1.0 / 30.0))
            picture = reader.readNext();

        reference = vd::test::ffmpegFirstFrame (file, file.getFileNameWithoutExtension(), width, height, scaleOptions);
    }

    juce::File file;
    int width, height;
    vd::VideoTrackReader reader;
    const vd::VideoPicture* picture = nullptr;
    std::vector<uint32_t> reference;
};

// One converter, as the decoder keeps it across videos, turns pictures of other sizes
// and other colour tags in turn. Each new size needs a new scaling context, which must
// get the picture's colour matrix and range again, whatever address FFmpeg gives it.
TEST (FrameConverter, EveryPictureKeepsItsColourMatrixAndRangeAcrossSizeChanges)
{
    ColourPicture limited (ColourCoding::bt709Limited, 160, 120, ":in_range=tv:in_color_matrix=bt709");
    ColourPicture limitedSmall (ColourCoding::bt709Limited, 96, 64, ":in_range=tv:in_color_matrix=bt709");
    ColourPicture fullSmall (ColourCoding::bt709Full, 96, 64, ":in_range=pc:in_color_matrix=bt709");
    ColourPicture untagged (ColourCoding::untagged, 160, 120, ":in_range=tv:in_color_matrix=bt601");

    vd::FrameConverter converter;
    int step = 0;

    for (auto* source : { &limited, &limitedSmall, &limited, &limitedSmall, &fullSmall, &untagged, &limited, &fullSmall })
    {
        ASSERT_NE (source->picture, nullptr) << source->file.getFileName();

        vd::VideoFrame frame;
        ASSERT_TRUE (converter.convert (*source->picture, frame));
        ASSERT_EQ (frame.width, source->width);
        ASSERT_EQ (frame.height, source->height);
        ASSERT_EQ (source->reference.size(), frame.pixels.size());

        for (int quadrant = 0; quadrant < 4; ++quadrant)
            for (const auto shift : { 16, 8, 0 })
                EXPECT_NEAR (vd::test::patchMean (frame.pixels, frame.width, frame.height, quadrant, shift),
                             vd::test::patchMean (source->reference, frame.width, frame.height, quadrant, shift), 2.5)
                    << "step " << step << ", " << source->file.getFileName() << ", quadrant " << quadrant << ", bit " << shift;

        ++step;
    }
}

} // namespace
