/*
 * Splits a page into an optional side component at the left and a sideways-scrolling strip of
 * parameter columns. resized() gives the side its share and the viewport the rest, then asks the
 * panel how wide it must be at the height left above the scroll bar. paint() adds the divider and
 * relies on the side's bounds from that layout.
 */
#include "editor/ParameterPage.h"

#include "editor/Colours.h"

namespace vd::ui
{

namespace
{
    constexpr int contentTop = 12;
    constexpr int scrollBarThickness = 6;
    constexpr int sideGap = 40;             // between the side component and the columns
    constexpr int sideBottomRoom = 8;
    constexpr int smallestSideArea = 8;
    constexpr int dividerTop = 16;
    constexpr int dividerShortening = 26;
}

ParameterPage::ParameterPage (juce::AudioProcessorValueTreeState& state, juce::Component* sideToUse, int sideWidthToUse)
    : side (sideToUse),
      sideWidth (sideWidthToUse),
      panel (state, ParameterPanel::Orientation::sideBySide, false)
{
    if (side != nullptr)
        addAndMakeVisible (*side);

    // The panel is a member of the page, so false keeps the viewport from deleting it.
    viewport.setViewedComponent (&panel, false);
    viewport.setScrollBarsShown (false, true, false, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (viewport);
}

ParameterPage::~ParameterPage() = default;

void ParameterPage::paint (juce::Graphics& g)
{
    if (side == nullptr)
        return;

    g.setColour (colours::hairline);
    g.fillRect (side->getRight() + sideGap / 2, dividerTop, 1, getHeight() - dividerShortening);
}

void ParameterPage::resized()
{
    const auto bounds = getLocalBounds();
    const auto top = bounds.getY() + contentTop;
    auto areaX = bounds.getX();
    auto areaWidth = bounds.getWidth();

    if (side != nullptr)
    {
        const auto sw = juce::jmin (bounds.getWidth(), sideWidth);
        side->setBounds (bounds.getX(), top, sw,
                         juce::jmax (bounds.getHeight() - contentTop, smallestSideArea) - sideBottomRoom);

        // On a narrow page the gap shrinks to what the side leaves, so areaWidth cannot go
        // negative: 220 px with a 200 px side gives a 20 px gap and a viewport of zero width.
        const auto gap = juce::jmin (bounds.getWidth() - sw, sideGap);
        areaX += sw + gap;
        areaWidth -= sw + gap;
    }

    viewport.setBounds (areaX, top, areaWidth, juce::jmax (bounds.getHeight() - contentTop, 0));

    // Never narrower than the viewport; wider when the columns need it, which scrolls.
    const auto panelHeight = viewport.getHeight() - viewport.getScrollBarThickness();
    panel.setSize (juce::jmax (areaWidth, panel.getIdealSize (panelHeight)), panelHeight);
}

} // namespace vd::ui
