#pragma once

#include "editor/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vd::ui
{

/** A header chip: a line icon, then a title with an optional caption in capitals
    beneath. Flat at rest; a rounded fill appears while the pointer is over it. With an
    empty title it is an icon-only chip. Clicks arrive through `onClick`. */
class ChipButton : public juce::Button
{
public:
    explicit ChipButton (Icon icon);
    ~ChipButton() override;

    /** Stores the two lines and repaints, only when either differs from what is shown. */
    void setText (const juce::String& title, const juce::String& caption);

    const juce::String& getTitle() const noexcept    { return title; }
    const juce::String& getCaption() const noexcept  { return caption; }

    /** The width at which title and caption fit beside the icon; 30 for an icon-only chip. */
    int getIdealWidth() const;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const Icon icon;
    juce::String title;
    juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChipButton)
};

} // namespace vd::ui
