#pragma once

#include "editor/Colours.h"
#include "editor/Typefaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vd::ui
{

/** The editor's look: a dark, flat restyling of JUCE's own widgets (knobs, bar sliders,
    toggles, buttons, combo boxes, popup menus, tabs, scroll bars, tooltips) in the
    palette, with the product typeface. The editor installs one on itself before it adds
    any child, so every widget, tooltip and menu inside inherits it. Message boxes it
    makes are windows of their own: it dresses them itself and lets go of them when it
    goes. Message thread only. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    /** Lets go of the message boxes still open, as `releaseAlertWindows` does. */
    ~LookAndFeel() override;

    /** The one way the editor makes fonts: `size` px high, in the given weight, with
        `tracking` (extra space between characters as a fraction of the height; 0.14 for
        captions) as the kerning factor. Falls back to the framework's default typeface
        when an embedded cut is missing. */
    static juce::Font font (float size, Weight weight = Weight::regular, float tracking = 0.0f);

    /** Draws a small caption: `text` in capitals, regular weight with 0.14 tracking,
        never cut with an ellipsis. Leaves `g` set to that colour and font. */
    static void drawCaps (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                          juce::Justification justification, juce::Colour colour, float size);

    /** The width of `text` as drawCaps draws it at `size`, not rounded. */
    static float capsWidth (const juce::String& text, float size);

    /** Caption tracking shared by every capitals text of the editor. */
    static constexpr float capsTracking = 0.14f;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** A message box dressed in this look, over `associatedComponent`: it shows no icon,
        whatever `iconType` asks, as the framework's icons are not drawn in the palette. */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2, const juce::String& button3,
                                          juce::MessageBoxIconType iconType, int numButtons,
                                          juce::Component* associatedComponent) override;

    /** Hides every message box this look made that still exists and gives it back to the
        framework's look. A closed box is deleted only at a later message: until then it
        would stay on the desktop, drawn in a look that may be gone. */
    void releaseAlertWindows();

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isMouseButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

private:
    juce::SharedResourcePointer<Typefaces> typefaces;
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> alertWindows;   // made by createAlertWindow

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace vd::ui
