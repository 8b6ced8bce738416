#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vd::test
{

/** Puts a component in a window of its own on the (virtual) display and drives it with
    mouse and file-drag events handed to that window's peer, where the windowing system's
    own events arrive: JUCE itself then works out enter and exit, drags, click counts and
    double-clicks, modal menus and drop targets. The window is the active one and holds the
    keyboard focus, as the window a user clicks in does (menus close themselves in a program
    without focus). Points are in the component's own coordinates. Each event is stamped a
    little later than the one before; separate clicks are far enough apart never to make a
    double-click. Message thread only. */
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& target);
    ~MouseDriver();

    void move (juce::Point<float> position);
    void press (juce::Point<float> position, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void drag (juce::Point<float> position);
    void release (juce::Point<float> position);

    /** Press and release at one point, well after any earlier click. */
    void click (juce::Point<float> position, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);

    /** Two quick left clicks at one point. */
    void doubleClick (juce::Point<float> position);

    /** Keyboard modifiers (shift, ctrl, alt) held from now on; none when constructed. */
    void holdKeys (juce::ModifierKeys keys);

    /** Files dragged over `position`, as a file manager does; returns whether a target took interest. */
    bool dragFiles (const juce::StringArray& files, juce::Point<int> position);
    void dragFilesAway (const juce::StringArray& files);

    /** Files dropped at `position`; the target hears of them asynchronously. */
    bool dropFiles (const juce::StringArray& files, juce::Point<int> position);

    juce::ComponentPeer& peer() const;

private:
    void send (juce::Point<float> position, int millisecondsLater);

    struct Window;

    juce::Component& component;
    std::unique_ptr<Window> window;
    juce::ModifierKeys buttonsDown, keysHeld;
    juce::int64 time;
    juce::Point<float> last;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MouseDriver)
};

} // namespace vd::test
