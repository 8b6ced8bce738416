#include "support/ScreenPointer.h"

#include "support/Waiting.h"

namespace vd::test
{

namespace
{
    constexpr int pointerWaitMs = 5000;

    juce::MouseInputSource mouse()
    {
        return juce::Desktop::getInstance().getMainMouseSource();
    }
}

ScreenPointer::ScreenPointer (juce::Component& windowToUse, juce::Point<int> screenTopLeft)
    : window (windowToUse)
{
    // The pointer waits outside, so the display sends the window nothing of its own.
    mouse().setScreenPosition ({});
    window.setTopLeftPosition (screenTopLeft);
    window.addToDesktop (0);
    window.setVisible (true);

    // JUCE still holds the pointer where an earlier window last saw it, perhaps at the very
    // point this window will be hovered first, which would then bring no move. Hand the
    // window the move to the parked pointer, as the display would.
    send (window.getLocalPoint (nullptr, juce::Point<float>()), {});
}

ScreenPointer::~ScreenPointer()
{
    if (held.isAnyMouseButtonDown())
        release();

    mouse().setScreenPosition ({});
    window.removeFromDesktop();
}

juce::Point<float> ScreenPointer::inWindow (juce::Component& target, juce::Point<float> position) const
{
    return window.getLocalPoint (&target, position);
}

void ScreenPointer::send (juce::Point<float> positionInWindow, juce::ModifierKeys modifiers)
{
    auto* peer = window.getPeer();
    jassert (peer != nullptr);

    // Event times only ever rise, as a real device's do; double clicks are timed by them.
    time = juce::jmax (time + 1, juce::Time::currentTimeMillis());
    last = positionInWindow;

    // The windowing layer keeps the held keys and buttons here before it hands an event on.
    juce::ModifierKeys::currentModifiers = modifiers;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInWindow, modifiers,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

bool ScreenPointer::hover (juce::Component& target, juce::Point<float> position)
{
    // The display's pointer stands on whole pixels. A bare virtual display does not
    // always report a jump of its pointer within one window: hand the window the move
    // the display would send, then wait until both agree.
    const auto screen = target.localPointToGlobal (position).roundToInt();
    mouse().setScreenPosition (screen.toFloat());
    send (window.getLocalPoint (nullptr, screen.toFloat()), held);

    return waitUntil ([&]
    {
        mouse().setScreenPosition (screen.toFloat());
        return target.isMouseOver (true) && target.getMouseXYRelative() == target.getLocalPoint (nullptr, screen);
    }, pointerWaitMs);
}

bool ScreenPointer::leave()
{
    // A bare virtual display reports no leaving of a window when the pointer jumps away;
    // hand the window the leave event a window manager's display would send.
    mouse().setScreenPosition ({});
    send (window.getLocalPoint (nullptr, juce::Point<float>()), held);

    return waitUntil ([&] { return ! window.isMouseOver (true); }, pointerWaitMs);
}

void ScreenPointer::press (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys)
{
    const auto at = inWindow (target, position);
    send (at, keys);
    held = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
    send (at, held);
}

void ScreenPointer::dragTo (juce::Component& target, juce::Point<float> position, int steps)
{
    const auto from = last;
    const auto to = inWindow (target, position);

    for (int i = 1; i <= steps; ++i)
        send (from + (to - from) * ((float) i / (float) steps), held);
}

void ScreenPointer::release()
{
    send (last, held.withoutMouseButtons());

    // Then the keys go too.
    held = {};
    juce::ModifierKeys::currentModifiers = held;
}

void ScreenPointer::turnWheel (juce::Component& target, juce::Point<float> position, float deltaY)
{
    auto* peer = window.getPeer();
    jassert (peer != nullptr);

    time = juce::jmax (time + 1, juce::Time::currentTimeMillis());
    last = inWindow (target, position);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, last, time, wheel);
}

void ScreenPointer::click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys)
{
    press (target, position, keys);
    release();
}

void ScreenPointer::doubleClick (juce::Component& target, juce::Point<float> position)
{
    click (target, position);
    click (target, position);
}

} // namespace vd::test
