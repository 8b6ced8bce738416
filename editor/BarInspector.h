#pragma once

#include "editor/FeatureReadout.h"
#include "editor/ParameterPanel.h"
#include "video/ScanSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace vd::ui
{

/** The Video view's panel for one scan bar at a time: a row of four bar tabs, the
    chosen bar's twelve parameters as compact controls in three stacked sections, and
    the live readout of its features. The controls are made anew only when another bar
    is chosen, so a knob being dragged survives every update. */
class BarInspector : public juce::Component
{
public:
    /** The tab of one bar: its number, lit while the bar is chosen, with an accent dot
        while the bar is switched on. Clicks arrive through `onClick`; it never toggles
        itself. */
    class BarTab : public juce::Button
    {
    public:
        /** The tab of bar `index` (0..3), named "Bar1" to "Bar4". */
        explicit BarTab (int index);
        ~BarTab() override;

        /** Stores whether the bar is switched on and repaints, only when that changes. */
        void setBarEnabled (bool enabled);
        bool isBarEnabled() const noexcept  { return barEnabled; }

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        const int index;
        bool barEnabled = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarTab)
    };

    /** An inspector on the processor's parameter tree, showing bar 1. */
    explicit BarInspector (juce::AudioProcessorValueTreeState& state);
    ~BarInspector() override;

    /** Called with the bar index (0..3) when a tab is clicked, also the tab of the bar
        already shown. */
    std::function<void (int)> onBarSelected;

    /** Shows bar `bar` (0..3; other values are ignored). Does not call `onBarSelected`. */
    void setSelectedBar (int bar);

    /** Shows the chosen bar's features and every tab's on-dot from the snapshot. */
    void update (const ScanSnapshot& snapshot);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& apvts;
    int selectedBar = -1;
    std::array<std::unique_ptr<BarTab>, kNumBars> tabs;
    ParameterPanel panel;
    FeatureReadout readout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarInspector)
};

} // namespace vd::ui
