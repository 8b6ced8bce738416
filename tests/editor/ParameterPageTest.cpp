#include "core/PluginProcessor.h"
#include "editor/LookAndFeel.h"
#include "editor/ParameterPage.h"
#include "support/EditorImages.h"
#include "support/ParameterHost.h"

// A parameter page: its panel in a viewport that scrolls sideways when the columns
// need more than the page's width, with an optional component at the left.

namespace
{

namespace colours = vd::ui::colours;
using vd::ui::ParameterPage;

const juce::String arrow = " " + juce::String::charToString ((juce::juce_wchar) 0x2192) + " ";

/** The sections of the editor's granular pages. */
void addGrainsSections (vd::ui::ParameterPanel& panel)
{
    panel.addSection ("Engine", { "gr_on", "gr_source", "gr_mode", "gr_follow", "gr_gain" });
    panel.addSection ("Grains", { "gr_size", "gr_density", "gr_position", "gr_spray", "gr_pitch", "gr_pitch_rand",
                                  "gr_pan_spread", "gr_reverse" });
    panel.addSection ("Envelope", { "gr_attack", "gr_release" });
    panel.addSection ("Output", { "out_gain" });
}

void addModulationSections (vd::ui::ParameterPanel& panel)
{
    panel.addSection ("Source", { "mod_bar" });
    panel.addSection ("Motion" + arrow + "Grains", { "mod_density", "mod_size", "mod_position", "mod_pan", "mod_pitch" });
    panel.addSection ("Colour" + arrow + "Tone & Space", { "mod_cutoff", "mod_reso", "mod_delay", "mod_reverb" });
}

void addEffectsSections (vd::ui::ParameterPanel& panel)
{
    panel.addSection ("Filter", { "flt_on", "flt_type", "flt_cutoff", "flt_reso" });
    panel.addSection ("Delay", { "dly_on", "dly_div", "dly_pingpong", "dly_feedback", "dly_mix" });
    panel.addSection ("Reverb", { "rev_on", "rev_size", "rev_damp", "rev_mix", "rev_shimmer" });
}

class ParameterPages : public testing::Test
{
protected:
    vd::test::ParameterHost host;
};

//==============================================================================
TEST_F (ParameterPages, ColumnsWiderThanThePageScrollSideways)
{
    ParameterPage page (host.state, nullptr, 0);
    addGrainsSections (page.panel);
    page.setSize (300, 244);

    auto* viewport = page.panel.findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (viewport, nullptr);

    // The content starts 12 px down; the panel leaves room for a 6 px scroll bar.
    EXPECT_EQ (viewport->getBounds(), juce::Rectangle<int> (0, 12, 300, 232));
    EXPECT_EQ (viewport->getScrollBarThickness(), 6);
    EXPECT_EQ (page.panel.getHeight(), 232 - 6);

    const auto need = page.panel.getIdealSize (226);
    ASSERT_GT (need, 300);
    EXPECT_EQ (page.panel.getWidth(), need);
    EXPECT_TRUE (viewport->getHorizontalScrollBar().isVisible());
    EXPECT_FALSE (viewport->getVerticalScrollBar().isVisible());

    // Scrolling shows the last column.
    viewport->setViewPosition (need, 0);
    EXPECT_EQ (viewport->getViewPositionX(), need - 300);
}

TEST_F (ParameterPages, APageWiderThanItsColumnsStretchesThePanel)
{
    ParameterPage page (host.state, nullptr, 0);
    addEffectsSections (page.panel);
    page.setSize (1600, 244);
    ASSERT_LT (page.panel.getIdealSize (226), 1600);

    EXPECT_EQ (page.panel.getBounds(), juce::Rectangle<int> (0, 0, 1600, 226));
    EXPECT_FALSE (page.panel.findParentComponentOfClass<juce::Viewport>()->getHorizontalScrollBar().isVisible());
}

struct SideCase
{
    int pageWidth, pageHeight, sideWidth;
    juce::Rectangle<int> side, viewport;
};

void PrintTo (const SideCase& c, std::ostream* os)    { *os << c.pageWidth << " x " << c.pageHeight << ", side " << c.sideWidth; }

class ParameterPageSides : public ParameterPages, public testing::WithParamInterface<SideCase> {};

TEST_P (ParameterPageSides, TheSideComponentTakesItsWidthFirst)
{
    const auto& c = GetParam();
    juce::Component side;
    ParameterPage page (host.state, &side, c.sideWidth);
    addModulationSections (page.panel);
    page.setSize (c.pageWidth, c.pageHeight);

    EXPECT_EQ (side.getParentComponent(), &page);
    EXPECT_TRUE (side.isVisible());
    EXPECT_EQ (side.getBounds(), c.side);
    EXPECT_EQ (page.panel.findParentComponentOfClass<juce::Viewport>()->getBounds(), c.viewport);
}

INSTANTIATE_TEST_SUITE_P (Widths, ParameterPageSides, testing::Values (
    // 40 px between the side and the columns.
    SideCase { 800, 244, 200, { 0, 12, 200, 224 }, { 240, 12, 560, 232 } },
    // A side wider than the page takes all of it; gap and viewport shrink to nothing.
    SideCase { 150, 244, 200, { 0, 12, 150, 224 }, { 150, 12, 0, 232 } },
    // Only 20 px left beside the side: that is the gap.
    SideCase { 220, 244, 200, { 0, 12, 200, 224 }, { 220, 12, 0, 232 } },
    // A page too low for any content.
    SideCase { 800, 10, 200, { 0, 12, 200, 0 }, { 240, 12, 560, 0 } }),
    [] (const auto& testCase) { return std::to_string (testCase.param.pageWidth) + "x" + std::to_string (testCase.param.pageHeight); });

TEST_F (ParameterPages, AHairlineSeparatesTheSideComponent)
{
    vd::ui::LookAndFeel lookAndFeel;
    juce::Component side;
    ParameterPage page (host.state, &side, 200);
    page.setLookAndFeel (&lookAndFeel);
    addModulationSections (page.panel);
    page.setSize (900, 244);
    const auto image = vd::test::renderComponent (page, colours::window);

    // 20 px right of the side, from 16 px down to 10 px above the bottom.
    for (const auto y : { 16, 120, 233 })
    {
        EXPECT_EQ (image.getPixelAt (220, y), colours::hairline) << y;
        EXPECT_EQ (image.getPixelAt (219, y), colours::window) << y;
        EXPECT_EQ (image.getPixelAt (221, y), colours::window) << y;
    }

    EXPECT_EQ (image.getPixelAt (220, 15), colours::window);
    EXPECT_EQ (image.getPixelAt (220, 234), colours::window);

    // Without a side component, no such line.
    ParameterPage bare (host.state, nullptr, 200);
    bare.setLookAndFeel (&lookAndFeel);
    bare.setSize (900, 244);
    EXPECT_TRUE (vd::test::inkBounds (vd::test::renderComponent (bare, colours::window), colours::window, 0).isEmpty());
}

//==============================================================================
// Pictures for people: the editor's granular pages on a real processor, at the size
// the editor gives them.

struct PageCase
{
    const char* name;
    void (*addSections) (vd::ui::ParameterPanel&);
};

void PrintTo (const PageCase& c, std::ostream* os)    { *os << c.name; }

class ParameterPagePictures : public testing::TestWithParam<PageCase> {};

TEST_P (ParameterPagePictures, ThePageAtTheEditorsSize)
{
    VandrelProcessor processor;
    vd::ui::LookAndFeel lookAndFeel;
    ParameterPage page (processor.apvts, nullptr, 0);
    page.setLookAndFeel (&lookAndFeel);
    GetParam().addSections (page.panel);
    page.setSize (1140, 244);

    const auto image = vd::test::renderComponent (page, colours::card, 2.0f);
    vd::test::saveEditorImage (image, juce::String ("parameter-page-") + GetParam().name);

    // It fits: no scrolling at the editor's width, and every widget lies inside the page.
    EXPECT_EQ (page.panel.getWidth(), 1140);
    EXPECT_FALSE (page.panel.findParentComponentOfClass<juce::Viewport>()->getHorizontalScrollBar().isVisible());

    for (auto* widget : page.panel.getChildren())
        EXPECT_TRUE (page.panel.getLocalBounds().contains (widget->getBounds())) << widget->getBounds().toString();
}

INSTANTIATE_TEST_SUITE_P (Granular, ParameterPagePictures, testing::Values (
    PageCase { "grains", addGrainsSections },
    PageCase { "modulation", addModulationSections },
    PageCase { "effects", addEffectsSections }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

} // namespace
