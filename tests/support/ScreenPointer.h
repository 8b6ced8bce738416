#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vd::test
{

/** Shows a component in a window of its own on the (virtual) display and acts on it
    with the mouse through JUCE's own mouse path (hit testing, enter and exit, drags,
    double clicks, mouse listeners). Presses, drags and releases go in through the
    window's peer as the windowing system would hand them over; hovering moves the
    display's real pointer, so what JUCE reads back from the display agrees. */
class ScreenPointer
{
public:
    explicit ScreenPointer (juce::Component& window, juce::Point<int> screenTopLeft = { 100, 100 });

    /** Parks the pointer in the screen's corner and takes the window off the display. */
    ~ScreenPointer();

    /** Moves the pointer over `position` of `target` (the window or one of its
        children) and waits until JUCE has it there; returns whether it did. */
    bool hover (juce::Component& target, juce::Point<float> position);

    /** Moves the real pointer away and waits until JUCE sees it leave the window. */
    bool leave();

    /** Presses the left button at `position` of `target`, with keys held. */
    void press (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys = {});

    /** Moves the held button to `position` of `target` in `steps` equal moves. */
    void dragTo (juce::Component& target, juce::Point<float> position, int steps = 10);

    /** Lets the button go where it is, then any keys held with it. */
    void release();

    /** Turns the wheel over `position` of `target`: `deltaY` as a wheel reports it
        (positive away from the user). */
    void turnWheel (juce::Component& target, juce::Point<float> position, float deltaY);

    void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys = {});
    void doubleClick (juce::Component& target, juce::Point<float> position);

private:
    void send (juce::Point<float> positionInWindow, juce::ModifierKeys modifiers);
    juce::Point<float> inWindow (juce::Component& target, juce::Point<float> position) const;

    juce::Component& window;
    juce::Point<float> last;
    juce::ModifierKeys held;
    juce::int64 time = 0;

    JUCE_DECLARE_NON_COPYABLE (ScreenPointer)
};

} // namespace vd::test
