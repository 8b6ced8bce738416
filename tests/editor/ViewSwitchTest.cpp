/*
 * Exercises the segmented switch at three levels: calls on a bare object, real pointer movement on
 * the display, and rendered pixels. Expected sizes are worked out again from label text, so layout
 * is checked against a separate calculation and not against itself. A recorder hooked to the
 * switch's callback collects the indices it sends, which lets a test compare the whole history at
 * once. Segment bounds depend on the switch's size, so the layout, pointer and painting tests size
 * it before asking for them. Pointer tests also wait for messages to be handled, because painting
 * happens later than the event that asks for it.
 */
#include "editor/LookAndFeel.h"
#include "editor/ViewSwitch.h"
#include "support/EditorImages.h"
#include "support/ScreenPointer.h"
#include "support/Waiting.h"

// The header's segmented view control: selection and its notification, segments in
// proportion to their labels, and what the pointer does to it.

namespace
{

using vd::test::textOf;
namespace colours = vd::ui::colours;
using vd::test::coloursNear;
using vd::ui::LookAndFeel;
using vd::ui::ViewSwitch;

// The position in this list is the segment index, so 1 is the highest valid selection; the
// clamping cases below rely on there being exactly two. Mixed case leaves the capitals tests
// something to convert.
const juce::StringArray views { "Video", "Granular" };

/** A label's natural room: its capitals at 9 px, rounded up, and 30 px around them. */
int naturalWidth (const juce::String& label)
{
    // Must stay the same font, size and tracking that the switch measures with, or every expected
    // width below shifts.
    const auto font = LookAndFeel::font (9.0f, vd::ui::Weight::regular, LookAndFeel::capsTracking);
    // The text is rounded up before the margin is added: capitals 31.2 px wide give 32 + 30 = 62.
    return (int) std::ceil (juce::GlyphArrangement::getStringBounds (font, label.toUpperCase()).getWidth()) + 30;
}

/** The colour each label is drawn in, in label order. */
std::vector<juce::Colour> labelColours (ViewSwitch& viewSwitch)
{
    std::vector<juce::Colour> result;

    // Takes one text run per label, so the position in the result stands for the segment index.
    for (const auto& run : textOf (viewSwitch))
        result.push_back (run.colour);

    return result;
}

/** Counts the notifications a switch sends and what they carried. */
struct Notifications
{
    explicit Notifications (ViewSwitch& viewSwitch)
    {
        // The lambda keeps a pointer to this object, so the recorder must stay where it was built
        // for as long as the switch may notify. It also replaces whatever callback was set before.
        viewSwitch.onChange = [this] (int index) { received.push_back (index); };
    }

    std::vector<int> received;
};

//==============================================================================
struct SelectCase
{
    int index;
    juce::NotificationType notification;
    int selected;
    // The indices expected in the callback, after clamping and in order; empty means no call at
    // all.
    std::vector<int> notified;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// SelectCase. It names the case in failure output.
void PrintTo (const SelectCase& c, std::ostream* os)    { *os << "index " << c.index << ", notification " << (int) c.notification; }

class ViewSwitchSelection : public testing::TestWithParam<SelectCase> {};

TEST_P (ViewSwitchSelection, IsLimitedToTheLabelsAndNotifiesOnlyChanges)
{
    const auto& c = GetParam();
    ViewSwitch viewSwitch (views);
    Notifications notifications (viewSwitch);

    viewSwitch.setSelected (c.index, c.notification);

    // Every sending kind calls back before setSelected returns.
    EXPECT_EQ (viewSwitch.getSelected(), c.selected);
    EXPECT_EQ (notifications.received, c.notified);
}

// Each case starts from a new switch with 0 selected. Index 5 is clamped to 1 and the callback
// carries 1, not 5; -3 is clamped to 0, which is no change and so sends nothing.
INSTANTIATE_TEST_SUITE_P (Indices, ViewSwitchSelection, testing::Values (
    SelectCase { 5, juce::sendNotification, 1, { 1 } },
    SelectCase { -3, juce::sendNotification, 0, {} },           // 0 is already selected
    SelectCase { 1, juce::sendNotificationSync, 1, { 1 } },
    SelectCase { 1, juce::sendNotificationAsync, 1, { 1 } },
    SelectCase { 0, juce::sendNotification, 0, {} },
    SelectCase { 1, juce::dontSendNotification, 1, {} }));

TEST (ViewSwitchSelections, FromOneToAnotherAndBack)
{
    ViewSwitch viewSwitch (views);
    Notifications notifications (viewSwitch);

    // Of these four calls only two are heard: 1 is a change, the second 1 is not, -3 becomes 0 and
    // is a change, and 7 becomes 1 silently. The record therefore ends in 0 while the selection
    // ends at 1.
    viewSwitch.setSelected (1, juce::sendNotification);
    viewSwitch.setSelected (1, juce::sendNotification);
    viewSwitch.setSelected (-3, juce::sendNotification);
    viewSwitch.setSelected (7, juce::dontSendNotification);

    EXPECT_EQ (notifications.received, (std::vector<int> { 1, 0 }));
    EXPECT_EQ (viewSwitch.getSelected(), 1);

    // Without a callback nothing fails.
    viewSwitch.onChange = nullptr;
    // Moves from 1 to 0, a real change, so the switch does reach the point where it would call
    // back.
    viewSwitch.setSelected (0, juce::sendNotification);
    EXPECT_EQ (viewSwitch.getSelected(), 0);
}

//==============================================================================
TEST (ViewSwitchGeometry, IdealWidthIsEachLabelsNaturalRoomInAFrame)
{
    // The 4 is the frame, 2 px on the left and 2 px on the right.
    EXPECT_EQ (ViewSwitch (views).getIdealWidth(), 4 + naturalWidth ("Video") + naturalWidth ("Granular"));
    EXPECT_EQ (ViewSwitch ({ "video" }).getIdealWidth(), 4 + naturalWidth ("VIDEO")) << "measured in capitals";
    EXPECT_EQ (ViewSwitch ({}).getIdealWidth(), 4);
}

class ViewSwitchSegments : public testing::TestWithParam<float> {};

TEST_P (ViewSwitchSegments, FillTheInnerWidthInProportion)
{
    // At its ideal width, twice that, and narrower than ideal.
    const juce::StringArray labels { "Video", "Granular", "Map" };
    ViewSwitch viewSwitch (labels);
    const auto ideal = viewSwitch.getIdealWidth();
    // Rounded to whole pixels as a component's size must be, and the shares below start from this
    // rounded width.
    const auto width = juce::roundToInt ((float) ideal * GetParam());
    viewSwitch.setSize (width, 30);

    // Only the room inside the frame is shared out; the frame keeps its 4 px at any width. With
    // natural widths of 60, 80 and 50 the ideal is 194; at half, the width is 97, the inner width
    // 93, and the first segment gets 60 * 93 / 190, about 29.37 px.
    const auto inner = (float) (width - 4);
    const auto natural = (float) (ideal - 4);
    auto left = 2.0f;

    for (int i = 0; i < labels.size(); ++i)
    {
        const auto segment = viewSwitch.segmentBounds (i);
        const auto share = (float) naturalWidth (labels[i]) * inner / natural;
        // Positions add up fractional shares, so they get a small tolerance; top and height come
        // straight from the 30 px height less 2 px at either end.
        EXPECT_NEAR (segment.getX(), left, 1.0e-3f) << i;
        EXPECT_FLOAT_EQ (segment.getY(), 2.0f) << i;
        EXPECT_NEAR (segment.getWidth(), share, 1.0e-3f) << i;
        EXPECT_FLOAT_EQ (segment.getHeight(), 26.0f) << i;
        left += share;
    }

    EXPECT_NEAR (left, (float) width - 2.0f, 1.0e-3f) << "the last segment ends 2 px inside";
}

INSTANTIATE_TEST_SUITE_P (Widths, ViewSwitchSegments, testing::Values (1.0f, 2.0f, 0.5f));

TEST (ViewSwitchGeometry, SegmentsAtTheirEdgesAndOutside)
{
    ViewSwitch viewSwitch (views);
    viewSwitch.setSize (viewSwitch.getIdealWidth(), 30);
    const auto first = viewSwitch.segmentBounds (0);
    const auto second = viewSwitch.segmentBounds (1);

    // A segment of -1 means that the point hits none.
    struct PointCase { juce::Point<float> point; int segment; };

    for (const auto& c : { PointCase { { 2.0f, 2.0f }, 0 },                        // left and top edges inside
                           PointCase { { first.getRight() - 0.01f, 15.0f }, 0 },
                           PointCase { { first.getRight(), 15.0f }, 1 },            // right edge outside: the next one
                           PointCase { { second.getRight() - 0.01f, 27.9f }, 1 },
                           PointCase { { second.getRight(), 15.0f }, -1 },
                           PointCase { { 10.0f, 28.0f }, -1 },                      // bottom edge outside
                           PointCase { { 1.0f, 15.0f }, -1 },                       // the frame
                           PointCase { { 10.0f, 1.5f }, -1 } })
        EXPECT_EQ (viewSwitch.segmentAt (c.point), c.segment) << c.point.toString();

    EXPECT_EQ (viewSwitch.segmentBounds (2), juce::Rectangle<float>());
    EXPECT_EQ (viewSwitch.segmentBounds (-1), juce::Rectangle<float>());

    // A switch smaller than its frame has empty segments.
    viewSwitch.setSize (3, 3);
    // A width of 3 less the 4 px frame would be -1, so the inner size has to stop at zero.
    EXPECT_FLOAT_EQ (viewSwitch.segmentBounds (0).getWidth(), 0.0f);
    EXPECT_FLOAT_EQ (viewSwitch.segmentBounds (1).getHeight(), 0.0f);
}

TEST (ViewSwitchGeometry, WithoutLabelsThereIsNothingToPick)
{
    ViewSwitch viewSwitch ({});
    Notifications notifications (viewSwitch);
    // Large enough that the point tested below lies well inside the frame, so the -1 comes from
    // the missing labels and not from the size.
    viewSwitch.setSize (40, 30);

    EXPECT_EQ (viewSwitch.segmentBounds (0), juce::Rectangle<float>());
    EXPECT_EQ (viewSwitch.segmentAt ({ 20.0f, 15.0f }), -1);

    viewSwitch.setSelected (2, juce::sendNotification);
    // Zero is also the answer when there are no labels, so a selected index does not prove that a
    // segment exists.
    EXPECT_EQ (viewSwitch.getSelected(), 0);
    EXPECT_TRUE (notifications.received.empty());
}

//==============================================================================
// The pointer

/** A two-view switch on the display under its pointer. Tests in suites named
    "OnScreen" show windows on the display or move its pointer; they take turns. */
class ViewSwitchOnScreen : public testing::Test
{
protected:
    ViewSwitchOnScreen()
    {
        viewSwitch.setSize (viewSwitch.getIdealWidth(), 30);
    }

    juce::Point<float> centreOf (int segment) const   { return viewSwitch.segmentBounds (segment).getCentre(); }

    ViewSwitch viewSwitch { views };
    // Declared after the switch because members are built in order and this one assigns to the
    // switch's callback.
    Notifications notifications { viewSwitch };
};

TEST_F (ViewSwitchOnScreen, APressSelectsTheSegmentUnderIt)
{
    vd::test::ScreenPointer pointer (viewSwitch);

    pointer.click (viewSwitch, centreOf (1));
    EXPECT_EQ (viewSwitch.getSelected(), 1);

    pointer.click (viewSwitch, centreOf (1));   // the selected one again: nothing
    pointer.click (viewSwitch, { 1.0f, 15.0f });  // the frame: nothing
    EXPECT_EQ (notifications.received, (std::vector<int> { 1 }));

    // Any button selects.
    pointer.press (viewSwitch, centreOf (0), juce::ModifierKeys::rightButtonModifier);
    pointer.release();
    EXPECT_EQ (notifications.received, (std::vector<int> { 1, 0 }));

    EXPECT_EQ (viewSwitch.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (ViewSwitchWithoutLabelsOnScreen, APressDoesNothing)
{
    ViewSwitch viewSwitch ({});
    Notifications notifications (viewSwitch);
    viewSwitch.setSize (40, 30);
    vd::test::ScreenPointer pointer (viewSwitch);

    pointer.click (viewSwitch, { 20.0f, 15.0f });
    EXPECT_TRUE (notifications.received.empty());
    EXPECT_EQ (viewSwitch.getSelected(), 0);
}

TEST_F (ViewSwitchOnScreen, HoveredLabelsBrightenButTheSelectedOneStaysBrightest)
{
    vd::test::ScreenPointer pointer (viewSwitch);
    using C = std::vector<juce::Colour>;

    EXPECT_EQ (labelColours (viewSwitch), (C { colours::textPrimary, colours::textTertiary }));

    // Asserted, since the colours that follow mean nothing if the pointer never arrived.
    ASSERT_TRUE (pointer.hover (viewSwitch, centreOf (1)));
    EXPECT_EQ (labelColours (viewSwitch), (C { colours::textPrimary, colours::textSecondary }));

    ASSERT_TRUE (pointer.hover (viewSwitch, centreOf (0)));
    EXPECT_EQ (labelColours (viewSwitch), (C { colours::textPrimary, colours::textTertiary }));

    // Brightens the second label again first; otherwise it would already be dim and leaving would
    // prove nothing.
    ASSERT_TRUE (pointer.hover (viewSwitch, centreOf (1)));
    ASSERT_TRUE (pointer.leave());
    EXPECT_EQ (labelColours (viewSwitch), (C { colours::textPrimary, colours::textTertiary }));
}

/** A switch that counts its paintings on the display. */
struct CountedSwitch : public ViewSwitch
{
    using ViewSwitch::ViewSwitch;

    void paint (juce::Graphics& g) override
    {
        // Counted before the real painting, which is passed on unchanged.
        ++paints;
        ViewSwitch::paint (g);
    }

    int paints = 0;
};

TEST (ViewSwitchRepaintsOnScreen, OnlyWhenTheHoveredSegmentChangesAndOnEveryExit)
{
    CountedSwitch viewSwitch (views);
    viewSwitch.setSize (viewSwitch.getIdealWidth(), 30);
    vd::test::ScreenPointer pointer (viewSwitch);

    // Waits for a stretch of 150 ms without painting. Success leaves the counter at 0, so a later
    // count above 0 can only come from what was done afterwards.
    const auto quiet = [&]
    {
        return vd::test::waitUntil ([&]
        {
            viewSwitch.paints = 0;
            vd::test::pumpMessagesFor (150);
            return viewSwitch.paints == 0;
        });
    };

    // Moving within the frame hovers nothing, as before: no repaint.
    EXPECT_TRUE (vd::test::passesOnSomeAttempt ([&]
    {
        EXPECT_TRUE (pointer.hover (viewSwitch, { 1.0f, 10.0f }));
        // Entering the switch may itself cause painting, which has to settle before the move
        // within the frame is measured.
        EXPECT_TRUE (quiet());
        EXPECT_TRUE (pointer.hover (viewSwitch, { 1.0f, 20.0f }));
        vd::test::pumpMessagesFor (150);
        return viewSwitch.paints == 0;
    }));

    // Leaving, with nothing hovered, still repaints.
    ASSERT_TRUE (pointer.leave());
    EXPECT_TRUE (vd::test::waitUntil ([&] { return viewSwitch.paints > 0; }));

    // Onto a segment: a repaint.
    ASSERT_TRUE (quiet());
    // The repaint caused by leaving has been drained above, so it cannot be mistaken for this one.
    ASSERT_TRUE (pointer.hover (viewSwitch, viewSwitch.segmentBounds (1).getCentre()));
    EXPECT_TRUE (vd::test::waitUntil ([&] { return viewSwitch.paints > 0; }));
}

//==============================================================================
// Pixels and pictures

TEST (ViewSwitchPainting, TheSelectedSegmentIsFilled)
{
    // Enlarged so that fractions of a pixel can be sampled: 0.2 * 4 = 0.8 falls in the very first
    // image pixel, inside the rounded corner.
    constexpr float scale = 4.0f;
    ViewSwitch viewSwitch (views);
    viewSwitch.setSize (viewSwitch.getIdealWidth(), 30);

    // The frame's colour is translucent, so the expected value is its blend over the window colour
    // the switch is rendered on.
    const auto frame = colours::window.overlaidWith (colours::raised.withAlpha (0.6f));
    const auto at = [] (const juce::Image& image, juce::Point<float> p)
    {
        return image.getPixelAt ((int) std::floor (p.x * scale), (int) std::floor (p.y * scale));
    };

    for (const auto selected : { 0, 1 })
    {
        viewSwitch.setSelected (selected, juce::dontSendNotification);
        const auto image = vd::test::renderComponent (viewSwitch, colours::window, scale);
        vd::test::saveEditorImage (image, "view-switch-" + juce::String (selected));

        for (const auto segment : { 0, 1 })
        {
            // Beside the label, away from the rounded corners.
            const auto b = viewSwitch.segmentBounds (segment);
            const auto fill = segment == selected ? colours::raisedHover : frame;
            // At the ideal width a label has 15 px free on either side, so 5 px in from the edge
            // shows plain fill; the next sample, 1 px below the top, passes above the text.
            EXPECT_TRUE (coloursNear (at (image, { b.getX() + 5.0f, b.getCentreY() }), fill)) << selected << segment;
            EXPECT_TRUE (coloursNear (at (image, { b.getCentreX(), b.getY() + 1.0f }), fill)) << selected << segment;
        }

        // The frame around the segments, and its rounded corners.
        EXPECT_TRUE (coloursNear (at (image, { 1.0f, 15.0f }), frame));
        EXPECT_TRUE (coloursNear (at (image, { 0.2f, 0.2f }), colours::window));
        EXPECT_TRUE (coloursNear (at (image, { (float) viewSwitch.getWidth() - 0.2f, 29.8f }), colours::window));
        EXPECT_EQ (labelColours (viewSwitch),
                   (std::vector<juce::Colour> { selected == 0 ? colours::textPrimary : colours::textTertiary,
                                                selected == 1 ? colours::textPrimary : colours::textTertiary }));
    }
}

TEST (ViewSwitchPainting, LabelsInCapitalsCentredInTheirSegments)
{
    ViewSwitch viewSwitch (views);
    // At the ideal width a fixed left margin would look the same as centring; twice the width
    // tells them apart.
    viewSwitch.setSize (2 * viewSwitch.getIdealWidth(), 30);
    const auto runs = textOf (viewSwitch);
    ASSERT_EQ (runs.size(), 2u);

    const auto font = LookAndFeel::font (9.0f, vd::ui::Weight::regular, LookAndFeel::capsTracking);

    for (int i = 0; i < 2; ++i)
    {
        const auto text = views[i].toUpperCase();
        EXPECT_EQ (runs[(size_t) i].glyphs, vd::test::glyphsOf (font, text));

        const auto width = juce::GlyphArrangement::getStringBounds (font, text).getWidth();
        // The first glyph's x plus half the text width gives the label's centre: a start of 45 and
        // a width of 32 put it at 61.
        EXPECT_NEAR (runs[(size_t) i].positions.front().x + width / 2.0f, viewSwitch.segmentBounds (i).getCentreX(), 1.5f);
    }
}

} // namespace
