/*
 * Sends mouse, menu and file-drag input to the canvas and checks the parameter events, selection
 * calls and hover state that result. The base fixture joins a processor, a canvas with one drawn
 * bar and an event log; a derived one adds a window and pointer, and the parameterised suites
 * build on these two. A test that compares events empties the log with take() after its own set()
 * calls, acts, then compares the next take(), so the order of events counts as well as their
 * values. Bars are indexed from 0 in code, while case names and comments count from 1. The last
 * suite repeats the main actions on a tree that lacks some parameters.
 */
#include "core/PluginProcessor.h"
#include "editor/Colours.h"
#include "editor/LookAndFeel.h"
#include "editor/VideoCanvas.h"
#include "support/BarSnapshots.h"
#include "support/EditorImages.h"
#include "support/ParameterHost.h"
#include "support/ParameterEvents.h"
#include "support/ScreenPointer.h"
#include "support/SetParameter.h"
#include "support/TreeHost.h"
#include "support/VideoCanvasTestAccess.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

// The canvas under a mouse: events go through the window's peer, as the windowing
// system's own do, and land on the real parameters of a real processor, where a
// listener hears every gesture and value as a host would. Suites named "OnScreen" show
// the canvas in a window on the display; they take turns with other such tests.

namespace
{

using vd::test::began;
using vd::test::ended;
using vd::test::wrote;
using vd::test::ParameterEvent;
using Access = vd::ui::VideoCanvasTestAccess;
using vd::ui::VideoCanvas;
using Events = std::vector<ParameterEvent>;

// Gives the parameter ID for a bar counted from 0, so id (0, "x") belongs to what the comments
// call bar 1.
juce::String id (int bar, const char* suffix)
{
    return vd::pid::barId (bar, suffix);
}

/** Closes any menu a test left open, so none outlives its test. */
void closeMenus()
{
    // Closing a menu is finished through the message queue, so messages are pumped for a moment,
    // but only if there was a menu to dismiss.
    if (juce::PopupMenu::dismissAllActiveMenus())
        vd::test::pumpMessagesFor (50);
}

// Drawn position and parameters differ on purpose in this fixture: a drag's result shows which of
// the two it started from.
class VideoCanvasEdits : public testing::Test
{
protected:
    // On a 640 × 360 canvas without a frame a normalised point (x, y) lies at (640 x, 360 y).
    // Bar 1 is drawn centred, from (160, 180) to (480, 180), while its parameters say it
    // sits at (0.4, 0.6): a sweep moves it away from where the user put it.
    VideoCanvasEdits()
    {
        canvas.setLookAndFeel (&lookAndFeel);
        canvas.setSize (640, 360);
        // Records each call rather than the latest bar, so a test can also see a selection
        // reported twice or not at all.
        canvas.onBarSelected = [this] (int bar) { selections.push_back (bar); };

        set (id (0, "on"), 1.0f);
        set (id (0, "x"), 0.4f);
        set (id (0, "y"), 0.6f);
        set (id (0, "angle"), 0.0f);
        set (id (0, "length"), 0.5f);
        // The canvas draws and hit-tests this snapshot, not the parameters set above. Tests that
        // need the bar elsewhere, or gone, pass another one.
        canvas.update (vd::test::snapshotOf ({ vd::test::barAt (0.5f, 0.5f, 0.0f, 0.5f) }));

        // Starts listening last, so the setup writes above are not in the log.
        heard.emplace (processor);
    }

    ~VideoCanvasEdits() override
    {
        // Menus go before the look-and-feel is taken away, because an open one may still be
        // drawing with it.
        closeMenus();
        canvas.setLookAndFeel (nullptr);
    }

    // Changes made here after the constructor can reach the log too, hence the take() that follows
    // in tests comparing events.
    void set (const juce::String& parameterId, float value)
    {
        vd::test::setParameter (processor.apvts, parameterId, value);
    }

    // Reads the value in the parameter's own range, not normalised to 0..1. The ID must exist in
    // the tree: getRawParameterValue returns null for an unknown one, and it is dereferenced here.
    float get (const juce::String& parameterId)
    {
        return processor.apvts.getRawParameterValue (parameterId)->load();
    }

    /** The events heard since the fixture was set up, or since the last call. */
    Events take()
    {
        // A moved-from vector is valid but its contents are unspecified, so clear() is what
        // guarantees that the next call starts empty.
        auto events = std::move (heard->events);
        heard->events.clear();
        return events;
    }

    // Declared first and so destroyed last: the canvas and the event log are both built on it.
    VandrelProcessor processor;
    vd::ui::LookAndFeel lookAndFeel;   // as the editor gives it to its children; the bar menu takes it
    VideoCanvas canvas { processor.apvts, processor.decoder };
    // Optional so that the constructor can create it after its own parameter writes.
    std::optional<vd::test::ParameterEvents> heard;
    std::vector<int> selections;
};

/** The same canvas in a window of its own on the display, under its pointer. */
class VideoCanvasOnScreen : public VideoCanvasEdits
{
protected:
    /** Makes the canvas's window the active one, as a click into it would. A menu closes
        itself at once in a program none of whose windows is active. */
    void activate()
    {
        // The windowing system may grant focus late or ignore a request, so it is asked for again
        // on each poll until the peer reports it, for up to 5 seconds.
        vd::test::waitUntil ([this]
        {
            canvas.getPeer()->grabFocus();
            return canvas.getPeer()->isFocused();
        }, 5000);
    }

    // Files dragged over the window from another program, as the display hands them over.
    bool dragFiles (const juce::StringArray& files)         { return canvas.getPeer()->handleDragMove ({ files, {}, { 300, 200 } }); }
    // A drag that leaves needs no position, while the move and the drop give (300, 200), which
    // lies inside the 640 × 360 canvas.
    void dragFilesAway (const juce::StringArray& files)     { canvas.getPeer()->handleDragExit ({ files, {}, {} }); }
    bool dropFiles (const juce::StringArray& files)         { return canvas.getPeer()->handleDragDrop ({ files, {}, { 300, 200 } }); }

    // Constructed after the base constructor has sized the canvas, and destroyed before the base
    // destructor runs.
    vd::test::ScreenPointer pointer { canvas };
};

/** Checks a drag's events: both gestures begun at the press, then nothing but pairs of
    writes in `suffixes` order, then both gestures ended at the release. */
void expectOneGesturePerParameter (const Events& events, const juce::String& a, const juce::String& b)
{
    // Guards the indexing below, where size() - 2 would wrap around on an empty list. A failed
    // ASSERT leaves this helper, not the test that called it.
    ASSERT_GE (events.size(), 4u);
    EXPECT_EQ (events[0], began (a));
    EXPECT_EQ (events[1], began (b));
    EXPECT_EQ (events[events.size() - 2], ended (a));
    EXPECT_EQ (events[events.size() - 1], ended (b));

    // Two begins and two ends are not writes. Eight events, for example, leave four writes at
    // indices 2 to 5.
    const auto writes = events.size() - 4;
    EXPECT_GT (writes, 0u);
    EXPECT_EQ (writes % 2, 0u) << "writes come in pairs";

    for (size_t i = 2; i < events.size() - 2; ++i)
    {
        EXPECT_EQ (events[i].kind, ParameterEvent::change) << "event " << i;
        // Writes start at index 2, so even indices belong to `a` and odd ones to `b`.
        EXPECT_EQ (events[i].id, i % 2 == 0 ? a : b) << "event " << i;
    }
}

//==============================================================================
struct BodyDrag
{
    const char* what;
    // Both in canvas pixels, and `release` may lie outside the canvas.
    juce::Point<float> press, release;
    // The parameter values expected after the release, in the range 0 to 1.
    float x, y;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo (const BodyDrag& c, std::ostream* os)    { *os << c.what; }

class VideoCanvasBodyDragOnScreen : public VideoCanvasOnScreen, public testing::WithParamInterface<BodyDrag> {};

TEST_P (VideoCanvasBodyDragOnScreen, MovesTheBarByTheMouseFromItsParametersInOneGesture)
{
    const auto& c = GetParam();
    pointer.press (canvas, c.press);
    pointer.dragTo (canvas, c.release);
    // One gesture for x and one for y. They must still be open here, before the release, and be
    // gone afterwards.
    EXPECT_EQ (Access::openGestures (canvas), 2u) << "held open while the button is down";
    pointer.release();

    const auto events = take();
    expectOneGesturePerParameter (events, id (0, "x"), id (0, "y"));
    EXPECT_NEAR (get (id (0, "x")), c.x, 1.0e-5f) << c.what;
    EXPECT_NEAR (get (id (0, "y")), c.y, 1.0e-5f) << c.what;
    EXPECT_EQ (Access::openGestures (canvas), 0u);
    // One press gives one selection call, however many moves follow.
    EXPECT_EQ (selections, std::vector<int> { 0 });
}

// The mouse's travel, divided by the picture's size, is added to the parameters. In the first case
// 64 / 640 = 0.1 and 36 / 360 = 0.1 turn (0.4, 0.6) into (0.5, 0.7); starting from the drawn
// centre would give (0.6, 0.6). Off centre, 32 px across adds 0.05, so the grab point itself does
// not matter. Far right, 680 / 640 would take x to 1.4625, and it stops at 1.
INSTANTIATE_TEST_SUITE_P (Moves, VideoCanvasBodyDragOnScreen, testing::Values (
    BodyDrag { "a tenth right and down", { 320, 180 }, { 384, 216 }, 0.5f, 0.7f },
    BodyDrag { "grabbed off centre", { 200, 182 }, { 232, 200 }, 0.45f, 0.65f },
    BodyDrag { "far right: x stops at 1", { 320, 180 }, { 1000, 180 }, 1.0f, 0.6f },
    BodyDrag { "below the picture: y stops at 1", { 320, 180 }, { 320, 400 }, 0.4f, 1.0f },
    BodyDrag { "up and left out of the window: both stop at 0", { 320, 180 }, { -300, -200 }, 0.0f, 0.0f }));

struct EndDrag
{
    const char* what;
    juce::Point<float> press, release;
    // Whether shift is held from the press on, which snaps the angle.
    bool shift;
    // Angle in degrees, negative when the second end points up; length as the end-to-end distance
    // in normalised picture units.
    float angle, length;
};

void PrintTo (const EndDrag& c, std::ostream* os)    { *os << c.what; }

class VideoCanvasEndDragOnScreen : public VideoCanvasOnScreen, public testing::WithParamInterface<EndDrag> {};

TEST_P (VideoCanvasEndDragOnScreen, TurnsAndStretchesTheBarAboutItsCentreInOneGesture)
{
    const auto& c = GetParam();
    // Shift is passed with the press alone; dragTo() is given no keys.
    pointer.press (canvas, c.press, juce::ModifierKeys (c.shift ? juce::ModifierKeys::shiftModifier : 0));
    pointer.dragTo (canvas, c.release);
    pointer.release();

    const auto events = take();
    expectOneGesturePerParameter (events, id (0, "angle"), id (0, "length"));
    EXPECT_NEAR (get (id (0, "angle")), c.angle, 1.0e-3f) << c.what;
    EXPECT_NEAR (get (id (0, "length")), c.length, 1.0e-4f) << c.what;

    // The end drag leaves the position alone.
    EXPECT_FLOAT_EQ (get (id (0, "x")), 0.4f);
    EXPECT_FLOAT_EQ (get (id (0, "y")), 0.6f);
}

// The offset from the centre (320, 180) is normalised before angle and length are taken. For (560,
// 300) that is (240 / 640, 120 / 360) = (0.375, 0.3333): the angle is 41.63 degrees, where raw
// pixels would give 26.57, and the length is twice the offset's, 1.00347. A dragged first end is
// mirrored through the centre, so down and left still reads -45. Lengths stop at 0.05 and 1.5.
// Shift snaps the angle to multiples of 15, as -9.18 to -15, and leaves the length unrounded.
INSTANTIATE_TEST_SUITE_P (Turns, VideoCanvasEndDragOnScreen, testing::Values (
    EndDrag { "second end up and right", { 480, 180 }, { 480, 90 }, false, -45.0f, 0.70711f },
    EndDrag { "first end down and left: the second end points away", { 160, 180 }, { 160, 270 }, false, -45.0f, 0.70711f },
    EndDrag { "second end straight up", { 480, 180 }, { 320, 0 }, false, -90.0f, 1.0f },
    EndDrag { "angle in picture units, not pixels", { 480, 180 }, { 560, 300 }, false, 41.6335f, 1.00347f },
    EndDrag { "onto the centre: shortest bar", { 480, 180 }, { 320, 180 }, false, 0.0f, 0.05f },
    EndDrag { "far away: longest bar", { 480, 180 }, { 2000, 180 }, false, 0.0f, 1.5f },
    EndDrag { "nearly left", { 480, 180 }, { 0, 185 }, false, 178.4089f, 1.00039f },
    EndDrag { "shift: -29 degrees snaps to -30", { 480, 180 }, { 480, 130 }, true, -30.0f, 0.57198f },
    EndDrag { "shift, first end: -9 degrees snaps to -15", { 160, 180 }, { 100, 200 }, true, -15.0f, 0.69642f },
    EndDrag { "shift: 178 degrees snaps to 180", { 480, 180 }, { 0, 185 }, true, 180.0f, 1.00039f }));

TEST_F (VideoCanvasOnScreen, AngleIsWrittenBeforeLength)
{
    pointer.press (canvas, { 480, 180 });
    // With 1 as the last argument the drag yields a single pair of writes, which makes six events
    // with the two begins and two ends.
    pointer.dragTo (canvas, { 480, 90 }, 1);
    pointer.release();

    const auto events = take();
    ASSERT_EQ (events.size(), 6u);
    EXPECT_EQ (events[2], wrote (id (0, "angle"), -45.0f));
    EXPECT_EQ (events[3], wrote (id (0, "length"), 0.70711f));
}

TEST_F (VideoCanvasOnScreen, ClickOnEmptySpaceKeepsTheSelectionAndStartsNothing)
{
    canvas.setSelectedBar (2);
    pointer.press (canvas, { 600, 40 });
    pointer.dragTo (canvas, { 500, 100 });
    pointer.release();

    EXPECT_TRUE (take().empty());
    EXPECT_EQ (Access::selectedBar (canvas), 2);
    // Also shows that setSelectedBar(), called from code above, does not report through
    // onBarSelected.
    EXPECT_TRUE (selections.empty());
}

TEST_F (VideoCanvasOnScreen, SwitchedOffBarCanBeNeitherHitNorDragged)
{
    auto snapshot = vd::test::snapshotOf ({ vd::test::barAt (0.5f, 0.5f, 0.0f, 0.5f) });
    // Switched off in the snapshot alone: the "on" parameter is still 1, so it is the drawn state
    // that decides what can be hit.
    snapshot.bars[0].enabled = false;
    canvas.update (snapshot);

    pointer.press (canvas, { 320, 180 });
    pointer.dragTo (canvas, { 400, 250 });
    pointer.release();

    EXPECT_TRUE (take().empty());
    EXPECT_TRUE (selections.empty());
}

TEST_F (VideoCanvasOnScreen, DragFollowsTheBarThroughTheAnalyser)
{
    // The whole loop: a drag writes parameters, the analyser measures the bar there, the
    // next snapshot draws it there and the mouse finds it there.
    set (id (0, "sweep"), 0.0f);
    // Puts the parameters where the bar is drawn, and the sweep set to 0 above keeps the bar
    // still, so the analyser's snapshot can be compared with a fixed point.
    set (id (0, "x"), 0.5f);
    set (id (0, "y"), 0.5f);

    const auto centreOf = [] (const vd::ScanSnapshot& s)
    {
        // A snapshot holds a bar's two ends; their mean is its centre.
        const auto& bar = s.bars[0];
        return juce::Point<float> ((bar.x0 + bar.x1) / 2.0f, (bar.y0 + bar.y1) / 2.0f);
    };

    vd::ScanSnapshot snapshot;
    // The analyser may take a moment to pick up new parameter values, so its snapshot is polled
    // until the bar is measured at the new place. Going on sooner could hand the canvas an older
    // position.
    ASSERT_TRUE (vd::test::waitUntil ([&]
    {
        processor.analyzer.copyGuiSnapshot (snapshot);
        return snapshot.bars[0].enabled && centreOf (snapshot).getDistanceFrom ({ 0.5f, 0.5f }) < 1.0e-5f;
    }));
    canvas.update (snapshot);

    pointer.press (canvas, { 320, 180 });
    pointer.dragTo (canvas, { 384, 216 });
    pointer.release();

    // The drag covered (64, 36) px, a tenth of the picture each way, which moves the centre from
    // (0.5, 0.5) to (0.6, 0.6).
    ASSERT_TRUE (vd::test::waitUntil ([&]
    {
        processor.analyzer.copyGuiSnapshot (snapshot);
        return centreOf (snapshot).getDistanceFrom ({ 0.6f, 0.6f }) < 1.0e-5f;
    }));
    canvas.update (snapshot);

    EXPECT_EQ (Access::hitTest (canvas, { 384, 216 }).part, VideoCanvas::body);
    // The bar now lies level at y 216, so its old centre is 36 px away and out of reach.
    EXPECT_EQ (Access::hitTest (canvas, { 320, 180 }).bar, -1);
}

//==============================================================================
// Double-click on empty space

struct DoubleClick
{
    const char* what;
    // The "on" state of the four bars before the click.
    std::array<bool, 4> on;
    int expectedBar;   // -1: nothing happens
};

void PrintTo (const DoubleClick& c, std::ostream* os)    { *os << c.what; }

class VideoCanvasDoubleClickOnScreen : public VideoCanvasOnScreen, public testing::WithParamInterface<DoubleClick> {};

TEST_P (VideoCanvasDoubleClickOnScreen, SwitchesOnTheFirstBarThatIsOffCentredAtTheClick)
{
    const auto& c = GetParam();

    for (int bar = 0; bar < 4; ++bar)
        set (id (bar, "on"), c.on[(size_t) bar] ? 1.0f : 0.0f);

    canvas.update (vd::test::snapshotOf ({}));   // nothing drawn: all is empty space
    // Kept from before the click, to show at the end that switching a bar on does not reset its
    // shape.
    std::array<float, 4> angles {}, lengths {};

    for (int bar = 0; bar < 4; ++bar)
    {
        angles[(size_t) bar] = get (id (bar, "angle"));
        lengths[(size_t) bar] = get (id (bar, "length"));
    }

    // Drops whatever the set() calls above put in the log.
    take();

    pointer.doubleClick (canvas, { 200, 100 });
    const auto events = take();

    if (c.expectedBar < 0)
    {
        EXPECT_TRUE (events.empty()) << c.what;
        EXPECT_TRUE (selections.empty());
        // There is no bar to check, and -1 must not be used as an array index below.
        return;
    }

    const auto bar = c.expectedBar;
    // The three gestures open together, enclose the writes and close together, whereas the menu's
    // choices get one gesture after another. The click at (200, 100) gives x = 200 / 640 = 0.3125
    // and y = 100 / 360.
    const Events expected { began (id (bar, "on")), began (id (bar, "x")), began (id (bar, "y")),
                            wrote (id (bar, "on"), 1.0f), wrote (id (bar, "x"), 0.3125f), wrote (id (bar, "y"), 100.0f / 360.0f),
                            ended (id (bar, "on")), ended (id (bar, "x")), ended (id (bar, "y")) };
    EXPECT_EQ (events, expected) << c.what;
    EXPECT_EQ (Access::selectedBar (canvas), bar);
    // A single entry: the presses land on empty space and select nothing, so the call comes from
    // the double-click.
    EXPECT_EQ (selections, std::vector<int> { bar });

    // Angle and length stay as they were stored.
    EXPECT_EQ (get (id (bar, "angle")), angles[(size_t) bar]);
    EXPECT_EQ (get (id (bar, "length")), lengths[(size_t) bar]);
}

// The lowest index that is off is taken, whatever follows it: with bar 1 alone on, index 1 is
// chosen although 2 and 3 are off as well.
INSTANTIATE_TEST_SUITE_P (Bars, VideoCanvasDoubleClickOnScreen, testing::Values (
    DoubleClick { "bar 1 off", { false, true, true, true }, 0 },
    DoubleClick { "only bar 1 on", { true, false, false, false }, 1 },
    DoubleClick { "bars 1 and 2 on", { true, true, false, false }, 2 },
    DoubleClick { "bar 3 the only one off", { true, true, false, true }, 2 },
    DoubleClick { "all on: nothing", { true, true, true, true }, -1 }));

TEST_F (VideoCanvasOnScreen, DoubleClickBesideThePictureSwitchesOnAtItsEdge)
{
    // A 640 × 480 canvas shows the 16:9 picture from y 60 to 420: above it, y is 0.
    canvas.setSize (640, 480);
    set (id (0, "on"), 0.0f);
    canvas.update (vd::test::snapshotOf ({}));
    take();

    // Here y maps to (30 - 60) / 360, about -0.083, and is held at 0, while x is inside the
    // picture and stays 600 / 640 = 0.9375.
    pointer.doubleClick (canvas, { 600, 30 });

    EXPECT_FLOAT_EQ (get (id (0, "on")), 1.0f);
    EXPECT_FLOAT_EQ (get (id (0, "x")), 600.0f / 640.0f);
    EXPECT_FLOAT_EQ (get (id (0, "y")), 0.0f);
}

TEST_F (VideoCanvasOnScreen, DoubleClickOnABarDoesNoMoreThanItsPresses)
{
    // Leaves a bar for a double-click to switch on, so the test would notice if this one were
    // treated as a click on empty space.
    set (id (1, "on"), 0.0f);
    canvas.setSelectedBar (3);
    take();
    pointer.doubleClick (canvas, { 320, 180 });

    // Each press opens and closes the drag's pair of gestures; nothing is written.
    const Events onePress { began (id (0, "x")), began (id (0, "y")), ended (id (0, "x")), ended (id (0, "y")) };
    // A double-click contains two presses, so the same four events are expected twice over.
    Events expected = onePress;
    expected.insert (expected.end(), onePress.begin(), onePress.end());
    EXPECT_EQ (take(), expected);
    // Both presses report bar 0, although the second finds it selected already: the callback
    // follows presses, not changes of selection.
    EXPECT_EQ (selections, (std::vector<int> { 0, 0 }));
}

//==============================================================================
// Hover and cursor

struct HoverCase
{
    const char* what;
    juce::Point<float> point;
    // The bar's index, or -1 with noPart when the point is over nothing.
    int bar, part;
    juce::MouseCursor::StandardCursorType cursor;
};

void PrintTo (const HoverCase& c, std::ostream* os)    { *os << c.what; }

class VideoCanvasHoverOnScreen : public VideoCanvasOnScreen, public testing::WithParamInterface<HoverCase> {};

TEST_P (VideoCanvasHoverOnScreen, RemembersWhatIsUnderThePointerAndShowsItsCursor)
{
    const auto& c = GetParam();
    ASSERT_TRUE (pointer.hover (canvas, c.point));

    EXPECT_EQ (Access::hoverBar (canvas), c.bar) << c.what;
    EXPECT_EQ (Access::hoverPart (canvas), c.part) << c.what;
    EXPECT_TRUE (canvas.getMouseCursor() == juce::MouseCursor (c.cursor)) << c.what;

    // Once the pointer has left, the hover must be reset, not kept at the last place.
    ASSERT_TRUE (pointer.leave());
    EXPECT_EQ (Access::hoverBar (canvas), -1);
    EXPECT_EQ (Access::hoverPart (canvas), VideoCanvas::noPart);
}

// The bar runs from (160, 180) to (480, 180). (300, 184) is 4 px off its body; (165, 180) lies on
// the body too, but the end 5 px away wins; (480, 190) is 10 px from the second end, still within
// reach.
INSTANTIATE_TEST_SUITE_P (Points, VideoCanvasHoverOnScreen, testing::Values (
    HoverCase { "body", { 300, 184 }, 0, VideoCanvas::body, juce::MouseCursor::DraggingHandCursor },
    HoverCase { "first end", { 165, 180 }, 0, VideoCanvas::firstEnd, juce::MouseCursor::CrosshairCursor },
    HoverCase { "second end", { 480, 190 }, 0, VideoCanvas::secondEnd, juce::MouseCursor::CrosshairCursor },
    HoverCase { "empty space", { 320, 300 }, -1, VideoCanvas::noPart, juce::MouseCursor::NormalCursor }));

TEST_F (VideoCanvasOnScreen, HoverStaysAsAtThePressWhileDragging)
{
    pointer.press (canvas, { 480, 180 });
    // This point is empty space in the hover cases above, so a fresh hit test during the drag
    // would change the remembered bar and part.
    pointer.dragTo (canvas, { 320, 300 });
    EXPECT_EQ (Access::hoverBar (canvas), 0);
    EXPECT_EQ (Access::hoverPart (canvas), VideoCanvas::secondEnd);
    pointer.release();
}

//==============================================================================
// Bar menu

TEST_F (VideoCanvasEdits, MenuOffersDetectionAndSweepWithTheCurrentChoiceTicked)
{
    // Index 3 is Edges and sweep index 5 is Rotate; these are the two entries that must carry the
    // tick below.
    set (id (1, "mode"), 3.0f);
    set (id (1, "sweep"), 5.0f);
    const auto menu = Access::barMenu (canvas, 1);

    // A copy of the fields to check, so that the menu is walked once and the assertions run on
    // plain lists.
    struct Item
    {
        juce::String text;
        int id;
        bool header, separator, ticked, enabled;
        int subItems;
    };

    std::vector<Item> items;
    std::vector<Item> detection, sweep;

    const auto read = [] (const juce::PopupMenu::Item& item)
    {
        return Item { item.text, item.itemID, item.isSectionHeader, item.isSeparator, item.isTicked, item.isEnabled,
                      item.subMenu != nullptr ? item.subMenu->getNumItems() : 0 };
    };

    // The iterator does not enter submenus by default, so `items` holds the top level alone and
    // the inner loop reads the submenus separately.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back (read (item));

        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                (item.text == "Detection" ? detection : sweep).push_back (read (sub.getItem()));
    }

    // An ASSERT, because the lines below index up to 5.
    ASSERT_EQ (items.size(), 6u);
    EXPECT_EQ (items[0].text, "Bar 2");
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[1].text, "Detection");
    EXPECT_TRUE (items[1].enabled);
    EXPECT_EQ (items[2].text, "Sweep");
    EXPECT_TRUE (items[2].enabled);
    EXPECT_TRUE (items[3].separator);
    EXPECT_EQ (items[4].text, "Centre");
    // Item IDs carry the choice: 1 is Centre, 2 is Remove, 100 + i a detection mode and 200 + i a
    // sweep. applyMenuResult() is tested with these same numbers, so the two sides must change
    // together.
    EXPECT_EQ (items[4].id, 1);
    EXPECT_EQ (items[5].text, "Remove");
    EXPECT_EQ (items[5].id, 2);

    for (const auto& item : { items[4], items[5] })
    {
        EXPECT_TRUE (item.enabled);
        EXPECT_FALSE (item.ticked);
    }

    const juce::StringArray modes { "Brightness", "Darkness", "Motion", "Edges", "Color" };
    const juce::StringArray sweeps { "Static", "Sweep H", "Sweep V", "Ping-Pong H", "Ping-Pong V", "Rotate" };
    ASSERT_EQ (detection.size(), 5u);
    ASSERT_EQ (sweep.size(), 6u);

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (detection[(size_t) i].text, modes[i]);
        EXPECT_EQ (detection[(size_t) i].id, 100 + i);
        EXPECT_TRUE (detection[(size_t) i].enabled);
        // Exactly one entry is ticked: the one matching the mode set at the start.
        EXPECT_EQ (detection[(size_t) i].ticked, i == 3) << modes[i];
    }

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (sweep[(size_t) i].text, sweeps[i]);
        EXPECT_EQ (sweep[(size_t) i].id, 200 + i);
        EXPECT_EQ (sweep[(size_t) i].ticked, i == 5) << sweeps[i];
    }
}

struct MenuCase
{
    const char* what;
    // `result` is the ID of the chosen item, or 0 for a menu closed without a choice.
    int bar, result;
    std::vector<std::pair<const char*, float>> writes;   // each in a gesture of its own
};

void PrintTo (const MenuCase& c, std::ostream* os)    { *os << c.what; }

// Built on the fixture without a window: the result is handed in directly and no menu is opened.
class VideoCanvasMenuResult : public VideoCanvasEdits, public testing::WithParamInterface<MenuCase> {};

TEST_P (VideoCanvasMenuResult, WritesTheChoiceEachInAGestureOfItsOwn)
{
    const auto& c = GetParam();
    // Selects a bar that most cases do not act on, so a choice that moved the selection would
    // show.
    canvas.setSelectedBar (3);
    set (id (c.bar, "mode"), 4.0f);   // choosing the ticked mode again still writes it
    take();

    Access::applyMenuResult (canvas, c.bar, c.result);

    Events expected;

    // Builds one complete gesture after another: Centre gives begin, write, end for x and then the
    // same for y.
    for (const auto& [suffix, value] : c.writes)
    {
        expected.push_back (began (id (c.bar, suffix)));
        expected.push_back (wrote (id (c.bar, suffix), value));
        expected.push_back (ended (id (c.bar, suffix)));
    }

    EXPECT_EQ (take(), expected) << c.what;
    EXPECT_EQ (Access::selectedBar (canvas), 3) << "the selection stays";
    EXPECT_TRUE (selections.empty());
}

// IDs decode by subtraction: 104 is mode 4, 205 is sweep 5. Both 0 and the unused 7 must leave the
// log empty.
INSTANTIATE_TEST_SUITE_P (Results, VideoCanvasMenuResult, testing::Values (
    MenuCase { "dismissed", 1, 0, {} },
    MenuCase { "Centre: x, then y", 1, 1, { { "x", 0.5f }, { "y", 0.5f } } },
    MenuCase { "Remove", 0, 2, { { "on", 0.0f } } },
    MenuCase { "Detection: Brightness", 2, 100, { { "mode", 0.0f } } },
    MenuCase { "Detection: Color, already chosen", 3, 104, { { "mode", 4.0f } } },
    MenuCase { "Sweep: Static", 1, 200, { { "sweep", 0.0f } } },
    MenuCase { "Sweep: Rotate", 2, 205, { { "sweep", 5.0f } } },
    MenuCase { "an id the menu does not hold", 0, 7, {} }));

/** The menu window open on top, and the keys a user would press in it. */
juce::Component* openMenu()
{
    // JUCE shows a popup menu as a modal component, so the current modal one is the menu; null
    // when none is open.
    return juce::Component::getCurrentlyModalComponent();
}

// A submenu opens in a desktop window of its own. The desktop lists its windows from back to
// front, so the last is the one on top.
juce::Component* newestDesktopWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    return desktop.getNumComponents() > 0 ? desktop.getComponent (desktop.getNumComponents() - 1) : nullptr;
}

// Calls the window's key handler directly, so the keys do not depend on which window has the
// keyboard focus. `window` must not be null.
void press (juce::Component* window, int key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        window->keyPressed (juce::KeyPress (key));
}

struct PopupClick
{
    const char* what;
    juce::ModifierKeys keys;   // held with the left button
};

void PrintTo (const PopupClick& c, std::ostream* os)    { *os << c.what; }

class VideoCanvasPopupClickOnScreen : public VideoCanvasOnScreen, public testing::WithParamInterface<PopupClick> {};

TEST_P (VideoCanvasPopupClickOnScreen, SelectsTheBarAndOpensItsMenuWithoutAGesture)
{
    const auto& c = GetParam();
    // Comes before the press, since the press is what opens the menu.
    activate();
    pointer.press (canvas, { 300, 180 }, c.keys);

    EXPECT_EQ (Access::openGestures (canvas), 0u);
    EXPECT_EQ (Access::selectedBar (canvas), 0);
    EXPECT_EQ (selections, std::vector<int> { 0 });
    // Checked before the release: the menu must open on the press itself.
    EXPECT_NE (openMenu(), nullptr) << c.what;

    pointer.release();
    closeMenus();
    // Covers the whole click: neither the press, the release nor the dismissal may leave an event.
    EXPECT_TRUE (take().empty()) << "a dismissed menu writes nothing";
}

INSTANTIATE_TEST_SUITE_P (Clicks, VideoCanvasPopupClickOnScreen, testing::Values (
    PopupClick { "right button", juce::ModifierKeys::rightButtonModifier },
    PopupClick { "ctrl key", juce::ModifierKeys::ctrlModifier }));

TEST_F (VideoCanvasOnScreen, ChoosingFromTheRealMenuWritesTheChoice)
{
    // Starts with another bar selected, so the last check shows that the right-click itself
    // selected bar 0.
    canvas.setSelectedBar (1);
    activate();
    pointer.press (canvas, { 300, 180 }, juce::ModifierKeys::rightButtonModifier);
    pointer.release();

    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);

    // Sweep, then its fifth choice, Ping-Pong V.
    press (menu, juce::KeyPress::downKey, 2);
    // The header cannot be highlighted, so two downs went to Detection and then Sweep; the right
    // key opens the submenu with its first entry highlighted.
    press (menu, juce::KeyPress::rightKey);
    auto* sweeps = newestDesktopWindow();
    // Equal pointers would mean that no submenu had opened, and the keys below would go to the
    // wrong menu.
    ASSERT_NE (sweeps, menu);
    // Four steps from Static, index 0, reach index 4, the value expected in the write below.
    press (sweeps, juce::KeyPress::downKey, 4);

    // Both pictures are taken while the menus are open; the return key below closes them.
    vd::test::saveEditorImage (vd::test::renderComponent (*menu, vd::ui::colours::window), "canvas-bar-menu");
    vd::test::saveEditorImage (vd::test::renderComponent (*sweeps, vd::ui::colours::window), "canvas-bar-menu-sweep");

    press (sweeps, juce::KeyPress::returnKey);
    // The menu's result reaches the canvas later, through the message queue, so the log is polled.
    ASSERT_TRUE (vd::test::waitUntil ([&] { return ! heard->events.empty(); }, 5000));

    EXPECT_EQ (take(), (Events { began (id (0, "sweep")), wrote (id (0, "sweep"), 4.0f), ended (id (0, "sweep")) }));
    EXPECT_EQ (Access::selectedBar (canvas), 0);
}

TEST_F (VideoCanvasOnScreen, MenuChoiceAfterTheCanvasIsGoneWritesNothing)
{
    // A second canvas on the same processor, held by pointer so that the test can destroy it while
    // its menu is open.
    auto other = std::make_unique<VideoCanvas> (processor.apvts, processor.decoder);
    other->setSize (640, 360);
    other->update (vd::test::snapshotOf ({ vd::test::barAt (0.5f, 0.5f, 0.0f, 0.5f) }));

    {
        // The pointer works on `other`, so this block ends its life before the canvas is reset.
        vd::test::ScreenPointer otherPointer (*other, { 150, 150 });
        other->getPeer()->grabFocus();
        otherPointer.press (*other, { 300, 180 }, juce::ModifierKeys::rightButtonModifier);
        otherPointer.release();
    }

    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    // Header and separator are skipped, so the four steps are Detection, Sweep, Centre, Remove.
    press (menu, juce::KeyPress::downKey, 4);   // Remove
    // The menu stays open without its canvas. Return then picks Remove, whose result must neither
    // touch the deleted canvas nor write "on".
    other.reset();

    press (menu, juce::KeyPress::returnKey);
    // Nothing is expected, so there is no condition to wait for; pumping gives a late result the
    // chance to show itself.
    vd::test::pumpMessagesFor (100);

    EXPECT_TRUE (take().empty());
    EXPECT_FLOAT_EQ (get (id (0, "on")), 1.0f);
}

//==============================================================================
// Files

struct InterestCase
{
    const char* what;
    juce::StringArray names;
    bool interested;
};

void PrintTo (const InterestCase& c, std::ostream* os)    { *os << c.what; }

// Asks the canvas directly, so it needs neither a window nor a processor.
class VideoCanvasFileInterest : public testing::TestWithParam<InterestCase> {};

TEST_P (VideoCanvasFileInterest, TakesVideosAndAudioFiles)
{
    const auto& c = GetParam();
    vd::test::ParameterHost parameters;
    vd::VideoDecoder decoder;
    VideoCanvas canvas (parameters.state, decoder);

    // The names become full paths in the temporary folder, but no file is created there: the
    // answer has to come from the name alone.
    juce::StringArray paths;

    for (const auto& name : c.names)
        paths.add (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name).getFullPathName());

    EXPECT_EQ (canvas.isInterestedInFileDrag (paths), c.interested) << c.what;
}

// One acceptable file is enough for the whole list, as with notes.txt and loop.wav, and the case
// of the extension does not matter.
INSTANTIATE_TEST_SUITE_P (Lists, VideoCanvasFileInterest, testing::Values (
    InterestCase { "nothing", {}, false },
    InterestCase { "a video", { "clip.mp4" }, true },
    InterestCase { "a video, capitals", { "CLIP.MOV" }, true },
    InterestCase { "an m4v video", { "clip.m4v" }, true },
    InterestCase { "a video format the decoder does not take", { "clip.avi" }, false },
    InterestCase { "a text file", { "notes.txt" }, false },
    InterestCase { "text files only", { "notes.txt", "more.md" }, false },
    InterestCase { "a text file, then audio", { "notes.txt", "loop.wav" }, true },
    InterestCase { "each audio kind", { "a.wave", "b.aif", "c.aiff", "d.aifc", "e.flac", "f.caf", "g.mp3", "h.m4a", "i.ogg" }, true },
    InterestCase { "no extension", { "README" }, false }));

TEST_F (VideoCanvasOnScreen, DroppedFilesAreHandedOnInOrderAndTheHoverEnds)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // The text file would be refused by itself, but in a drop with a video it is handed on as
    // well, and first, as listed.
    const juce::StringArray files { folder.getChildFile ("notes.txt").getFullPathName(),
                                    folder.getChildFile ("clip.mp4").getFullPathName() };

    std::vector<juce::File> dropped;
    canvas.onFileDropped = [&] (const juce::File& file) { dropped.push_back (file); };

    EXPECT_TRUE (dragFiles (files));
    EXPECT_TRUE (Access::fileHover (canvas));
    EXPECT_TRUE (dropFiles (files));

    // The files may be handed on after dropFiles() has returned, so messages are pumped until both
    // have come.
    ASSERT_TRUE (vd::test::waitUntil ([&] { return dropped.size() == 2; }, 5000));
    EXPECT_EQ (dropped[0].getFullPathName(), files[0]);
    EXPECT_EQ (dropped[1].getFullPathName(), files[1]);
    EXPECT_FALSE (Access::fileHover (canvas));
    // Dropping files changes no bar parameter.
    EXPECT_TRUE (take().empty());
}

TEST_F (VideoCanvasOnScreen, FileDragHoversUntilItLeaves)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    EXPECT_FALSE (dragFiles ({ folder.getChildFile ("notes.txt").getFullPathName() }));
    EXPECT_FALSE (Access::fileHover (canvas)) << "text files alone are refused";
    // Ends the refused drag, so that the audio file below arrives as a new one.
    dragFilesAway ({ folder.getChildFile ("notes.txt").getFullPathName() });

    const juce::StringArray audio { folder.getChildFile ("loop.wav").getFullPathName() };
    EXPECT_TRUE (dragFiles (audio));
    EXPECT_TRUE (Access::fileHover (canvas));
    dragFilesAway (audio);
    EXPECT_FALSE (Access::fileHover (canvas));
}

} // namespace

namespace
{

//==============================================================================
// A tree without some of a bar's parameters: what is missing is skipped, the rest is
// still written, each action in its own gestures.

juce::AudioProcessorValueTreeState::ParameterLayout partialLayout()
{
    // Bar 1 keeps x, angle and sweep; it has no on, mode, y or length.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The default of 0.5 matches the drawn centre, and the drag test below counts from it.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id (0, "x"), 1 }, "X",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    // The range is in degrees, so a drag's angle such as -45 is stored as it is.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id (0, "angle"), 1 }, "Angle",
                                                             juce::NormalisableRange<float> (-180.0f, 180.0f), 0.0f));
    // Two choices instead of the full six, so the menu test can see that the list comes from the
    // tree.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id (0, "sweep"), 1 }, "Sweep",
                                                              juce::StringArray { "Static", "Sweep H" }, 0));
    return layout;
}

// Stands apart from VideoCanvasEdits because that fixture's processor brings the complete
// parameter tree.
class VideoCanvasPartialTreeOnScreen : public testing::Test
{
protected:
    VideoCanvasPartialTreeOnScreen()
    {
        canvas.setSize (640, 360);
        canvas.onBarSelected = [this] (int bar) { selections.push_back (bar); };
        canvas.update (vd::test::snapshotOf ({ vd::test::barAt (0.5f, 0.5f, 0.0f, 0.5f) }));
    }

    // Has to precede the canvas and the listener, which are both built on it.
    vd::test::TreeHost host { partialLayout() };
    vd::VideoDecoder decoder;
    VideoCanvas canvas { host.state, decoder };
    // Can be a plain member here: this constructor writes no parameters that would have to be kept
    // out of the log.
    vd::test::ParameterEvents heard { host };
    std::vector<int> selections;
};

TEST_F (VideoCanvasPartialTreeOnScreen, DragsWriteWhatTheTreeHolds)
{
    vd::test::ScreenPointer pointer (canvas);

    // The body: x only; y is missing.
    pointer.press (canvas, { 320, 180 });
    pointer.dragTo (canvas, { 384, 216 }, 1);
    pointer.release();
    // With y missing there is one gesture instead of two, and the x part works as usual: 0.5 + 64
    // / 640 = 0.6.
    EXPECT_EQ (heard.events, (Events { began (id (0, "x")), wrote (id (0, "x"), 0.6f), ended (id (0, "x")) }));

    // An end: angle only; length is missing.
    heard.events.clear();
    pointer.press (canvas, { 480, 180 });
    pointer.dragTo (canvas, { 480, 90 }, 1);
    pointer.release();
    // The angle is still worked out from both directions, (0.25, -0.25) from the centre, although
    // the length has nowhere to go.
    EXPECT_EQ (heard.events, (Events { began (id (0, "angle")), wrote (id (0, "angle"), -45.0f), ended (id (0, "angle")) }));
}

TEST_F (VideoCanvasPartialTreeOnScreen, DoubleClickCountsAMissingSwitchAsOff)
{
    vd::test::ScreenPointer pointer (canvas);
    canvas.update (vd::test::snapshotOf ({}));

    pointer.doubleClick (canvas, { 160, 90 });

    // Bar 1 has no "on" parameter, so it is taken as the first one off. What remains to write is x
    // = 160 / 640 = 0.25.
    EXPECT_EQ (heard.events, (Events { began (id (0, "x")), wrote (id (0, "x"), 0.25f), ended (id (0, "x")) }));
    // The selection is reported even though nothing could be switched on.
    EXPECT_EQ (selections, std::vector<int> { 0 });
}

TEST_F (VideoCanvasPartialTreeOnScreen, MenuOffersAndWritesWhatTheTreeHolds)
{
    const auto menu = Access::barMenu (canvas, 0);
    std::map<juce::String, int> subItems;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr)
            subItems[it.getItem().text] = it.getItem().subMenu->getNumItems();

    // operator[] yields 0 for a name it does not hold, so this passes with an empty Detection
    // submenu and also without one.
    EXPECT_EQ (subItems["Detection"], 0);
    EXPECT_EQ (subItems["Sweep"], 2);

    Access::applyMenuResult (canvas, 0, 1);     // Centre: x only
    Access::applyMenuResult (canvas, 0, 2);     // Remove: nothing to switch off
    Access::applyMenuResult (canvas, 0, 101);   // a detection mode: nothing
    // The log is compared once, after all three calls: Centre accounts for these events, and the
    // other two must add none.
    EXPECT_EQ (heard.events, (Events { began (id (0, "x")), wrote (id (0, "x"), 0.5f), ended (id (0, "x")) }));
}

} // namespace
