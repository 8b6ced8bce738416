#include "support/MouseDriver.h"

namespace vd::test
{

namespace
{
    // Away from where the virtual display starts its pointer (its centre) and where tests
    // park it (the origin), so no real pointer event lands on the window meanwhile.
    const juce::Point<int> windowPosition { 500, 580 };

    const juce::Point<float> outside { -100.0f, -100.0f };

    constexpr int eventGapMs = 16;
    constexpr int doubleClickGapMs = 60;
    constexpr int separateClickGapMs = 2000;   // well beyond any double-click interval

    // Event times rise across every driver of the test program, so a click never pairs
    // with one of an earlier test.
    juce::int64 latestTime = 0;
}

/** The window around the driven component: always its size, and able to take the focus
    without asking anything of the component itself. */
struct MouseDriver::Window : public juce::Component
{
    explicit Window (juce::Component& content)
    {
        setWantsKeyboardFocus (true);
        content.setTopLeftPosition (0, 0);
        addAndMakeVisible (content);
        childBoundsChanged (&content);
    }

    void childBoundsChanged (juce::Component* child) override
    {
        setSize (child->getRight(), child->getBottom());
    }
};

MouseDriver::MouseDriver (juce::Component& target)
    : component (target),
      window (std::make_unique<Window> (target)),
      time (juce::jmax (latestTime, juce::Time::currentTimeMillis()) + separateClickGapMs)
{
    window->setTopLeftPosition (windowPosition);
    window->addToDesktop (0);
    window->setVisible (true);
    peer().grabFocus();
    window->grabKeyboardFocus();
    juce::ModifierKeys::currentModifiers = {};

    // The pointer starts outside, so the first move in is a move, wherever an earlier
    // driver left the pointer.
    send (outside, eventGapMs);
}

MouseDriver::~MouseDriver()
{
    if (buttonsDown.isAnyMouseButtonDown())
        release (last);

    holdKeys ({});
    window->removeChildComponent (&component);
    window.reset();
    latestTime = time;
}

juce::ComponentPeer& MouseDriver::peer() const
{
    auto* p = window->getPeer();
    jassert (p != nullptr);
    return *p;
}

void MouseDriver::send (juce::Point<float> position, int millisecondsLater)
{
    time += millisecondsLater;
    last = position;

    // Keys travel beside the event, as the windowing system reports them; buttons with it.
    juce::ModifierKeys::currentModifiers = keysHeld.withFlags (buttonsDown.getRawFlags());
    peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                             keysHeld.withFlags (buttonsDown.getRawFlags()),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void MouseDriver::move (juce::Point<float> position)
{
    send (position, eventGapMs);
}

void MouseDriver::press (juce::Point<float> position, juce::ModifierKeys buttons)
{
    move (position);
    buttonsDown = buttons.withOnlyMouseButtons();
    send (position, eventGapMs);
}

void MouseDriver::drag (juce::Point<float> position)
{
    send (position, eventGapMs);
}

void MouseDriver::release (juce::Point<float> position)
{
    send (position, eventGapMs);
    buttonsDown = {};
    send (position, eventGapMs);
}

void MouseDriver::click (juce::Point<float> position, juce::ModifierKeys buttons)
{
    time += separateClickGapMs;
    press (position, buttons);
    release (position);
}

void MouseDriver::doubleClick (juce::Point<float> position)
{
    time += separateClickGapMs;
    press (position);
    release (position);
    time += doubleClickGapMs;
    buttonsDown = juce::ModifierKeys::leftButtonModifier;
    send (position, eventGapMs);
    release (position);
}

void MouseDriver::holdKeys (juce::ModifierKeys keys)
{
    keysHeld = keys.withoutMouseButtons();
    juce::ModifierKeys::currentModifiers = keysHeld.withFlags (buttonsDown.getRawFlags());
}

bool MouseDriver::dragFiles (const juce::StringArray& files, juce::Point<int> position)
{
    return peer().handleDragMove ({ files, {}, position });
}

void MouseDriver::dragFilesAway (const juce::StringArray& files)
{
    peer().handleDragExit ({ files, {}, {} });
}

bool MouseDriver::dropFiles (const juce::StringArray& files, juce::Point<int> position)
{
    return peer().handleDragDrop ({ files, {}, position });
}

} // namespace vd::test
