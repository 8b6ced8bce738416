/*
 * Checks that the canvas's own image matches the decoder's newest frame after update(). A test
 * opens a video through the fixture, waits until the decoder has a frame, hands the canvas a
 * snapshot without bars, and compares image and serial with the frame it waited for. The serial
 * links the steps: it tells a new frame from one already copied, and 0 means the canvas holds
 * none. A frame may arrive some time after open(), so update() must come after the wait.
 */
#include "editor/VideoCanvas.h"
#include "support/BarSnapshots.h"
#include "support/ParameterHost.h"
#include "support/VideoCanvasTestAccess.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

// The canvas's copy of the decoder's newest frame, made from real videos by a real decoder.

namespace
{

using Access = vd::ui::VideoCanvasTestAccess;
using FramePtr = std::shared_ptr<const vd::VideoFrame>;

class VideoCanvasFrame : public testing::Test
{
protected:
    /** Opens `file` at its start and waits for its first frame. */
    FramePtr open (const juce::File& file)
    {
        decoder.requestedTime = 0.0;
        juce::String error;
        EXPECT_TRUE (decoder.open (file, error)) << error;
        // Any serial above 0 will do here. A caller that has to tell a second video's frame from
        // the first's compares the serials itself, as FrameOfAnotherSizeGetsANewImage does.
        return newFrameAfter (0);
    }

    /** Waits for a frame with a serial above `serial`; null when none comes. */
    FramePtr newFrameAfter (uint64_t serial)
    {
        FramePtr frame;
        vd::test::waitUntil ([&]
        {
            frame = decoder.getLatestFrame();
            return frame != nullptr && frame->serial > serial;
        });
        // The wait can also end by running out of time, with `frame` null or still the old one, so
        // the condition is tested again.
        return frame != nullptr && frame->serial > serial ? frame : nullptr;
    }

    /** The word at (x, y) of an ARGB image, as it lies in memory. */
    static uint32_t wordAt (const juce::Image& image, int x, int y)
    {
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
        return *reinterpret_cast<const uint32_t*> (bitmap.getPixelPointer (x, y));
    }

    // Overwrites pixel (0, 0). A juce::Image is a handle to shared pixels, so writing through a
    // const copy also changes what the canvas holds.
    static void stamp (const juce::Image& image, uint32_t word)
    {
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
        *reinterpret_cast<uint32_t*> (bitmap.getPixelPointer (0, 0)) = word;
    }

    /** Whether the image holds exactly the frame's words, row by row. */
    static testing::AssertionResult holdsFrame (const juce::Image& image, const vd::VideoFrame& frame)
    {
        // Format and size come first: the loops below read one 32-bit word per frame pixel and
        // would run past a smaller image.
        if (! image.isValid() || image.getFormat() != juce::Image::ARGB
            || image.getWidth() != frame.width || image.getHeight() != frame.height)
            return testing::AssertionFailure() << "image " << image.getWidth() << " x " << image.getHeight()
                                               << " for a frame of " << frame.width << " x " << frame.height;

        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
            {
                const auto word = *reinterpret_cast<const uint32_t*> (bitmap.getPixelPointer (x, y));
                // The frame's rows are packed without gaps, while getPixelPointer follows the
                // image's own row stride. In a frame 160 wide, pixel (3, 2) is word 2 * 160 + 3 =
                // 323.
                const auto expected = frame.pixels[(size_t) (y * frame.width + x)];

                if (word != expected)
                    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << word
                                                       << ", the frame says " << expected;
            }

        return testing::AssertionSuccess();
    }

    vd::test::ParameterHost parameters;
    vd::VideoDecoder decoder;
    // Built from the two members above, so it has to stay below them: members are constructed in
    // order of declaration and destroyed in reverse.
    vd::ui::VideoCanvas canvas { parameters.state, decoder };
};

TEST_F (VideoCanvasFrame, CopiesTheNewestFrameWordForWord)
{
    const auto frame = open (vd::test::smallVideo());
    ASSERT_NE (frame, nullptr);

    canvas.update (vd::test::snapshotOf ({}));

    EXPECT_TRUE (holdsFrame (Access::frameImage (canvas), *frame));
    EXPECT_EQ (Access::frameSerial (canvas), frame->serial);
}

TEST_F (VideoCanvasFrame, CopiesOnlyWhenTheSerialChangesIntoTheSameImage)
{
    const auto first = open (vd::test::smallVideo());
    ASSERT_NE (first, nullptr);
    canvas.update (vd::test::snapshotOf ({}));

    const auto image = Access::frameImage (canvas);   // shares the canvas's pixels
    // Identifies the storage. `image` keeps it alive, so an equal pointer later means the same
    // storage, not a new one at a reused address.
    const auto pixels = image.getPixelData();

    // The same frame again: nothing is copied over a mark left in the image.
    constexpr uint32_t mark = 0x12345678;
    stamp (image, mark);
    canvas.update (vd::test::snapshotOf ({}));
    EXPECT_EQ (wordAt (Access::frameImage (canvas), 0, 0), mark);
    EXPECT_EQ (Access::frameImage (canvas).getPixelData(), pixels);

    // A later frame of the same size is copied into the same image.
    decoder.requestedTime = 0.5;
    // Waiting past the first serial keeps the poll from returning the frame that was already
    // copied.
    const auto second = newFrameAfter (first->serial);
    ASSERT_NE (second, nullptr);
    canvas.update (vd::test::snapshotOf ({}));

    EXPECT_EQ (Access::frameImage (canvas).getPixelData(), pixels);
    EXPECT_EQ (Access::frameSerial (canvas), second->serial);
    // This covers pixel (0, 0) too, so the mark must have been overwritten.
    EXPECT_TRUE (holdsFrame (Access::frameImage (canvas), *second));
}

TEST_F (VideoCanvasFrame, FrameOfAnotherSizeGetsANewImage)
{
    const auto first = open (vd::test::smallVideo());
    ASSERT_NE (first, nullptr);
    canvas.update (vd::test::snapshotOf ({}));
    const auto old = Access::frameImage (canvas);   // kept, so its memory cannot come back

    const auto second = open (vd::test::silentVideo());
    ASSERT_NE (second, nullptr);
    // Were the count to restart with each video, the second frame could carry the serial the
    // canvas already holds, and a copy made only on a changed serial would be skipped.
    ASSERT_GT (second->serial, first->serial) << "serials keep rising across videos";
    canvas.update (vd::test::snapshotOf ({}));

    EXPECT_NE (Access::frameImage (canvas).getPixelData(), old.getPixelData());
    EXPECT_EQ (Access::frameImage (canvas).getWidth(), 160);
    EXPECT_TRUE (holdsFrame (Access::frameImage (canvas), *second));
}

TEST_F (VideoCanvasFrame, WithoutAFrameTheImageIsEmptyUntilTheNextOneComes)
{
    canvas.update (vd::test::snapshotOf ({}));
    EXPECT_FALSE (Access::frameImage (canvas).isValid()) << "nothing opened yet";
    EXPECT_EQ (Access::frameSerial (canvas), 0u);

    const auto first = open (vd::test::smallVideo());
    ASSERT_NE (first, nullptr);
    canvas.update (vd::test::snapshotOf ({}));
    ASSERT_TRUE (Access::frameImage (canvas).isValid());

    decoder.close();
    canvas.update (vd::test::snapshotOf ({}));
    EXPECT_FALSE (Access::frameImage (canvas).isValid()) << "closed";
    EXPECT_EQ (Access::frameSerial (canvas), 0u);

    // The same video again: with the serial back at 0, its frame counts as new whatever was shown
    // before closing.
    const auto again = open (vd::test::smallVideo());
    ASSERT_NE (again, nullptr);
    canvas.update (vd::test::snapshotOf ({}));
    EXPECT_EQ (Access::frameSerial (canvas), again->serial);
    EXPECT_TRUE (holdsFrame (Access::frameImage (canvas), *again));
}

} // namespace
