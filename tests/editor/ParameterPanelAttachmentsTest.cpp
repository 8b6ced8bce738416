/*
 * Checks both directions of the link between widgets and parameters, and counts the notifications
 * that each gesture raises. AttachedPanel builds a processor and a laid-out panel of five widgets;
 * a test finds a widget by name, works it, and reads the parameter back. A HostView counts only
 * what arrives while it lives, so it is created after any setup change and before the action under
 * test. The host direction sets the parameter and compares the widget's reading, first at once,
 * then by polling after a change made on another thread.
 */
#include "core/PluginProcessor.h"
#include "editor/LookAndFeel.h"
#include "editor/ParameterPanel.h"
#include "support/ComponentLookup.h"
#include "support/ScreenPointer.h"
#include "support/SetParameter.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <thread>

// The panel's widgets on a real processor's parameter tree: what the hand does to a
// widget reaches the host as a parameter change inside one change gesture, and what the
// host does to a parameter moves the widget.

namespace
{

using vd::test::widgetNamed;
using vd::ui::ParameterPanel;

/** What a host hears of one parameter: its gestures and the values it takes. */
class HostView : private juce::AudioProcessorParameter::Listener
{
public:
    // Listening lasts exactly as long as this object, so the parameter must outlive it. The tests
    // keep views as locals, which die before the fixture's processor.
    explicit HostView (juce::AudioProcessorParameter& p) : parameter (p)   { parameter.addListener (this); }
    ~HostView() override                                                   { parameter.removeListener (this); }

    int begins = 0;
    int ends = 0;
    int changesInsideGestures = 0;
    int changesOutsideGestures = 0;

private:
    void parameterValueChanged (int, float) override
    {
        // A gesture is open while more have begun than ended: with begins 1 and ends 0 a change
        // counts as inside, with 1 and 1 as outside.
        ++(begins > ends ? changesInsideGestures : changesOutsideGestures);
    }

    void parameterGestureChanged (int, bool starting) override
    {
        ++(starting ? begins : ends);
    }

    juce::AudioProcessorParameter& parameter;
};

class AttachedPanel : public testing::Test
{
protected:
    AttachedPanel()
    {
        panel.setLookAndFeel (&lookAndFeel);
        panel.addSection ("Grains", { "gr_size", "mod_pan", "midi_low" });
        panel.addSection ("Switches", { "midi_on", "midi_scale" });
        // The ideal width follows from the sections, so they are added first; 200 is the height it
        // is asked for and then given.
        panel.setSize (panel.getIdealSize (200), 200);
    }

    ~AttachedPanel() override
    {
        // Runs before the members are destroyed, so the panel lets go of the look while both still
        // exist.
        panel.setLookAndFeel (nullptr);
    }

    // The id must exist in the tree: an unknown one gives a null pointer, which is dereferenced
    // here.
    juce::RangedAudioParameter& parameter (const juce::String& id)   { return *processor.apvts.getParameter (id); }

    // The panel refers to the processor's tree, so the processor is declared first and destroyed
    // last.
    VandrelProcessor processor;
    vd::ui::LookAndFeel lookAndFeel;
    ParameterPanel panel { processor.apvts, ParameterPanel::Orientation::sideBySide, false };
};

//==============================================================================
struct DragCase
{
    const char* id;
    const char* name;
    // Negative values drag downwards.
    float pixelsUp;
};

void PrintTo (const DragCase& c, std::ostream* os)    { *os << c.id << " " << c.pixelsUp << " px up"; }

class ParameterPanelKnobsOnScreen : public AttachedPanel, public testing::WithParamInterface<DragCase> {};

TEST_P (ParameterPanelKnobsOnScreen, ADragIsOneGestureThatMovesTheParameter)
{
    const auto& c = GetParam();
    auto* knob = widgetNamed<juce::Slider> (panel, c.name);
    ASSERT_NE (knob, nullptr);

    auto& dragged = parameter (c.id);
    // A bystander that must hear nothing: mod_pan when gr_size is dragged, gr_size otherwise.
    auto& other = parameter (juce::String (c.id) == "gr_size" ? "mod_pan" : "gr_size");
    const auto before = dragged.getValue();
    HostView host (dragged);
    HostView otherHost (other);

    {
        vd::test::ScreenPointer pointer (panel);
        const auto centre = knob->getLocalBounds().getCentre().toFloat();
        pointer.press (*knob, centre);
        // Screen y grows downwards, so subtracting pixelsUp moves the pointer up.
        pointer.dragTo (*knob, centre - juce::Point<float> (0.0f, c.pixelsUp), 12);
        pointer.release();
    }

    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    // A value set once, on release, would give a single change; two or more show it moving during
    // the drag.
    EXPECT_GE (host.changesInsideGestures, 2) << "the value follows the drag";
    EXPECT_EQ (host.changesOutsideGestures, 0);
    EXPECT_EQ (otherHost.begins + otherHost.changesInsideGestures + otherHost.changesOutsideGestures, 0);

    // 220 px of drag sweep the whole range, in the parameter's own (skewed) proportion.
    const auto expected = juce::jlimit (0.0f, 1.0f, before + c.pixelsUp / 220.0f);
    // Values here are normalised: 60 px up adds 60 / 220, about 0.27, while 400 px would add 1.82
    // and is held at 1.
    EXPECT_NEAR (dragged.getValue(), expected, 0.01f);
    EXPECT_NEAR ((float) knob->getValue(), dragged.convertFrom0to1 (dragged.getValue()), 1.0e-3f);
}

// The generated names must be unique and are built from the id and the distance without its sign:
// "grsize60", "grsize400", "modpan80". Dragging one id by 60 and by -60 would clash.
INSTANTIATE_TEST_SUITE_P (Knobs, ParameterPanelKnobsOnScreen, testing::Values (
    DragCase { "gr_size", "Grain Size", 60.0f },          // skewed range
    DragCase { "mod_pan", "Centroid > Pan", -80.0f },     // bipolar, downwards
    DragCase { "midi_low", "Lowest Note", 30.0f },        // whole numbers
    DragCase { "gr_size", "Grain Size", 400.0f }),        // past the end: stops there
    [] (const auto& testCase) { return juce::String (testCase.param.id).removeCharacters ("_").toStdString()
                                       + std::to_string ((int) std::abs (testCase.param.pixelsUp)); });

/** Widgets worked by the pointer on the display; such tests take turns. */
using ParameterPanelWidgetsOnScreen = AttachedPanel;

TEST_F (ParameterPanelWidgetsOnScreen, AltClickAndDoubleClickRestoreTheDefault)
{
    auto* knob = widgetNamed<juce::Slider> (panel, "Grain Size");
    ASSERT_NE (knob, nullptr);
    auto& size = parameter ("gr_size");
    vd::test::ScreenPointer pointer (panel);
    const auto centre = knob->getLocalBounds().getCentre().toFloat();

    for (const auto doubleClick : { false, true })
    {
        // Moves the value off its default before the view exists, so this change is not counted
        // and the reset has something to undo.
        vd::test::setParameter (processor.apvts, "gr_size", 500.0f);
        ASSERT_NEAR (knob->getValue(), 500.0, 1.0e-3);
        HostView host (size);

        if (doubleClick)
            pointer.doubleClick (*knob, centre);
        else
            pointer.click (*knob, centre, juce::ModifierKeys::altModifier);

        EXPECT_NEAR (size.convertFrom0to1 (size.getValue()), 120.0f, 1.0e-3f) << doubleClick;
        // Only balance is required, not one gesture, because a double click presses the button
        // twice.
        EXPECT_EQ (host.begins, host.ends) << doubleClick;
        EXPECT_GE (host.changesInsideGestures, 1) << doubleClick;
        EXPECT_EQ (host.changesOutsideGestures, 0) << doubleClick;
    }
}

TEST_F (ParameterPanelWidgetsOnScreen, ClickingAToggleOrPickingAChoiceIsAGesture)
{
    auto* toggle = widgetNamed<juce::ToggleButton> (panel, "MIDI Out");
    auto* box = widgetNamed<juce::ComboBox> (panel, "Scale");
    ASSERT_TRUE (toggle != nullptr && box != nullptr);

    HostView onHost (parameter ("midi_on"));
    {
        vd::test::ScreenPointer pointer (panel);
        pointer.click (*toggle, toggle->getLocalBounds().getCentre().toFloat());
    }
    // The toggle starts on, so one click leaves it off.
    EXPECT_FLOAT_EQ (parameter ("midi_on").getValue(), 0.0f);
    EXPECT_EQ (onHost.begins, 1);
    EXPECT_EQ (onHost.ends, 1);
    EXPECT_EQ (onHost.changesOutsideGestures, 0);

    HostView scaleHost (parameter ("midi_scale"));
    // Item ids start at 1 and choice indices at 0, so id 2 is choice 1. The synchronous
    // notification lets the parameter change before the checks below.
    box->setSelectedId (2, juce::sendNotificationSync);   // as the box's menu does
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (parameter ("midi_scale")).getIndex(), 1);
    EXPECT_EQ (scaleHost.begins, 1);
    EXPECT_EQ (scaleHost.ends, 1);
    EXPECT_EQ (scaleHost.changesOutsideGestures, 0);
}

//==============================================================================
struct HostCase
{
    const char* id;
    float value;     // plain
};

void PrintTo (const HostCase& c, std::ostream* os)    { *os << c.id << " = " << c.value; }

class ParameterPanelHostChanges : public AttachedPanel, public testing::WithParamInterface<HostCase>
{
protected:
    /** The widget's reading of its parameter, in the parameter's plain units. */
    float widgetValue (const juce::String& id)
    {
        // Widgets carry the parameter's full name, so the id is translated before the lookup; the
        // kind of widget found decides how it is read.
        const auto name = parameter (id).getName (64);

        if (auto* knob = widgetNamed<juce::Slider> (panel, name))
            return (float) knob->getValue();

        if (auto* box = widgetNamed<juce::ComboBox> (panel, name))
            return (float) box->getSelectedItemIndex();

        if (auto* toggle = widgetNamed<juce::ToggleButton> (panel, name))
            return toggle->getToggleState() ? 1.0f : 0.0f;

        // Lies far from every value in the cases, so a missing widget fails the comparison with
        // the host's value.
        return -1000.0f;
    }
};

TEST_P (ParameterPanelHostChanges, AHostChangeMovesTheWidget)
{
    const auto& c = GetParam();
    const auto initial = widgetValue (c.id);
    // If the widget already showed the target, the test would pass without anything moving.
    ASSERT_NE (initial, c.value);

    // On the message thread, at once.
    vd::test::setParameter (processor.apvts, c.id, c.value);
    EXPECT_NEAR (widgetValue (c.id), c.value, 1.0e-3f);

    // From another thread, as automation arrives: on the message thread soon after.
    vd::test::setParameter (processor.apvts, c.id, initial);
    // The value was put back to its initial one first, so this is a real change again. The join
    // holds up the message thread, so the widget is polled afterwards rather than read once.
    std::thread automation ([&] { vd::test::setParameter (processor.apvts, c.id, c.value); });
    automation.join();
    EXPECT_TRUE (vd::test::waitUntil ([&] { return std::abs (widgetValue (c.id) - c.value) < 1.0e-3f; }));
}

// Cases are named by id alone, as in "midilow", so each id can appear only once.
INSTANTIATE_TEST_SUITE_P (Kinds, ParameterPanelHostChanges, testing::Values (
    HostCase { "gr_size", 500.0f },
    HostCase { "mod_pan", -0.25f },
    HostCase { "midi_low", 60.0f },
    HostCase { "midi_on", 0.0f },
    HostCase { "midi_scale", 3.0f }),
    [] (const auto& testCase) { return juce::String (testCase.param.id).removeCharacters ("_").toStdString(); });

} // namespace
