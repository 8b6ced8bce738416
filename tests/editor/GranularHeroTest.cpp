/*
 * Drives the granular view on a real, prepared processor and compares the parameters, cursor or
 * pixels that follow with values worked out by hand. A typical mouse test sets parameters, pins
 * the displayed position and spray with show(), starts a GestureLog, and then sends events
 * straight to the view's handlers. That order matters: the log counts from its construction, so
 * set-up writes stay out of it. The displayed values stand still during a gesture because no audio
 * block runs in between. Points come from waveAt(), which maps a source position of 0 to 1 onto
 * the wave area, 696 px wide in the default view.
 */
#include "editor/GranularHeroRig.h"
#include "support/VideoFixtures.h"

// The granular view's layout, its mouse, wheel and file drops, and its copy of the video
// frame, on a real processor.

namespace
{

using vd::test::GestureLog;
using vd::test::GranularHeroRig;

using Rect = juce::Rectangle<float>;

//==============================================================================
// Layout

struct LayoutCase
{
    // Becomes part of the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P, so it
    // may hold only letters, digits and underscores and must be unique within its suite. The same
    // goes for the other case structs here.
    const char* name;
    int width, height;
    Rect header, screen, wave, ruler, thumbnail, link;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the type. Without it a failure would print the raw bytes of the struct.
void PrintTo (const LayoutCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroLayout : public testing::TestWithParam<LayoutCase> {};

// The expected areas are whole pixels, so the float rectangles can be compared exactly. No sample
// is loaded, as the layout comes from the bounds alone.
TEST_P (GranularHeroLayout, AreasFollowTheBounds)
{
    const auto& c = GetParam();
    GranularHeroRig rig (c.width, c.height);
    const auto layout = rig.hero.getLayout();

    EXPECT_EQ (layout.header, c.header);
    EXPECT_EQ (layout.screen, c.screen);
    EXPECT_EQ (layout.wave, c.wave);
    EXPECT_EQ (layout.ruler, c.ruler);
    EXPECT_EQ (layout.thumbnail, c.thumbnail);
    EXPECT_EQ (layout.link, c.link);
}

// The main column is the width less 268 px: 1000 gives 732, and 200 is clamped to 0. The ruler
// hangs from the bottom, with its top 34 px above it (366 of 400, 66 of 100), and the screen ends
// 8 px above the ruler: 54 + 304 = 358, or 54 + 4 = 58.
INSTANTIATE_TEST_SUITE_P (Bounds, GranularHeroLayout, testing::Values (
    LayoutCase { "Wide", 1000, 400,
                 { 24, 20, 732, 20 }, { 24, 54, 732, 304 }, { 42, 76, 696, 260 }, { 24, 366, 732, 14 },
                 { 784, 20, 192, 108 }, { 784, 154, 192, 226 } },
    // 60 px of content: the picture takes it all, the screen keeps 4 px and the wave none.
    LayoutCase { "HundredPixelsHigh", 1000, 100,
                 { 24, 20, 732, 20 }, { 24, 54, 732, 4 }, { 42, 76, 696, 0 }, { 24, 66, 732, 14 },
                 { 784, 20, 192, 60 }, { 784, 80, 192, 0 } },
    // Narrower than the right column and its gap: the main column gets nothing.
    LayoutCase { "NarrowerThanTheColumn", 200, 400,
                 { 24, 20, 0, 20 }, { 24, 54, 0, 304 }, { 42, 76, 0, 260 }, { 24, 366, 0, 14 },
                 { 24, 20, 152, 108 }, { 24, 154, 152, 226 } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// Sweeps sizes on both sides of the points where areas run out of room. The main column has no
// width up to 268 px, for example, and the sweep goes on to 399. The assertion stops at the first
// bad size, which its message names.
TEST (GranularHeroLayoutSizes, NoAreaEverHasANegativeSize)
{
    GranularHeroRig rig;

    for (int width = 0; width <= 400; width += 7)
    {
        for (int height = 0; height <= 200; height += 5)
        {
            rig.hero.setSize (width, height);
            const auto layout = rig.hero.getLayout();

            for (const auto& area : { layout.header, layout.screen, layout.wave, layout.ruler, layout.thumbnail, layout.link })
                ASSERT_TRUE (area.getWidth() >= 0.0f && area.getHeight() >= 0.0f) << width << " x " << height;
        }
    }
}

//==============================================================================
// The mouse on the waveform

class GranularHeroMouse : public testing::Test
{
protected:
    // The rig is already built when this runs. The sample matters to the tests below: without a
    // source the view ignores presses and the wheel, as GranularHeroNoSource checks, and the
    // expected gestures would not come.
    void SetUp() override
    {
        if (VandrelProcessor::isMidiEffectBuild)
            GTEST_SKIP();

        rig.load (vd::test::texturedSample (2));
    }

    // GoogleTest builds a new fixture for each test, so parameters, displayed values and the
    // loaded sample do not carry over from one test to the next.
    GranularHeroRig rig;
};

TEST_F (GranularHeroMouse, PositionGrabKeepsTheModulationOffset)
{
    // Modulation shows the handle at 0.6 while the setting is 0.5.
    rig.set ("gr_position", 0.5f);
    // The spray window shown runs from 0.55 to 0.65, so the press at 0.3 below is well clear of
    // both edges and takes the position, not the spray.
    rig.show (0.6f, 0.1f);

    // Any button, any modifier keys: a press is a press.
    for (const auto modifiers : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                  juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier),
                                  juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier | juce::ModifierKeys::commandModifier) })
    {
        // The pass before this one left the setting at 0.4. Putting it back to 0.5 restores the
        // offset of -0.1 from the displayed 0.6, and doing so before the log is made keeps this
        // write out of the counts.
        rig.set ("gr_position", 0.5f);
        GestureLog log (rig.processor.apvts);

        rig.press (rig.waveAt (0.3f), modifiers);
        // The offset is added to the pointer's position: 0.3 - 0.1 = 0.2. The setting therefore
        // differs from the pointer by as much as it differed from the handle before the press.
        EXPECT_NEAR (rig.parameter ("gr_position"), 0.2f, 1.0e-5f) << "the press itself moves the setting";

        rig.drag (rig.waveAt (0.05f));
        // 0.05 - 0.1 would be -0.05.
        EXPECT_EQ (rig.parameter ("gr_position"), 0.0f) << "clamped";

        rig.drag (rig.waveAt (0.5f));
        // The offset outlives the clamped step: 0.5 - 0.1 = 0.4. Were it worked out again from the
        // clamped value, the setting would drift away from the pointer after touching an end.
        EXPECT_NEAR (rig.parameter ("gr_position"), 0.4f, 1.0e-5f);

        rig.release (rig.waveAt (0.5f));

        EXPECT_EQ (log.begins["gr_position"], 1);
        EXPECT_EQ (log.ends["gr_position"], 1);
        EXPECT_EQ (log.begins["gr_spray"], 0);
        EXPECT_EQ (log.writes["gr_spray"], 0);
        EXPECT_TRUE (log.writesOutsideGesture.empty());
        EXPECT_FALSE (log.overlapping);
    }
}

TEST_F (GranularHeroMouse, PointerBeyondTheWaveEndsClampsTheSetting)
{
    rig.set ("gr_position", 0.3f);
    // Shown and set position agree, so there is no offset and the results depend on the clamp
    // alone. Ten pixels outside the wave is about 0.014 beyond its end, and still within the
    // screen's margin of 18 px.
    rig.show (0.3f, 0.1f);
    const auto wave = rig.hero.getLayout().wave;

    // Still on the screen, but left and right of the wave area.
    rig.press ({ wave.getX() - 10.0f, wave.getCentreY() });
    EXPECT_EQ (rig.parameter ("gr_position"), 0.0f);

    rig.drag ({ wave.getRight() + 10.0f, wave.getCentreY() });
    EXPECT_EQ (rig.parameter ("gr_position"), 1.0f);

    // A drag may leave the view altogether and still holds its gesture.
    rig.drag ({ -200.0f, 900.0f });
    EXPECT_EQ (rig.parameter ("gr_position"), 0.0f);
    rig.release ({ -200.0f, 900.0f });
}

TEST_F (GranularHeroMouse, AWaveWithoutWidthTakesNoValue)
{
    // 30 px of screen leave the wave area no width: no position can be read off it.
    rig.hero.setSize (298, 400);
    // The screen is 298 - 268 = 30 px wide, while the wave needs 18 px of margin on either side,
    // 36 in all, so its width is clamped to 0. The two assertions below make sure that the presses
    // really meet a screen without a wave.
    const auto layout = rig.hero.getLayout();
    ASSERT_EQ (layout.wave.getWidth(), 0.0f);
    ASSERT_GT (layout.screen.getWidth(), 0.0f);
    rig.set ("gr_position", 0.3f);
    rig.set ("gr_spray", 0.1f);
    rig.show (0.3f, 0.1f);

    // The left end of the screen, the place of the empty wave area, and the last pixel column of
    // the screen.
    for (const auto x : { layout.screen.getX(), layout.wave.getX(), layout.screen.getRight() - 1.0f })
    {
        rig.press ({ x, layout.screen.getCentreY() });
        rig.drag ({ x + 3.0f, layout.screen.getCentreY() });
        rig.release ({ x + 3.0f, layout.screen.getCentreY() });
    }

    // Exact comparison is meant: not even a write of nearly the same value may happen.
    EXPECT_EQ (rig.parameter ("gr_position"), 0.3f);
    EXPECT_EQ (rig.parameter ("gr_spray"), 0.1f);
}

struct SprayEdgeCase
{
    const char* name;
    // The displayed spray, as a share of the source. On the 696 px wave 0.004 is about 2.8 px and
    // 0.005 about 3.5 px, so the two cases close in on the width from which a window has edges to
    // grab.
    float spray;
    bool grabsSpray;
};

void PrintTo (const SprayEdgeCase& c, std::ostream* os)    { *os << c.name; }

// WithParamInterface adds the parameter without bringing in a second testing::Test base, which
// TestWithParam would do next to GranularHeroMouse. The sample and the skip for MIDI effect builds
// come from the inherited SetUp.
class GranularHeroSprayEdge : public GranularHeroMouse, public testing::WithParamInterface<SprayEdgeCase> {};

TEST_P (GranularHeroSprayEdge, PressOnTheWindowEdge)
{
    const auto& c = GetParam();
    rig.set ("gr_position", 0.5f);
    rig.show (0.5f, c.spray);
    GestureLog log (rig.processor.apvts);

    // Exactly on the lower edge of the window.
    rig.press (rig.waveAt (0.5f - c.spray / 2.0f));
    rig.release (rig.waveAt (0.5f - c.spray / 2.0f));

    EXPECT_EQ (log.begins["gr_spray"], c.grabsSpray ? 1 : 0);
    EXPECT_EQ (log.begins["gr_position"], c.grabsSpray ? 0 : 1);
    // Whichever of the two gestures the press began, the release has ended it.
    EXPECT_EQ (log.begins["gr_spray"] + log.begins["gr_position"], log.ends["gr_spray"] + log.ends["gr_position"]);
}

INSTANTIATE_TEST_SUITE_P (Sprays, GranularHeroSprayEdge, testing::Values (
    SprayEdgeCase { "TooNarrowToHaveEdges", 0.004f, false },
    SprayEdgeCase { "JustWideEnough", 0.005f, true },
    SprayEdgeCase { "Wide", 0.3f, true }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

struct SprayDragCase
{
    const char* name;
    float position, spray;      // displayed
    float pressU, dragU;        // the press on an edge, then the drag
    // Twice the distance from the displayed position to the drag point, limited to 1. Dragging to
    // 0.2 around 0.5 gives 2 * 0.3 = 0.6; dragging to 0.9 around 0.3 would give 1.2 and becomes 1.
    float expected;
};

void PrintTo (const SprayDragCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroSprayDrag : public GranularHeroMouse, public testing::WithParamInterface<SprayDragCase> {};

TEST_P (GranularHeroSprayDrag, OneEdgeOfAWindowCentredOnTheDisplayedPosition)
{
    const auto& c = GetParam();
    // Only the displayed values are pinned and gr_position keeps its default, so the result shows
    // that the window is measured from the displayed centre. In the clamped case that centre is
    // 0.95, giving 2 * 0.2 = 0.4; the middle of the visible part, 0.925, would give 0.35.
    rig.show (c.position, c.spray);
    const auto positionBefore = rig.parameter ("gr_position");
    GestureLog log (rig.processor.apvts);

    rig.press (rig.waveAt (c.pressU));
    rig.drag (rig.waveAt (c.dragU));
    EXPECT_NEAR (rig.parameter ("gr_spray"), c.expected, 1.0e-5f);
    rig.release (rig.waveAt (c.dragU));

    EXPECT_EQ (log.begins["gr_spray"], 1);
    EXPECT_EQ (log.ends["gr_spray"], 1);
    EXPECT_EQ (log.begins["gr_position"], 0);
    EXPECT_EQ (rig.parameter ("gr_position"), positionBefore) << "a spray drag leaves the position alone";
    EXPECT_TRUE (log.writesOutsideGesture.empty());
}

INSTANTIATE_TEST_SUITE_P (Drags, GranularHeroSprayDrag, testing::Values (
    SprayDragCase { "LowerEdgeOutwards", 0.5f, 0.1f, 0.45f, 0.2f, 0.6f },
    SprayDragCase { "UpperEdgeBeyondOne", 0.3f, 0.1f, 0.35f, 0.9f, 1.0f },
    SprayDragCase { "UpperEdgeOntoTheCentre", 0.5f, 0.4f, 0.7f, 0.5f, 0.0f },
    // The window is clamped to 0.85..1: its upper edge sits at the wave's right end.
    SprayDragCase { "ClampedWindowAtTheEnd", 0.95f, 0.2f, 1.0f - 5.0f / 696.0f, 0.75f, 0.4f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (GranularHeroMouse, ReleaseEndsTheGestureOnce)
{
    rig.show (0.3f, 0.1f);
    GestureLog log (rig.processor.apvts);

    // The window shown ends at 0.35, so this press takes the position.
    rig.press (rig.waveAt (0.7f));
    EXPECT_EQ (log.open, "gr_position") << "the gesture stays open over the whole drag";

    for (const auto u : { 0.6f, 0.5f, 0.4f })
        rig.drag (rig.waveAt (u));

    rig.release (rig.waveAt (0.4f));
    // A second release must find no gesture to end, and the drag after it must find none to write
    // in.
    rig.release (rig.waveAt (0.4f));
    rig.drag (rig.waveAt (0.9f));

    EXPECT_EQ (log.begins["gr_position"], 1);
    EXPECT_EQ (log.ends["gr_position"], 1);
    EXPECT_EQ (log.writes["gr_position"], 4) << "the press and three drags; nothing after the release";
}

TEST_F (GranularHeroMouse, DestroyingTheViewMidDragEndsItsGesture)
{
    // Declared outside the inner block so that it outlives the second view and still hears the
    // gesture end that comes from the view's destruction.
    GestureLog log (rig.processor.apvts);

    {
        vd::ui::GranularHero hero (rig.processor);
        hero.setSize (1000, 400);
        rig.processor.displayPosition.store (0.3f);
        // Source position 0.8 in the layout of a 1000 x 400 view, whose wave starts at x = 42 and
        // is 696 px wide. The rig's press() cannot be used here, since it sends its events to the
        // rig's own view.
        const auto at = juce::Point<float> (42.0f + 0.8f * 696.0f, 200.0f);
        const auto now = juce::Time::getCurrentTime();
        hero.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0, 0, 0, 0,
                          &hero, &hero, now, at, now, 1, false });
        EXPECT_EQ (log.open, "gr_position");
    }

    EXPECT_EQ (log.begins["gr_position"], 1);
    EXPECT_EQ (log.ends["gr_position"], 1);
}

//==============================================================================
// The wheel

struct WheelCase
{
    const char* name;
    float start, deltaY, expected;
};

void PrintTo (const WheelCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroWheel : public GranularHeroMouse, public testing::WithParamInterface<WheelCase> {};

TEST_P (GranularHeroWheel, EachEventIsOneStepOfTheSpray)
{
    const auto& c = GetParam();
    rig.set ("gr_spray", c.start);
    rig.show (0.3f, 0.5f);      // the wheel starts from the setting, not from what is shown
    GestureLog log (rig.processor.apvts);

    // A step is 0.15 times the wheel's delta: 0.1 + 0.2 * 0.15 = 0.13. A full step down from 0.1
    // would reach -0.05 and stops at 0; one up from 0.9 would reach 1.05 and stops at 1. A delta
    // of 0 leaves the value alone but still opens and closes a gesture.
    rig.wheel (rig.waveAt (0.8f), c.deltaY);

    EXPECT_NEAR (rig.parameter ("gr_spray"), c.expected, 1.0e-5f);
    EXPECT_EQ (log.begins["gr_spray"], 1);
    EXPECT_EQ (log.ends["gr_spray"], 1);
    EXPECT_TRUE (log.open.isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Steps, GranularHeroWheel, testing::Values (
    WheelCase { "SmallStepUp", 0.1f, 0.2f, 0.13f },
    WheelCase { "FullStepDownStopsAtZero", 0.1f, -1.0f, 0.0f },
    WheelCase { "StopsAtOne", 0.9f, 1.0f, 1.0f },
    WheelCase { "SideWaysOnly", 0.4f, 0.0f, 0.4f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (GranularHeroMouse, WheelOffTheScreenDoesNothing)
{
    GestureLog log (rig.processor.apvts);
    const auto layout = rig.hero.getLayout();

    for (const auto& area : { layout.header, layout.ruler, layout.thumbnail, layout.link })
        rig.wheel (area.getCentre(), 1.0f);

    // In the outer margin, which belongs to none of the areas.
    rig.wheel ({ 5.0f, 5.0f }, 1.0f);

    EXPECT_EQ (log.writes["gr_spray"], 0);
    EXPECT_EQ (log.begins["gr_spray"], 0);
}

TEST_F (GranularHeroMouse, WheelDuringADragEndsTheDragsGestureFirst)
{
    rig.show (0.3f, 0.1f);
    GestureLog log (rig.processor.apvts);

    rig.press (rig.waveAt (0.7f));
    // The position gesture is still open here. It has to end before the spray's begins, or the log
    // would report an overlap; the release that follows then has nothing left to end, which keeps
    // the count of ends at 1.
    rig.wheel (rig.waveAt (0.7f), 0.2f);
    rig.release (rig.waveAt (0.7f));

    EXPECT_FALSE (log.overlapping);
    EXPECT_EQ (log.begins["gr_position"], 1);
    EXPECT_EQ (log.ends["gr_position"], 1);
    EXPECT_EQ (log.begins["gr_spray"], 1);
    EXPECT_EQ (log.ends["gr_spray"], 1);
    EXPECT_TRUE (log.writesOutsideGesture.empty());
}

//==============================================================================
// Without a source

struct NoSourceCase
{
    const char* name;
    bool live;
    int liveSamples;    // side-chain input recorded before the test
};

void PrintTo (const NoSourceCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroNoSource : public testing::TestWithParam<NoSourceCase> {};

TEST_P (GranularHeroNoSource, PressesDragsAndTheWheelDoNothing)
{
    if (VandrelProcessor::isMidiEffectBuild)
        GTEST_SKIP();

    const auto& c = GetParam();
    GranularHeroRig rig;
    rig.set ("gr_source", c.live ? 1.0f : 0.0f);
    // The source is chosen first so that the live input is recorded. A column takes 800 samples,
    // so 1000 samples complete one and leave 200 over; that single column is not yet enough for
    // the view to react. With 0 samples no block runs at all.
    rig.play (c.liveSamples, [] (int64_t) { return 0.3f; });

    if (c.live)
    {
        ASSERT_EQ (rig.processor.granular.overviewCount.load(), 1) << "one column of 800 samples recorded";
    }

    // Comes after play() because real audio blocks publish values of their own. The window runs
    // from 0.4 to 0.6, so the positions tried below include both edges, the centre and the open
    // wave.
    rig.show (0.5f, 0.2f);
    GestureLog log (rig.processor.apvts);

    for (const auto u : { 0.1f, 0.4f, 0.5f, 0.6f, 0.9f })
    {
        rig.move (rig.waveAt (u));
        EXPECT_EQ (rig.hero.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor)) << u;

        rig.press (rig.waveAt (u));
        rig.drag (rig.waveAt (1.0f - u));
        rig.release (rig.waveAt (1.0f - u));
        rig.wheel (rig.waveAt (u), 1.0f);
    }

    // Empty maps mean that no parameter was touched at all. Looking up a count with [] would
    // insert an entry of zero, so such a check must not come before these two.
    EXPECT_TRUE (log.writes.empty());
    EXPECT_TRUE (log.begins.empty());
}

INSTANTIATE_TEST_SUITE_P (Sources, GranularHeroNoSource, testing::Values (
    NoSourceCase { "NoSampleLoaded", false, 0 },
    NoSourceCase { "LiveInputWithOneColumn", true, 1000 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// Cursor

struct CursorCase
{
    const char* name;
    // A function of the layout and not a point, because the cases are set up before a view exists
    // whose areas could be asked for.
    std::function<juce::Point<float> (const vd::ui::GranularHero::Layout&)> where;
    juce::MouseCursor::StandardCursorType cursor;
};

void PrintTo (const CursorCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroCursor : public GranularHeroMouse, public testing::WithParamInterface<CursorCase> {};

TEST_P (GranularHeroCursor, ShowsWhatAPressWouldDo)
{
    const auto& c = GetParam();
    rig.show (0.5f, 0.2f);      // window edges at 0.4 and 0.6

    rig.move (c.where (rig.hero.getLayout()));
    EXPECT_EQ (rig.hero.getMouseCursor(), juce::MouseCursor (c.cursor));
}

// The point at source position u, moved sideways by dx pixels, so that a case can state its
// distance from a window edge in pixels whatever the wave's width.
juce::Point<float> onWave (const vd::ui::GranularHero::Layout& layout, float u, float dx = 0.0f)
{
    return { layout.wave.getX() + u * layout.wave.getWidth() + dx, layout.wave.getCentreY() };
}

// The grab distance of an edge is bracketed at 7 px: 6.75 px past the edge at 0.6 still shows the
// resize cursor, 7.25 px no longer does. Areas include their left and top sides but not their
// right one, which the corner of the picture and the right edge of the screen check.
INSTANTIATE_TEST_SUITE_P (Places, GranularHeroCursor, testing::Values (
    CursorCase { "Picture", [] (const auto& l) { return l.thumbnail.getCentre(); }, juce::MouseCursor::PointingHandCursor },
    CursorCase { "PictureTopLeftCorner", [] (const auto& l) { return l.thumbnail.getTopLeft(); }, juce::MouseCursor::PointingHandCursor },
    CursorCase { "Waveform", [] (const auto& l) { return onWave (l, 0.2f); }, juce::MouseCursor::CrosshairCursor },
    CursorCase { "ScreenMarginAboveTheWave", [] (const auto& l) { return juce::Point<float> (l.screen.getCentreX(), l.screen.getY() + 2.0f); },
                 juce::MouseCursor::CrosshairCursor },
    CursorCase { "OnTheLowerEdge", [] (const auto& l) { return onWave (l, 0.4f); }, juce::MouseCursor::LeftRightResizeCursor },
    CursorCase { "JustInsideSevenPixelsOfTheUpperEdge", [] (const auto& l) { return onWave (l, 0.6f, 6.75f); }, juce::MouseCursor::LeftRightResizeCursor },
    CursorCase { "JustBeyondSevenPixelsOfTheUpperEdge", [] (const auto& l) { return onWave (l, 0.6f, 7.25f); }, juce::MouseCursor::CrosshairCursor },
    CursorCase { "Header", [] (const auto& l) { return l.header.getCentre(); }, juce::MouseCursor::NormalCursor },
    CursorCase { "Routes", [] (const auto& l) { return l.link.getCentre(); }, juce::MouseCursor::NormalCursor },
    CursorCase { "ScreenRightEdgeIsOutside", [] (const auto& l) { return juce::Point<float> (l.screen.getRight(), l.screen.getCentreY()); },
                 juce::MouseCursor::NormalCursor }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// The picture

TEST_F (GranularHeroMouse, ClickOnThePictureOpensTheVideoViewAndStartsNoDrag)
{
    int opened = 0;
    GestureLog log (rig.processor.apvts);
    const auto picture = rig.hero.getLayout().thumbnail;

    // No callback: nothing at all happens, and the following drag over the screen moves nothing.
    rig.press (picture.getCentre());
    // Had the press on the picture started a drag, this move over the waveform would write the
    // position.
    rig.drag (rig.waveAt (0.8f));
    rig.release (rig.waveAt (0.8f));
    EXPECT_TRUE (log.writes.empty());
    EXPECT_TRUE (log.begins.empty());

    rig.hero.onOpenVideoView = [&] { ++opened; };
    rig.press (picture.getTopLeft());
    rig.drag (rig.waveAt (0.8f));
    rig.release (rig.waveAt (0.8f));
    EXPECT_EQ (opened, 1);
    EXPECT_TRUE (log.writes.empty());

    rig.press ({ picture.getRight(), picture.getCentreY() });
    EXPECT_EQ (opened, 1) << "the picture's right edge is outside it";
}

//==============================================================================
// Dropped files

struct DropCase
{
    const char* name;
    juce::StringArray files;
    bool interested;
};

void PrintTo (const DropCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroDrops : public testing::TestWithParam<DropCase> {};

TEST_P (GranularHeroDrops, EveryDroppedFileGoesToTheEditorInOrder)
{
    const auto& c = GetParam();
    GranularHeroRig rig;
    juce::StringArray received;
    rig.hero.onFileDropped = [&] (const juce::File& file) { received.add (file.getFullPathName()); };

    EXPECT_EQ (rig.hero.isInterestedInFileDrag (c.files), c.interested);

    rig.hero.fileDragEnter (c.files, 10, 10);
    // The view's interest does not filter the drop: a lone PDF is turned down above and is still
    // handed on here, as choosing what to do with a file is left to the callback.
    rig.hero.filesDropped (c.files, 10, 10);
    EXPECT_EQ (received, c.files) << "also files that are neither audio nor video";
}

// One file with a known extension is enough for interest, and case does not count: clip.MOV makes
// up for the PDF beside it. A file merely called wav has no extension and is not recognised.
INSTANTIATE_TEST_SUITE_P (Files, GranularHeroDrops, testing::Values (
    DropCase { "TextThenWave", { "/tmp/notes.txt", "/tmp/loop.wav" }, true },
    DropCase { "OnlyAPdf", { "/tmp/manual.pdf" }, false },
    DropCase { "PdfThenVideo", { "/tmp/manual.pdf", "/tmp/clip.MOV" }, true },
    DropCase { "EveryAudioKind", { "/a/1.wave", "/a/2.aif", "/a/3.aiff", "/a/4.aifc", "/a/5.flac", "/a/6.caf",
                                   "/a/7.mp3", "/a/8.m4a", "/a/9.ogg", "/a/10.m4v", "/a/11.mp4" }, true },
    DropCase { "NoExtension", { "/tmp/wav" }, false }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (GranularHeroDropsWithoutCallback, ADropOnlyClearsTheOutline)
{
    GranularHeroRig rig;
    // Taken before any drag, as the reference for the pixel at (1, 200). That point lies in the
    // margin at the left side, halfway down and outside the layout's areas, so the outline is what
    // changes it.
    const auto background = rig.render();

    rig.hero.fileDragEnter ({ "/tmp/loop.wav" }, 10, 10);
    EXPECT_NE (rig.render().getPixelAt (1, 200), background.getPixelAt (1, 200)) << "outline while a file hovers";

    // No onFileDropped is set. Calling an empty std::function would throw, so the view has to get
    // through the drop without it and still take the outline away.
    rig.hero.filesDropped ({ "/tmp/loop.wav" }, 10, 10);
    EXPECT_EQ (rig.render().getPixelAt (1, 200), background.getPixelAt (1, 200));

    rig.hero.fileDragEnter ({ "/tmp/loop.wav" }, 10, 10);
    rig.hero.fileDragExit ({ "/tmp/loop.wav" });
    EXPECT_EQ (rig.render().getPixelAt (1, 200), background.getPixelAt (1, 200));
}

//==============================================================================
// The video picture follows the decoder's newest frame

TEST (GranularHeroFrame, ThePictureIsTheNewestFrameUntilTheVideoCloses)
{
    GranularHeroRig rig;
    juce::String error;
    ASSERT_TRUE (rig.processor.loadVideo (vd::test::numberedFramesVideo(), error)) << error;
    ASSERT_TRUE (vd::test::waitUntil ([&] { return rig.processor.decoder.getLatestFrame() != nullptr; }));

    // Hold the video still: without the analyser nothing asks for new frames.
    rig.processor.analyzer.stop();
    // Gives work that was already under way time to finish, so that the frame fetched next is also
    // the one the view draws.
    vd::test::pumpMessagesFor (300);
    const auto frame = rig.processor.decoder.getLatestFrame();
    rig.hero.update ({});       // no bars over the picture

    const auto picture = rig.hero.getLayout().thumbnail;
    const auto image = rig.render();
    // The first pixel of the frame's middle row: 64 * 48 / 2 = 1536, the start of row 24. It
    // stands for the whole frame, since the same colour is expected at two different places in the
    // picture.
    const auto colour = juce::Colour (frame->pixels[(size_t) (frame->width * frame->height / 2)]);
    // The view lays black at 18 % over the picture, which leaves 82 % of each channel: 200 becomes
    // 164. The tolerance of 3 leaves room for rounding and scaling.
    const auto shown = colour.overlaidWith (juce::Colours::black.withAlpha (0.18f));
    EXPECT_TRUE (vd::test::coloursNear (image.getPixelAt ((int) picture.getCentreX(), (int) picture.getCentreY() + 20), shown, 3));

    // 64 × 48 is 4:3: 144 × 108 in the middle, the stage colour at the sides.
    EXPECT_TRUE (vd::test::coloursNear (image.getPixelAt ((int) picture.getX() + 20, (int) picture.getCentreY()), vd::ui::colours::stage, 1));
    // The side strips are (192 - 144) / 2 = 24 px wide, so 20 px from either side is still stage
    // colour and 26 px is just inside the picture.
    EXPECT_TRUE (vd::test::coloursNear (image.getPixelAt ((int) picture.getX() + 26, (int) picture.getCentreY() + 20), shown, 3));
    EXPECT_TRUE (vd::test::coloursNear (image.getPixelAt ((int) picture.getRight() - 20, (int) picture.getCentreY()), vd::ui::colours::stage, 1));

    rig.processor.unloadVideo();
    // The view takes over what it shows in update(), so closing the video has to be followed by
    // one before the next render.
    rig.hero.update ({});
    EXPECT_TRUE (vd::test::coloursNear (rig.render().getPixelAt ((int) picture.getCentreX(), (int) picture.getCentreY() + 20),
                                        vd::ui::colours::stage, 1)) << "no video, no picture";

    // Undoes the stop() above. The checks in between are EXPECTs, which do not leave the test when
    // they fail, so this line is reached even then.
    rig.processor.analyzer.start();
}

} // namespace
