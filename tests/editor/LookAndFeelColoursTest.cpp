/*
 * Pins the editor's palette and follows it into JUCE through two routes: the V4 colour scheme and
 * the colour ids that widgets look up. The palette is compared with literal ARGB numbers, while
 * the mapping tests mostly compare with the palette constants. A changed shade therefore fails in
 * the palette test, and a colour handed to the wrong slot fails in a mapping test. The last test
 * puts the look on a parent component and checks that child widgets resolve their colours through
 * it.
 */
#include "editor/LookAndFeel.h"
#include "support/EditorImages.h"

namespace
{

namespace colours = vd::ui::colours;
using vd::ui::LookAndFeel;

// The numbers are written out here rather than read from the palette. The other tests would follow
// an edited constant without noticing, so this is where such an edit shows up and has to be
// confirmed.
TEST (Palette, HoldsTheTwelveColours)
{
    const std::pair<juce::Colour, juce::uint32> palette[] = {
        { colours::window, 0xff111214 },       { colours::card, 0xff17181b },
        { colours::stage, 0xff0c0d0f },        { colours::raised, 0xff1f2024 },
        { colours::raisedHover, 0xff26272c },  { colours::hairline, 0xff24252a },
        { colours::track, 0xff2e3035 },        { colours::textPrimary, 0xffe6e3dc },
        { colours::textSecondary, 0xff9c9992 }, { colours::textTertiary, 0xff615f5b },
        { colours::value, 0xffd5d1c7 },        { colours::accent, 0xffe48c70 },
    };

    // The pairs carry no names, so the expected value is printed in hex to tell which entry
    // failed.
    for (const auto& [colour, argb] : palette)
        EXPECT_EQ (colour.getARGB(), argb) << juce::String::toHexString (argb);
}

// Widgets without a colour id of their own in the look's table take their defaults from these
// scheme slots. The message prints the slot's enum number, because the enum has no text form.
TEST (LookAndFeelColours, SchemeFollowsThePalette)
{
    LookAndFeel lookAndFeel;
    using Scheme = juce::LookAndFeel_V4::ColourScheme;
    const auto scheme = lookAndFeel.getCurrentColourScheme();

    const std::pair<Scheme::UIColour, juce::Colour> expected[] = {
        { Scheme::windowBackground, colours::window },  { Scheme::widgetBackground, colours::card },
        { Scheme::menuBackground, colours::raised },    { Scheme::outline, colours::hairline },
        { Scheme::defaultText, colours::textPrimary },  { Scheme::defaultFill, colours::value },
        { Scheme::highlightedText, colours::window },   { Scheme::highlightedFill, colours::raisedHover },
        { Scheme::menuText, colours::textPrimary },
    };

    for (const auto& [item, colour] : expected)
        EXPECT_EQ (scheme.getUIColour (item), colour) << (int) item;
}

// JUCE answers an unregistered id with opaque black, which differs from transparent black in its
// alpha. The transparent entries therefore also prove that the id was set.
TEST (LookAndFeelColours, WidgetColourTableOverridesTheScheme)
{
    // The look is const, so the whole table has to be in place once the constructor returns; no
    // later set-up call can fill it in.
    const LookAndFeel lookAndFeel;
    const auto transparent = juce::Colours::transparentBlack;
    // withAlpha replaces the alpha rather than scaling it. Slider text boxes and text editors
    // share this one selection colour.
    const auto selection = colours::value.withAlpha (0.25f);

    // The popup menu background is the one entry given as a number, since 0xff1c1d21 is not among
    // the twelve palette colours. The popup menu tests that read pixels repeat the same number, so
    // a change has to reach them too.
    const std::pair<int, juce::Colour> table[] = {
        { juce::ResizableWindow::backgroundColourId, colours::window },
        { juce::Slider::rotarySliderFillColourId, colours::value },
        { juce::Slider::rotarySliderOutlineColourId, colours::track },
        { juce::Slider::textBoxTextColourId, colours::textPrimary },
        { juce::Slider::textBoxOutlineColourId, transparent },
        { juce::Slider::textBoxBackgroundColourId, transparent },
        { juce::Slider::textBoxHighlightColourId, selection },
        { juce::Label::textColourId, colours::textPrimary },
        { juce::Label::outlineWhenEditingColourId, transparent },
        { juce::TextEditor::backgroundColourId, colours::raised },
        { juce::TextEditor::textColourId, colours::textPrimary },
        { juce::TextEditor::highlightColourId, selection },
        { juce::TextEditor::outlineColourId, transparent },
        { juce::TextEditor::focusedOutlineColourId, transparent },
        { juce::CaretComponent::caretColourId, colours::value },
        { juce::ComboBox::backgroundColourId, colours::raised },
        { juce::ComboBox::outlineColourId, transparent },
        { juce::ComboBox::textColourId, colours::textPrimary },
        { juce::ComboBox::arrowColourId, colours::textTertiary },
        { juce::PopupMenu::backgroundColourId, juce::Colour (0xff1c1d21) },
        { juce::PopupMenu::highlightedBackgroundColourId, colours::raisedHover },
        { juce::PopupMenu::textColourId, colours::textPrimary },
        { juce::PopupMenu::highlightedTextColourId, colours::textPrimary },
        { juce::TextButton::buttonColourId, transparent },
        { juce::TextButton::buttonOnColourId, colours::raised },
        { juce::TextButton::textColourOffId, colours::textSecondary },
        { juce::TextButton::textColourOnId, colours::textPrimary },
        { juce::ToggleButton::textColourId, colours::textSecondary },
        { juce::ToggleButton::tickColourId, colours::value },
        { juce::TabbedComponent::backgroundColourId, transparent },
        { juce::TabbedComponent::outlineColourId, transparent },
        { juce::TabbedButtonBar::tabOutlineColourId, transparent },
        { juce::TabbedButtonBar::frontOutlineColourId, transparent },
        { juce::ScrollBar::thumbColourId, colours::track },
        { juce::TooltipWindow::backgroundColourId, colours::raised },
        { juce::TooltipWindow::textColourId, colours::textSecondary },
        { juce::TooltipWindow::outlineColourId, colours::hairline },
        { juce::AlertWindow::backgroundColourId, colours::card },
        { juce::AlertWindow::textColourId, colours::textPrimary },
        { juce::AlertWindow::outlineColourId, colours::hairline },
    };

    // Printed in hex because JUCE's headers define the ids that way, which makes a failing id easy
    // to search for.
    for (const auto& [id, colour] : table)
        EXPECT_EQ (lookAndFeel.findColour (id), colour) << "colour id 0x" << juce::String::toHexString (id);
}

TEST (LookAndFeelColours, ChildWidgetsInheritTheLook)
{
    // Declared before the components so that it is destroyed after them.
    LookAndFeel lookAndFeel;
    juce::Component editor;
    juce::Slider knob;
    juce::ComboBox box;
    editor.setLookAndFeel (&lookAndFeel);
    editor.addAndMakeVisible (knob);
    editor.addAndMakeVisible (box);

    // Neither child was given a look, so getLookAndFeel walks up to the parent. Comparing
    // addresses proves it is this very object and not another look with equal colours.
    EXPECT_EQ (&knob.getLookAndFeel(), &lookAndFeel);
    EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderFillColourId), colours::value);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), colours::raised);

    // From here the children fall back to JUCE's default look, so checks against lookAndFeel have
    // to come before this line.
    editor.setLookAndFeel (nullptr);
}

} // namespace
