/*
 * Shows one scan bar at a time: a row of numbered tabs picks the bar, a parameter panel below
 * holds its controls, and a readout at the bottom shows its features. A click on a tab goes
 * through setSelectedBar, which marks the tab and rebuilds the panel from that bar's parameter
 * ids, and then reaches the owner through onBarSelected. Live data comes in separately through
 * update, which feeds the readout from the selected bar and the tabs' dots from every bar. The
 * layout made in resized also fixes where paint draws the line above the readout.
 */
#include "editor/BarInspector.h"

#include "editor/LookAndFeel.h"

namespace vd::ui
{

namespace
{
    // Inspector layout
    constexpr int sideMargin = 18;
    constexpr int topMargin = 16;            // also at the bottom
    constexpr int tabRowHeight = 26;
    constexpr int captionWidth = 40;         // room for the "Bar" caption before the tabs
    constexpr int tabWidth = 40;
    constexpr int tabGap = 4;
    constexpr int gapBelowTabs = 10;
    constexpr int readoutHeight = 72;
    constexpr int gapAboveReadout = 18;
    constexpr int separatorAboveReadout = 10;
    constexpr float cardCorner = 10.0f;
    constexpr float captionSize = 9.0f;
    constexpr float captionAlpha = 0.7f;

    // Tabs
    constexpr float tabInset = 0.5f;
    constexpr float tabCorner = 6.0f;
    constexpr float hoveredTabAlpha = 0.5f;
    constexpr float tabTextSize = 12.0f;
    constexpr float tabTextTracking = 0.04f;
    constexpr float dotRoom = 7.0f;          // the text gives way to the dot by this much
    constexpr float dotDiameter = 4.0f;
    // Measured to the dot's centre, not its edge: in a tab 40 wide the inset area ends at 39.5, so
    // the centre is at 30.5 and the dot covers 28.5 to 32.5.
    constexpr float dotFromRight = 9.0f;
    constexpr float unselectedDotAlpha = 0.6f;

    /** Takes `amount` pixels, or what is left when less, from one side of `area`. */
    juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int amount)     { return area.removeFromTop (juce::jmin (amount, area.getHeight())); }
    juce::Rectangle<int> takeBottom (juce::Rectangle<int>& area, int amount)  { return area.removeFromBottom (juce::jmin (amount, area.getHeight())); }
    juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int amount)    { return area.removeFromLeft (juce::jmin (amount, area.getWidth())); }

    // Builds one bar's full parameter ids from suffixes, so that the same section lists serve
    // every bar.
    juce::StringArray barIds (int bar, std::initializer_list<const char*> suffixes)
    {
        juce::StringArray ids;

        for (const auto* suffix : suffixes)
            ids.add (pid::barId (bar, suffix));

        return ids;
    }
}

//==============================================================================
BarInspector::BarTab::BarTab (int barIndex)
    : juce::Button ("Bar" + juce::String (barIndex + 1)),
      index (barIndex)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

BarInspector::BarTab::~BarTab() = default;

void BarInspector::BarTab::setBarEnabled (bool enabled)
{
    // update passes the state in with every snapshot, so only a real change costs a repaint.
    if (enabled == barEnabled)
        return;

    barEnabled = enabled;
    repaint();
}

void BarInspector::BarTab::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    // Half a pixel is left free on each side, so a tab of 40 by 26 draws in 39 by 25. The limits
    // at zero keep a collapsed tab from getting a negative size.
    const juce::Rectangle<float> r { bounds.getX() + tabInset, bounds.getY() + tabInset,
                                     juce::jmax (0.0f, bounds.getWidth() - 2.0f * tabInset),
                                     juce::jmax (0.0f, bounds.getHeight() - 2.0f * tabInset) };
    const auto selected = getToggleState();

    if (selected || highlighted)
    {
        // Selection wins over hovering: a selected tab keeps its full fill under the mouse.
        g.setColour (selected ? colours::raised : colours::raised.withMultipliedAlpha (hoveredTabAlpha));
        g.fillRoundedRectangle (r, tabCorner);
    }

    g.setFont (LookAndFeel::font (tabTextSize, Weight::regular, tabTextTracking));
    g.setColour (selected ? colours::textPrimary : highlighted ? colours::textSecondary : colours::textTertiary);
    // Trimming 7 pixels on the right moves the centred number 3.5 pixels to the left while the dot
    // is shown.
    g.drawText ("0" + juce::String (index + 1), r.withTrimmedRight (barEnabled ? dotRoom : 0.0f),
                juce::Justification::centred, false);

    if (barEnabled)
    {
        g.setColour (colours::accent.withAlpha (selected ? 1.0f : unselectedDotAlpha));
        g.fillEllipse (juce::Rectangle<float> (dotDiameter, dotDiameter).withCentre ({ r.getRight() - dotFromRight, r.getCentreY() }));
    }
}

//==============================================================================
BarInspector::BarInspector (juce::AudioProcessorValueTreeState& state)
    : apvts (state),
      panel (state, ParameterPanel::Orientation::stacked, true)
{
    for (int i = 0; i < kNumBars; ++i)
    {
        auto& tab = tabs[(size_t) i];
        tab = std::make_unique<BarTab> (i);
        // The owner is told only after the selection is complete, and only for clicks:
        // setSelectedBar does not call onBarSelected itself, so an owner that selects a bar from
        // code gets no callback. The callback is optional, and calling an empty one would throw.
        tab->onClick = [this, i]
        {
            setSelectedBar (i);

            if (onBarSelected != nullptr)
                onBarSelected (i);
        };
    }

    for (auto& tab : tabs)
        addAndMakeVisible (*tab);

    addAndMakeVisible (panel);
    addAndMakeVisible (readout);
    // Needs the tabs to exist already, as it sets their toggle states.
    setSelectedBar (0);
}

BarInspector::~BarInspector() = default;

void BarInspector::setSelectedBar (int bar)
{
    // An index outside the bars is ignored, which keeps selectedBar fit for indexing the snapshot
    // in update.
    if (! juce::isPositiveAndBelow (bar, kNumBars))
        return;

    // Done even when the bar is already selected, so the tabs always agree with it. Without
    // dontSendNotification a toggle change would count as a click and run onClick again.
    for (int i = 0; i < kNumBars; ++i)
        tabs[(size_t) i]->setToggleState (i == bar, juce::dontSendNotification);

    if (bar == selectedBar)
        return;

    selectedBar = bar;

    // New controls only for another bar: rebuilding would drop a drag in progress.
    panel.clearSections();
    panel.addSection ("Scan", barIds (bar, { "on", "mode", "sweep" }));
    panel.addSection ("Motion & shape", barIds (bar, { "rate", "x", "y", "angle", "length" }));
    panel.addSection ("Notes", barIds (bar, { "segments", "threshold", "channel", "octave" }));
    resized();
    repaint();
}

void BarInspector::update (const ScanSnapshot& snapshot)
{
    // The readout follows the selected bar alone, so after a change of tab it shows the new bar
    // from the next update on.
    const auto& bar = snapshot.bars[(size_t) selectedBar];
    readout.setFeatures (bar.features, bar.valid);

    for (int i = 0; i < kNumBars; ++i)
        tabs[(size_t) i]->setBarEnabled (snapshot.bars[(size_t) i].enabled);
}

//==============================================================================
void BarInspector::resized()
{
    const auto bounds = getLocalBounds();
    // Example for 300 by 500: the content is 264 by 468 at (18, 16). The tabs start at x = 58, one
    // every 44 pixels; the panel runs from y = 52 to 394 and the readout from 412 to 484.
    auto content = juce::Rectangle<int> (bounds.getX() + sideMargin, bounds.getY() + topMargin,
                                         juce::jmax (0, bounds.getWidth() - 2 * sideMargin),
                                         juce::jmax (0, bounds.getHeight() - 2 * topMargin));

    auto tabRow = takeTop (content, tabRowHeight);
    takeLeft (tabRow, captionWidth);

    for (size_t i = 0; i < tabs.size(); ++i)
    {
        if (i > 0)
            takeLeft (tabRow, tabGap);

        tabs[i]->setBounds (takeLeft (tabRow, tabWidth));
    }

    takeTop (content, gapBelowTabs);
    // The readout and its gap are taken before the panel gets the rest, so when height runs short
    // the panel shrinks first.
    readout.setBounds (takeBottom (content, readoutHeight));
    takeBottom (content, gapAboveReadout);
    panel.setBounds (content);
}

void BarInspector::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (colours::card);
    g.fillRoundedRectangle (bounds, cardCorner);

    // Drawn in the space resized keeps free to the left of the tabs, so both must use the same
    // constants.
    LookAndFeel::drawCaps (g, "Bar", { (float) sideMargin, (float) topMargin, (float) captionWidth, (float) tabRowHeight },
                           juce::Justification::centredLeft, colours::textSecondary.withMultipliedAlpha (captionAlpha),
                           captionSize);

    g.setColour (colours::hairline);
    // Placed from the readout's bounds, so it follows the layout: with the readout at y = 412 the
    // line is at 402, inside the 18-pixel gap below the panel.
    g.fillRect (sideMargin, readout.getY() - separatorAboveReadout, juce::jmax (getWidth() - 2 * sideMargin, 0), 1);
}

} // namespace vd::ui
