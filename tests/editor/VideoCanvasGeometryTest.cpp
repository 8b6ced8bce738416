#include "editor/VideoCanvas.h"
#include "support/BarSnapshots.h"
#include "support/ParameterHost.h"
#include "support/VideoCanvasTestAccess.h"

#include <gtest/gtest.h>

// Where the canvas puts the picture and the bars, and what lies under a point.

namespace
{

using vd::test::barAt;
using vd::test::barBetween;
using vd::test::snapshotOf;
using Access = vd::ui::VideoCanvasTestAccess;
using vd::ui::VideoCanvas;

struct Canvas
{
    Canvas (int width, int height, int frameWidth = 0, int frameHeight = 0)
    {
        canvas.setSize (width, height);

        if (frameWidth > 0)
            Access::setFrameImage (canvas, juce::Image (juce::Image::ARGB, frameWidth, frameHeight, true));
    }

    vd::test::ParameterHost parameters;
    vd::VideoDecoder decoder;
    VideoCanvas canvas { parameters.state, decoder };
};

//==============================================================================
struct AreaCase
{
    const char* what;
    int width, height, frameWidth, frameHeight;
    juce::Rectangle<float> expected;
};

void PrintTo (const AreaCase& c, std::ostream* os)    { *os << c.what; }

class VideoCanvasArea : public testing::TestWithParam<AreaCase> {};

TEST_P (VideoCanvasArea, FitsTheFrameShapeCentredInTheCanvas)
{
    const auto& c = GetParam();
    Canvas rig (c.width, c.height, c.frameWidth, c.frameHeight);
    const auto area = Access::videoArea (rig.canvas);

    EXPECT_NEAR (area.getX(), c.expected.getX(), 1.0e-3f) << c.what;
    EXPECT_NEAR (area.getY(), c.expected.getY(), 1.0e-3f) << c.what;
    EXPECT_NEAR (area.getWidth(), c.expected.getWidth(), 1.0e-3f) << c.what;
    EXPECT_NEAR (area.getHeight(), c.expected.getHeight(), 1.0e-3f) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Shapes, VideoCanvasArea, testing::Values (
    AreaCase { "no frame: 16:9, full width", 756, 426, 0, 0, { 0.0f, 0.375f, 756.0f, 425.25f } },
    AreaCase { "16:9 frame", 756, 426, 640, 360, { 0.0f, 0.375f, 756.0f, 425.25f } },
    AreaCase { "4:3 frame: full height", 756, 426, 320, 240, { 94.0f, 0.0f, 568.0f, 426.0f } },
    AreaCase { "9:16 frame: tall, centred across", 756, 426, 180, 320, { 258.1875f, 0.0f, 239.625f, 426.0f } },
    AreaCase { "4:3 frame in a tall canvas", 300, 600, 320, 240, { 0.0f, 187.5f, 300.0f, 225.0f } },
    AreaCase { "no frame, canvas of the same shape", 640, 360, 0, 0, { 0.0f, 0.0f, 640.0f, 360.0f } }));

TEST (VideoCanvasMapping, ScreenAndNormalisedPointsMapBothWaysWithoutClamping)
{
    for (const auto frameWidth : { 0, 320, 180 })
    {
        Canvas rig (756, 426, frameWidth, frameWidth == 320 ? 240 : 320);
        const auto area = Access::videoArea (rig.canvas);

        EXPECT_EQ (Access::toScreen (rig.canvas, 0.0f, 0.0f), area.getTopLeft());
        EXPECT_NEAR (Access::toScreen (rig.canvas, 1.0f, 1.0f).getDistanceFrom (area.getBottomRight()), 0.0f, 1.0e-3f);

        for (const auto p : { juce::Point<float> (0.25f, 0.8f), juce::Point<float> (0.5f, 0.5f),
                              juce::Point<float> (-0.2f, 1.3f), juce::Point<float> (1.5f, -0.75f) })
        {
            const auto screen = Access::toScreen (rig.canvas, p.x, p.y);
            EXPECT_NEAR (screen.x, area.getX() + p.x * area.getWidth(), 1.0e-3f);
            EXPECT_NEAR (screen.y, area.getY() + p.y * area.getHeight(), 1.0e-3f);

            const auto back = Access::toNormalised (rig.canvas, screen);
            EXPECT_NEAR (back.x, p.x, 1.0e-5f) << "frame width " << frameWidth;
            EXPECT_NEAR (back.y, p.y, 1.0e-5f) << "frame width " << frameWidth;
        }
    }
}

//==============================================================================
// A 640 × 360 canvas without a frame: a normalised point (x, y) lies at (640 x, 360 y).
//   bar 1: horizontal, (160, 180) to (480, 180)
//   bar 2: vertical, (320, 90) to (320, 270), crossing bar 1 at (320, 180)
//   bar 3: vertical, (480, 108) to (480, 252), through bar 1's second end
//   bar 4: switched off, (64, 36) to (256, 36)
vd::ScanSnapshot crossingBars()
{
    auto snapshot = snapshotOf ({ barBetween ({ 0.25f, 0.5f }, { 0.75f, 0.5f }),
                                  barBetween ({ 0.5f, 0.25f }, { 0.5f, 0.75f }),
                                  barBetween ({ 0.75f, 0.3f }, { 0.75f, 0.7f }),
                                  barBetween ({ 0.1f, 0.1f }, { 0.4f, 0.1f }) });
    snapshot.bars[3].enabled = false;
    return snapshot;
}

struct HitCase
{
    const char* what;
    int selected;
    juce::Point<float> point;
    int bar, part;
};

void PrintTo (const HitCase& c, std::ostream* os)    { *os << c.what; }

class VideoCanvasHitTest : public testing::TestWithParam<HitCase> {};

TEST_P (VideoCanvasHitTest, FindsTheBarPartUnderAPoint)
{
    const auto& c = GetParam();
    Canvas rig (640, 360);
    rig.canvas.update (crossingBars());
    rig.canvas.setSelectedBar (c.selected);

    const auto hit = Access::hitTest (rig.canvas, c.point);
    EXPECT_EQ (hit.bar, c.bar) << c.what;
    EXPECT_EQ (hit.part, c.part) << c.what;
}

constexpr int none = VideoCanvas::noPart, body = VideoCanvas::body,
              first = VideoCanvas::firstEnd, second = VideoCanvas::secondEnd;

INSTANTIATE_TEST_SUITE_P (Points, VideoCanvasHitTest, testing::Values (
    // End points reach 11 px, strictly; beyond an end the body does not reach.
    HitCase { "10.9 px beyond the second end", 0, { 490.9f, 180.0f }, 0, second },
    HitCase { "11 px beyond the second end", 0, { 491.0f, 180.0f }, -1, none },
    HitCase { "10.9 px before the first end", 0, { 149.1f, 180.0f }, 0, first },
    HitCase { "11 px before the first end", 0, { 149.0f, 180.0f }, -1, none },
    HitCase { "10.9 px off the first end, sideways", 0, { 160.0f, 190.9f }, 0, first },
    // The body reaches 8 px, strictly.
    HitCase { "7.9 px off the body", 0, { 240.0f, 187.9f }, 0, body },
    HitCase { "8 px off the body", 0, { 240.0f, 188.0f }, -1, none },
    HitCase { "on the body, away from the ends", 0, { 400.0f, 175.0f }, 0, body },
    // The selected bar's end wins over another bar's body under the same point...
    HitCase { "selected end over another body", 0, { 480.0f, 190.9f }, 0, second },
    HitCase { "that body when its bar is selected", 2, { 480.0f, 190.9f }, 2, body },
    HitCase { "the other body once the end is out of reach", 0, { 480.0f, 191.0f }, 2, body },
    // ...and where bodies cross, the selected bar wins, then the lower index.
    HitCase { "crossing, bar 1 selected", 0, { 320.0f, 180.0f }, 0, body },
    HitCase { "crossing, bar 2 selected", 1, { 320.0f, 180.0f }, 1, body },
    HitCase { "crossing, bar 3 selected", 2, { 320.0f, 180.0f }, 0, body },
    HitCase { "crossing, switched-off bar 4 selected", 3, { 320.0f, 180.0f }, 0, body },
    // A switched-off bar is never hit, though it holds a position.
    HitCase { "on the switched-off bar's body", 0, { 160.0f, 36.0f }, -1, none },
    HitCase { "on the switched-off bar's end", 3, { 256.0f, 36.0f }, -1, none },
    HitCase { "empty space", 0, { 600.0f, 20.0f }, -1, none }));

TEST (VideoCanvasHitTestShortBars, SecondEndBeforeFirstAndNoBodyWithoutLength)
{
    Canvas rig (640, 360);

    // Ends 10 px apart: a point between them is within reach of both; the second wins.
    rig.canvas.update (snapshotOf ({ barBetween ({ 100.0f / 640.0f, 0.5f }, { 110.0f / 640.0f, 0.5f }) }));
    EXPECT_EQ (Access::hitTest (rig.canvas, { 105.0f, 180.0f }).part, second);
    EXPECT_EQ (Access::hitTest (rig.canvas, { 95.0f, 180.0f }).part, first);

    // A bar of no length on screen has ends but no body.
    rig.canvas.update (snapshotOf ({ barBetween ({ 0.5f, 0.5f }, { 0.5f, 0.5f }) }));
    EXPECT_EQ (Access::hitTest (rig.canvas, { 320.0f, 190.9f }).part, second);
    EXPECT_EQ (Access::hitTest (rig.canvas, { 320.0f, 191.0f }).bar, -1);
}

TEST (VideoCanvasHitTestFrames, BarsMapThroughTheFrameShape)
{
    // With a 4:3 frame in a 756 × 426 canvas the picture spans x 94..662: a bar at the
    // frame's right edge lies at x 662, not at the canvas's.
    Canvas rig (756, 426);
    rig.canvas.update (snapshotOf ({ barAt (1.0f, 0.5f, 90.0f, 0.5f) }));
    Access::setFrameImage (rig.canvas, juce::Image (juce::Image::ARGB, 320, 240, true));

    EXPECT_EQ (Access::hitTest (rig.canvas, { 662.0f, 213.0f }).part, body);
    EXPECT_EQ (Access::hitTest (rig.canvas, { 662.0f, 319.5f }).part, second);
    EXPECT_EQ (Access::hitTest (rig.canvas, { 740.0f, 213.0f }).bar, -1);
}

//==============================================================================
TEST (VideoCanvasHistory, KeepsTheLastTwelvePositionsOfEveryBar)
{
    Canvas rig (640, 360);

    // Fourteen updates; bar 2 is switched off and still remembered.
    for (int i = 1; i <= 14; ++i)
    {
        auto snapshot = snapshotOf ({ barBetween ({ 0.0f, 0.0f }, { (float) i, 0.0f }),
                                      barBetween ({ 0.0f, (float) i }, { 0.0f, 0.0f }) });
        snapshot.bars[1].enabled = false;
        rig.canvas.update (snapshot);

        const auto& history = Access::history (rig.canvas, 0);
        EXPECT_EQ (history.count, std::min (i, 12));
        EXPECT_EQ (history.head, i % 12);
        EXPECT_EQ (history.entries[(size_t) history.head].x1, (float) i);
    }

    for (int bar = 0; bar < 2; ++bar)
    {
        const auto& history = Access::history (rig.canvas, bar);

        // Oldest first: updates 3 to 14.
        for (int k = 0; k < 12; ++k)
        {
            const auto& entry = history.fromOldest (k);
            EXPECT_EQ (bar == 0 ? entry.x1 : entry.y0, (float) (k + 3)) << "bar " << bar << ", entry " << k;
        }
    }

    // Bars never given a position hold zeros.
    EXPECT_EQ (Access::history (rig.canvas, 3).count, 12);
    EXPECT_EQ (Access::history (rig.canvas, 3).fromOldest (0).x1, 0.0f);
}

} // namespace
