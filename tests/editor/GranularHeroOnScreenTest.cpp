#include "editor/GranularHeroRig.h"
#include "support/ScreenPointer.h"

// The granular view in a window of its own on the (virtual) display, worked through
// JUCE's whole mouse path: hovering, presses, drags, the wheel and a click. Suites named
// "OnScreen" take turns with each other on the display.

namespace
{

using vd::test::GestureLog;
using vd::test::GranularHeroRig;

class GranularHeroOnScreen : public testing::Test
{
protected:
    GranularHeroOnScreen()
    {
        rig.load (vd::test::texturedSample (2));
        rig.set ("gr_position", 0.3f);
        rig.set ("gr_spray", 0.1f);
        rig.show (0.3f, 0.1f);      // the spray window runs from 0.25 to 0.35
    }

    void SetUp() override
    {
        if (VandrelProcessor::isMidiEffectBuild)
            GTEST_SKIP();
    }

    juce::MouseCursor cursor()              { return rig.hero.getMouseCursor(); }

    GranularHeroRig rig;
    vd::test::ScreenPointer pointer { rig.hero, { 60, 60 } };
    const float wavePixel = 1.0f / rig.hero.getLayout().wave.getWidth();
};

TEST_F (GranularHeroOnScreen, HandDragsThePositionTurnsTheSprayAndOpensTheVideoView)
{
    GestureLog log (rig.processor.apvts);

    // Over the waveform: the crosshair. The press brings the setting under the pointer,
    // the drag follows it, and one gesture spans them.
    ASSERT_TRUE (pointer.hover (rig.hero, rig.waveAt (0.7f)));
    EXPECT_EQ (cursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));

    pointer.press (rig.hero, rig.waveAt (0.7f));
    EXPECT_NEAR (rig.parameter ("gr_position"), 0.7f, wavePixel);
    EXPECT_EQ (log.open, "gr_position");

    pointer.dragTo (rig.hero, rig.waveAt (0.5f));
    EXPECT_NEAR (rig.parameter ("gr_position"), 0.5f, wavePixel);
    pointer.release();

    EXPECT_EQ (log.begins["gr_position"], 1);
    EXPECT_EQ (log.ends["gr_position"], 1);
    EXPECT_GE (log.writes["gr_position"], 10) << "every move of the drag";

    // One notch of a wheel over the screen: one step of the spray, in a gesture of its own.
    pointer.turnWheel (rig.hero, rig.waveAt (0.5f), 50.0f / 256.0f);
    EXPECT_NEAR (rig.parameter ("gr_spray"), 0.1f + 50.0f / 256.0f * 0.15f, 1.0e-4f);
    EXPECT_EQ (log.begins["gr_spray"], 1);
    EXPECT_EQ (log.ends["gr_spray"], 1);

    // Over the picture: the pointing hand, and a click asks for the video view.
    int opened = 0;
    rig.hero.onOpenVideoView = [&] { ++opened; };
    const auto picture = rig.hero.getLayout().thumbnail.getCentre();
    ASSERT_TRUE (pointer.hover (rig.hero, picture));
    EXPECT_EQ (cursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    pointer.click (rig.hero, picture);
    EXPECT_EQ (opened, 1);

    EXPECT_FALSE (log.overlapping);
    EXPECT_TRUE (log.writesOutsideGesture.empty());
    EXPECT_EQ (log.writes["gr_spray"], 1);
}

TEST_F (GranularHeroOnScreen, HandTakesASprayEdge)
{
    GestureLog log (rig.processor.apvts);

    // Press on the window's upper edge and pull it out to 0.45: a window of 0.3.
    ASSERT_TRUE (pointer.hover (rig.hero, rig.waveAt (0.35f)));
    EXPECT_EQ (cursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    pointer.press (rig.hero, rig.waveAt (0.35f));
    pointer.dragTo (rig.hero, rig.waveAt (0.45f));
    EXPECT_NEAR (rig.parameter ("gr_spray"), 0.3f, 2.0f * wavePixel);
    pointer.release();

    EXPECT_EQ (log.begins["gr_spray"], 1);
    EXPECT_EQ (log.ends["gr_spray"], 1);
    EXPECT_EQ (log.begins["gr_position"], 0);
    EXPECT_EQ (rig.parameter ("gr_position"), 0.3f);
}

TEST_F (GranularHeroOnScreen, LeavingClearsTheHover)
{
    // The knob grows under the pointer and shrinks back once it leaves the view.
    const auto knobEdge = juce::Point<float> (rig.hero.getLayout().wave.getX() + 0.3f * rig.hero.getLayout().wave.getWidth() - 5.0f,
                                              rig.hero.getLayout().screen.getY() + 12.0f);
    const auto resting = rig.render().getPixelAt ((int) knobEdge.x, (int) knobEdge.y);

    ASSERT_TRUE (pointer.hover (rig.hero, rig.waveAt (0.8f)));
    EXPECT_NE (rig.render().getPixelAt ((int) knobEdge.x, (int) knobEdge.y), resting);

    ASSERT_TRUE (pointer.leave());
    EXPECT_EQ (rig.render().getPixelAt ((int) knobEdge.x, (int) knobEdge.y), resting);
}

} // namespace
