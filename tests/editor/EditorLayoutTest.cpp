/*
 * Resizes the editor and compares the bounds of its parts with numbers written out in a table,
 * first in the Video view and then in the granular one. A second test derives the header row from
 * left to right, each part from the one before it. The last goes below the usual limits and asks
 * only that no size turns negative and that the card and status keep within their bounds.
 */
#include "support/EditorRig.h"

// Where the editor puts everything: header strip, upper area, card and tab set, at the
// usual size, at the smallest and the largest, and in both views.

namespace
{

using vd::test::Access;
using vd::test::EditorRig;
using Box = juce::Rectangle<int>;

// The boxes are x, y, width and height in the editor's coordinates.
struct SizeCase
{
    const char* name;
    int width, height;
    // The status is 180 wide and ends 14 before the right edge, so at 1200 it starts at 1200 - 14
    // - 180 = 1006.
    int statusLeft;
    Box card, upper, inspector, canvas, tabs;
};

void PrintTo (const SizeCase& c, std::ostream* os)    { *os << c.name; }

class EditorLayout : public testing::TestWithParam<SizeCase> {};

TEST_P (EditorLayout, PlacesTheBodyOfEachView)
{
    const auto& c = GetParam();
    EditorRig rig;
    auto& e = *rig.editor;
    e.setSize (c.width, c.height);

    EXPECT_EQ (e.getStatusArea(), Box (c.statusLeft, 0, 180, 56));
    EXPECT_EQ (e.getStatusArea().getRight(), c.width - 14);
    EXPECT_EQ (e.getBottomCard(), c.card);

    EXPECT_EQ (Access::inspector (e).getBounds(), c.inspector);
    EXPECT_EQ (Access::canvas (e).getBounds(), c.canvas);
    EXPECT_EQ (Access::scanTabs (e).getBounds(), c.tabs);
    // Ties the table's columns together: canvas and inspector, with the gap between them, span the
    // upper area that the hero fills in the other view.
    EXPECT_EQ (c.canvas.getUnion (c.inspector), c.upper);

    // The other view swaps the contents only: the hero takes the whole upper area, its tabs take
    // the place of the scan tabs, and the card stays put.
    e.setView (1);
    EXPECT_EQ (Access::hero (e)->getBounds(), c.upper);
    EXPECT_EQ (Access::granularTabs (e).getBounds(), c.tabs);
    EXPECT_EQ (e.getBottomCard(), c.card);
}

// At 1200 by 800 the card ends at 494 + 292 = 786, which is 14 above the lower edge, and the upper
// area stops 12 before it, at 482. The inspector keeps its width of 404 at every size, so the
// canvas takes up the difference.
INSTANTIATE_TEST_SUITE_P (Sizes, EditorLayout, testing::Values (
    SizeCase { "Usual", 1200, 800, 1006, { 14, 494, 1172, 292 }, { 14, 56, 1172, 426 },
               { 782, 56, 404, 426 }, { 14, 56, 756, 426 }, { 30, 498, 1140, 278 } },
    SizeCase { "Smallest", 1100, 800, 906, { 14, 494, 1072, 292 }, { 14, 56, 1072, 426 },
               { 682, 56, 404, 426 }, { 14, 56, 656, 426 }, { 30, 498, 1040, 278 } },
    SizeCase { "Largest", 2000, 1400, 1806, { 14, 1094, 1972, 292 }, { 14, 56, 1972, 1026 },
               { 1582, 56, 404, 1026 }, { 14, 56, 1556, 1026 }, { 30, 1098, 1940, 278 } },
    SizeCase { "Between", 1350, 950, 1156, { 14, 644, 1322, 292 }, { 14, 56, 1322, 576 },
               { 932, 56, 404, 576 }, { 14, 56, 906, 576 }, { 30, 648, 1290, 278 } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (EditorLayout, HeaderRowsLeftToRightWithThePresetsChipBeforeTheStatus)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& viewSwitch = Access::viewSwitch (e);

    // After the title zone: the switch centred on the 56 px header, then the chips on one row.
    EXPECT_EQ (viewSwitch.getBounds(), Box (14 + 236, 13, viewSwitch.getIdealWidth(), 30));
    EXPECT_EQ (rig.videoChip().getBounds(), Box (viewSwitch.getRight() + 28, 9, rig.videoChip().getIdealWidth(), 38));
    EXPECT_EQ (rig.sampleChip().getBounds(), Box (rig.videoChip().getRight() + 10, 9, rig.sampleChip().getIdealWidth(), 38));

    const auto presetWidth = rig.presetChip().getIdealWidth();
    // The test relies on the rig's initial width of 1200. The 192 are the status's 180 and a gap
    // of 12, so the chip ends at 994 and the status starts at 1006.
    EXPECT_EQ (rig.presetChip().getBounds(), Box (1200 - 14 - 192 - presetWidth, 9, presetWidth, 38));

    // Below the header nothing reaches into it.
    for (auto* child : { static_cast<juce::Component*> (&Access::canvas (e)), static_cast<juce::Component*> (&Access::inspector (e)) })
        EXPECT_EQ (child->getY(), 56);
}

TEST (EditorLayout, TheCardAndStatusStayInsideAnySize)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // Hosts may hand a window any size, even below the limits: nothing turns negative.
    for (const auto& size : { juce::Point<int> (0, 0), { 20, 10 }, { 300, 60 }, { 1100, 100 } })
    {
        e.setSize (size.x, size.y);
        const auto card = e.getBottomCard();
        const auto status = e.getStatusArea();

        EXPECT_GE (card.getWidth(), 0);
        EXPECT_GE (card.getHeight(), 0);
        // From a height of 14 up the limit is the window's own height; below that it stays at 14,
        // so a height of 10 allows 14.
        EXPECT_LE (card.getBottom(), juce::jmax (size.y - 14, 0) + 14);
        EXPECT_GE (status.getWidth(), 0);
        // At a width of 300 the limit is 286; at 20 it is 14, the left margin.
        EXPECT_LE (status.getRight(), juce::jmax (size.x - 14, 14));

        // getChildren() includes hidden components, so the parts of the view that is not showing
        // are checked as well.
        for (auto* child : e.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
    }
}

} // namespace
