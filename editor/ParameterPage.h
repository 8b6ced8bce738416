#pragma once

#include "editor/ParameterPanel.h"

namespace vd::ui
{

/** One page of the parameter tabs: a side-by-side panel in a viewport that scrolls
    sideways when the columns are wider than the page, with an optional component at
    its left. The owner adds the sections to `panel`. */
class ParameterPage : public juce::Component
{
public:
    /** `side` (not owned; may be null) takes up to `sideWidth` px at the left. */
    ParameterPage (juce::AudioProcessorValueTreeState& state, juce::Component* side, int sideWidth);
    ~ParameterPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Component* const side;
    const int sideWidth;
    juce::Viewport viewport;

public:
    ParameterPanel panel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterPage)
};

} // namespace vd::ui
