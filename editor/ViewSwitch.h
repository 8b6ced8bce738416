#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vd::ui
{

/** A segmented control: one segment per label, the selected one filled. Segments share
    the width in proportion to their labels, whatever the switch's width. */
class ViewSwitch : public juce::Component
{
public:
    explicit ViewSwitch (const juce::StringArray& labels);
    ~ViewSwitch() override;

    /** Called with the new index when a click or a notifying setSelected changes it. */
    std::function<void (int)> onChange;

    /** Selects `index`, limited to the labels there are. Nothing happens when that is
        already selected; otherwise `onChange` is called at once unless `notification`
        is dontSendNotification. */
    void setSelected (int index, juce::NotificationType notification);
    int getSelected() const noexcept  { return selected; }

    /** The width at which every label has its natural room. */
    int getIdealWidth() const;

    /** Segment `index`'s rectangle, or an empty one for an index outside the labels. */
    juce::Rectangle<float> segmentBounds (int index) const;

    /** The segment holding `position`, or -1. */
    int segmentAt (juce::Point<float> position) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int labelWidth (int index) const;

    const juce::StringArray labels;
    int selected = 0;
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSwitch)
};

} // namespace vd::ui
