/*
 * Gives the JUCE widgets one flat, dark look. The constructor loads the palette into JUCE's colour
 * table, and the overrides then paint knobs, toggles, buttons, menus, tabs, scroll bars and
 * tooltips, largely from the shared palette and the constants below. Text gets its typeface from
 * font(), while captions in capitals go through drawCaps() and are measured by capsWidth(), which
 * have to agree. Message boxes are the one piece of state: createAlertWindow() records each box it
 * hands out, and releaseAlertWindows() detaches those still open before this object goes away.
 */
#include "editor/LookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace vd::ui
{

namespace
{
    // Shared shapes
    constexpr float widgetCorner = 6.0f;
    constexpr float thinStroke = 1.2f;
    constexpr float disabledKnobAlpha = 0.35f;
    constexpr float disabledToggleAlpha = 0.4f;

    // Type sizes, in pixels
    constexpr float boxTextSize = 11.5f;        // combo boxes, slider text boxes, tooltips
    constexpr float menuTextSize = 12.5f;
    constexpr float buttonCapsSize = 9.0f;
    constexpr float toggleCapsSize = 8.75f;
    constexpr float sectionCapsSize = 8.75f;
    constexpr float tabCapsSize = 9.25f;
    constexpr float alertTitleSize = 16.0f;
    constexpr float alertMessageSize = 13.0f;
    constexpr float alertTextSize = 12.5f;

    // Knob
    constexpr float knobMargin = 6.0f;
    constexpr float knobTrackStroke = 1.5f;
    constexpr float knobValueStroke = 1.9f;
    constexpr float knobTrackHoverBrighten = 0.25f;
    constexpr float knobRestingArcAlpha = 0.85f;
    constexpr float knobMinimumArc = 0.01f;       // radians; shorter arcs are not drawn
    constexpr float knobGlowDiameter = 11.0f;
    constexpr float knobGlowAlpha = 0.14f;
    constexpr float knobDotDiameter = 4.4f;
    constexpr float knobTextScale = 0.24f;        // of the diameter
    constexpr float knobTextMin = 8.5f;
    constexpr float knobTextMax = 11.0f;
    constexpr float knobTextShrinkStep = 0.5f;
    constexpr float knobTextSmallest = 7.5f;
    constexpr float knobTextSideRoom = 9.0f;
    constexpr float knobTextPadding = 4.0f;
    constexpr float knobRestingTextAlpha = 0.62f;

    // Toggle
    constexpr float toggleDotInset = 11.0f;
    constexpr float toggleGlowDiameter = 11.5f;
    constexpr float toggleGlowAlpha = 0.16f;
    constexpr float toggleDotDiameter = 5.5f;
    constexpr float toggleRingDiameter = 4.7f;
    constexpr float toggleRingStroke = 1.0f;
    constexpr float toggleCaptionInset = 20.0f;
    constexpr float toggleCaptionRightRoom = 4.0f;

    // Combo box
    constexpr int comboTextLeft = 8;
    constexpr int comboTextRightRoom = 26;
    constexpr float comboChevronFromRight = 12.0f;
    constexpr float comboTextMinimumScale = 0.8f;

    // Popup menu
    const juce::Colour menuBackground { 0xff1c1d21 };
    constexpr float menuFrameBrighten = 0.15f;
    constexpr float menuSeparatorBrighten = 0.2f;
    constexpr int menuSeparatorInset = 10;
    constexpr float menuItemCorner = 5.0f;
    constexpr float menuTickDiameter = 4.5f;
    constexpr float menuTickInset = 11.0f;
    constexpr float menuTextInset = 22.0f;
    constexpr float menuTextRoom = 8.0f;
    constexpr float menuSubMenuTextRoom = 18.0f;
    constexpr float menuRestingTextAlpha = 0.82f;
    constexpr float menuChevronFromRight = 10.0f;
    constexpr float menuSectionInset = 14.0f;

    // Tabs
    constexpr int tabSidePadding = 34;
    constexpr float tabUnderlineWidth = 14.0f;
    constexpr float tabUnderlineHeight = 1.5f;
    constexpr float tabUnderlineFromBottom = 5.75f;
    constexpr float tabCaptionFromBottom = 2.0f;

    // Scroll bar
    constexpr float scrollThumbThickness = 3.0f;
    constexpr float scrollThumbHoverBrighten = 0.3f;

    // Tooltip
    constexpr int tooltipHeight = 26;
    constexpr int tooltipTextPadding = 22;
    constexpr int tooltipGapLeftOfPointer = 12;
    constexpr int tooltipGapRightOfPointer = 16;
    constexpr int tooltipRiseAbovePointer = 34;
    constexpr int tooltipDropBelowPointer = 8;
    constexpr float tooltipFrameBrighten = 0.2f;

    /** The local bounds pulled in by half a pixel, so 1 px edges land on whole pixels. */
    juce::Rectangle<float> insetOf (const juce::Component& component)
    {
        const auto b = component.getLocalBounds().toFloat();
        // A component less than 1 px wide or high gives an empty rectangle, not a negative size.
        // One of 100 × 24 gives 99 × 23 at (0.5, 0.5).
        return { b.getX() + 0.5f, b.getY() + 0.5f,
                 juce::jmax (0.0f, b.getWidth() - 1.0f), juce::jmax (0.0f, b.getHeight() - 1.0f) };
    }

    juce::PathStrokeType roundStroke (float width)
    {
        return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
    {
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
    {
        juce::Path arc;
        // JUCE measures these angles in radians clockwise from twelve o'clock. The final true
        // starts a new sub-path, so no line is drawn to the arc from the path's origin.
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.strokePath (arc, roundStroke (width));
    }

    // Joins a to b to c, with b as the tip: combo boxes pass points that make it point down,
    // submenu items points that make it point right.
    void strokeChevron (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
    {
        juce::Path chevron;
        chevron.startNewSubPath (a);
        chevron.lineTo (b);
        chevron.lineTo (c);
        g.strokePath (chevron, roundStroke (thinStroke));
    }

    float textWidth (const juce::Font& font, const juce::String& text)
    {
        return juce::GlyphArrangement::getStringWidth (font, text);
    }
}

//==============================================================================
LookAndFeel::LookAndFeel()
{
    const auto transparent = juce::Colours::transparentBlack;
    // One tint marks selected text both in slider text boxes and in text editors.
    const auto selection = colours::value.withAlpha (0.25f);

    // This has to come before the setColour() calls: applying a scheme makes LookAndFeel_V4 reset
    // its whole colour table from it, which would wipe out colours set earlier.
    setColourScheme ({ colours::window,         // window background
                       colours::card,           // widget background
                       colours::raised,         // menu background
                       colours::hairline,       // outline
                       colours::textPrimary,    // default text
                       colours::value,          // default fill
                       colours::window,         // highlighted text
                       colours::raisedHover,    // highlighted fill
                       colours::textPrimary }); // menu text

    setColour (juce::ResizableWindow::backgroundColourId, colours::window);
    setColour (juce::Slider::rotarySliderFillColourId, colours::value);
    setColour (juce::Slider::rotarySliderOutlineColourId, colours::track);
    setColour (juce::Slider::textBoxTextColourId, colours::textPrimary);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxHighlightColourId, selection);
    setColour (juce::Label::textColourId, colours::textPrimary);
    setColour (juce::Label::outlineWhenEditingColourId, transparent);
    setColour (juce::TextEditor::backgroundColourId, colours::raised);
    setColour (juce::TextEditor::textColourId, colours::textPrimary);
    setColour (juce::TextEditor::highlightColourId, selection);
    setColour (juce::TextEditor::outlineColourId, transparent);
    setColour (juce::TextEditor::focusedOutlineColourId, transparent);
    setColour (juce::CaretComponent::caretColourId, colours::value);
    setColour (juce::ComboBox::backgroundColourId, colours::raised);
    setColour (juce::ComboBox::outlineColourId, transparent);
    setColour (juce::ComboBox::textColourId, colours::textPrimary);
    setColour (juce::ComboBox::arrowColourId, colours::textTertiary);
    setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colours::raisedHover);
    setColour (juce::PopupMenu::textColourId, colours::textPrimary);
    setColour (juce::PopupMenu::highlightedTextColourId, colours::textPrimary);
    setColour (juce::TextButton::buttonColourId, transparent);
    setColour (juce::TextButton::buttonOnColourId, colours::raised);
    setColour (juce::TextButton::textColourOffId, colours::textSecondary);
    setColour (juce::TextButton::textColourOnId, colours::textPrimary);
    setColour (juce::ToggleButton::textColourId, colours::textSecondary);
    setColour (juce::ToggleButton::tickColourId, colours::value);
    setColour (juce::TabbedComponent::backgroundColourId, transparent);
    setColour (juce::TabbedComponent::outlineColourId, transparent);
    setColour (juce::TabbedButtonBar::tabOutlineColourId, transparent);
    setColour (juce::TabbedButtonBar::frontOutlineColourId, transparent);
    setColour (juce::ScrollBar::thumbColourId, colours::track);
    setColour (juce::TooltipWindow::backgroundColourId, colours::raised);
    setColour (juce::TooltipWindow::textColourId, colours::textSecondary);
    setColour (juce::TooltipWindow::outlineColourId, colours::hairline);
    setColour (juce::AlertWindow::backgroundColourId, colours::card);
    setColour (juce::AlertWindow::textColourId, colours::textPrimary);
    setColour (juce::AlertWindow::outlineColourId, colours::hairline);
}

LookAndFeel::~LookAndFeel()
{
    // Boxes still open use this object as their look, so they have to let go of it before it is
    // destroyed.
    releaseAlertWindows();
}

//==============================================================================
juce::Font LookAndFeel::font (float size, Weight weight, float tracking)
{
    // Holding the shared cuts only for the call: while an editor's look-and-feel lives
    // they stay parsed, and this merely wraps one of them in a font.
    const juce::SharedResourcePointer<Typefaces> shared;
    // If nothing else holds the shared Typefaces, it is created for this call and destroyed again
    // on return, so repeated calls are cheap only while another holder exists.
    return Typefaces::makeFont (shared->cutFor (weight), size, weight, tracking);
}

void LookAndFeel::drawCaps (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                            juce::Justification justification, juce::Colour colour, float size)
{
    g.setColour (colour);
    g.setFont (font (size, Weight::regular, capsTracking));
    // The last argument turns the ellipsis off: a caption wider than its area loses the characters
    // that do not fit, with no dots to show it.
    g.drawText (text.toUpperCase(), area, justification, false);
}

float LookAndFeel::capsWidth (const juce::String& text, float size)
{
    // Uses the same weight, tracking and capitals as drawCaps(). A change to one has to be made in
    // the other, or tabs and message box buttons get a width that does not fit their captions.
    return juce::GlyphArrangement::getStringBounds (font (size, Weight::regular, capsTracking), text.toUpperCase()).getWidth();
}

//==============================================================================
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
{
    // The margin leaves 3 px on each side of the ring, enough for the thumb dot, which reaches 2.2
    // px beyond it. A 48 × 48 area gives a diameter of 42 and a radius of 21.
    const auto diameter = (float) juce::jmin (width, height) - knobMargin;

    if (diameter <= 0.0f)
        return;

    const auto radius = diameter / 2.0f;
    const juce::Point<float> centre { (float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f };
    const auto hover = slider.isMouseOverOrDragging();
    const auto alpha = slider.isEnabled() ? 1.0f : disabledKnobAlpha;

    const auto trackColour = hover ? colours::track.brighter (knobTrackHoverBrighten) : colours::track;
    g.setColour (trackColour.withMultipliedAlpha (alpha));
    strokeArc (g, centre, radius, startAngle, endAngle, knobTrackStroke);

    // A bipolar range grows its arc from the zero point, not from the start.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    // With angles from -2.4 to 2.4, a linear range of -12 to 12 and a value of 6, sliderPos is
    // 0.75 and the angle 1.2. Zero lies at proportion 0.5, so the origin is 0 and the arc covers 0
    // to 1.2. Asking the slider for the proportion keeps the origin right for skewed ranges too.
    auto origin = startAngle;

    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
        origin = startAngle + (endAngle - startAngle) * (float) slider.valueToProportionOfLength (0.0);

    // At the origin there is no arc to draw, and with rounded ends even a tiny one would show as a
    // blob under the thumb.
    if (std::abs (angle - origin) > knobMinimumArc)
    {
        g.setColour (colours::value.withMultipliedAlpha (hover ? alpha : knobRestingArcAlpha * alpha));
        // Below zero in a bipolar range the angle is smaller than the origin, so the two are
        // sorted to run the arc from the lower angle to the higher.
        strokeArc (g, centre, radius, juce::jmin (angle, origin), juce::jmax (angle, origin), knobValueStroke);
    }

    // Angles run clockwise from the top and y grows downwards, hence sine for x and minus cosine
    // for y: angle 0 puts the thumb at the top, a quarter turn puts it on the right.
    const juce::Point<float> thumb { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };

    if (hover)
    {
        g.setColour (colours::value.withAlpha (knobGlowAlpha));
        fillCircle (g, thumb, knobGlowDiameter);
    }

    g.setColour (colours::value.withMultipliedAlpha (alpha));
    fillCircle (g, thumb, knobDotDiameter);

    // The value sits inside the ring, shrinking until it fits.
    const auto text = slider.getTextFromValue (slider.getValue());
    // The starting size follows the knob within limits: a diameter of 42 gives 10.08, while small
    // knobs start at 8.5 and large ones at 11.
    auto size = juce::jlimit (knobTextMin, knobTextMax, knobTextScale * diameter);
    auto textFont = font (size);

    // The size is tested before each step, so the last step can land a little below
    // knobTextSmallest: 10.08 shrinks by halves to 7.58, then to 7.08, and stops there even if the
    // text is still too wide. The width limit is narrower than the diameter to keep the text off
    // the ring.
    while (size > knobTextSmallest && textWidth (textFont, text) > diameter - knobTextSideRoom)
    {
        size -= knobTextShrinkStep;
        textFont = font (size);
    }

    const auto textColour = hover ? colours::textPrimary : colours::textSecondary.withAlpha (knobRestingTextAlpha);
    g.setColour (textColour.withMultipliedAlpha (alpha));
    g.setFont (textFont);
    // The text box is centred on the knob and grows with the final font size, so shrunken text
    // stays in the middle.
    g.drawText (text, juce::Rectangle<float> (centre.x - radius, centre.y - (size + knobTextPadding) / 2.0f,
                                              diameter, size + knobTextPadding),
                juce::Justification::centred, false);
}

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // A bar slider is a plain pill: its text box carries the value.
    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        // The pill fills the slider's whole bounds and ignores the position arguments, so a bar
        // slider shows no level. Other styles fall through to the framework's drawing below.
        g.setColour (slider.isMouseOverOrDragging() ? colours::raisedHover : colours::raised);
        g.fillRoundedRectangle (insetOf (slider), widgetCorner);
        return;
    }

    juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                            style, slider);
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The framework creates the label and the slider that asked for it takes ownership, so it is
    // only restyled here. Colours set on the label itself win over those of the look. The font's
    // height is what counts later, since getLabelFont() reads it back when the label is drawn.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (font (boxTextSize));
    label->setColour (juce::Label::textColourId, colours::textPrimary);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    return label;
}

//==============================================================================
void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto alpha = button.isEnabled() ? 1.0f : disabledToggleAlpha;
    const auto inset = insetOf (button);

    g.setColour ((highlighted ? colours::raisedHover : colours::raised).withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (inset, widgetCorner);

    // The glow, the dot and the ring share this centre, so switching the button does not move the
    // mark.
    const juce::Point<float> dot { inset.getX() + toggleDotInset, inset.getCentreY() };
    const auto on = button.getToggleState();

    if (on)
    {
        g.setColour (colours::value.withAlpha (toggleGlowAlpha * alpha));
        fillCircle (g, dot, toggleGlowDiameter);
        g.setColour (colours::value.withMultipliedAlpha (alpha));
        fillCircle (g, dot, toggleDotDiameter);
    }
    else
    {
        g.setColour (colours::textTertiary.withMultipliedAlpha (alpha));
        // The stroke straddles the outline, so the ring measures 5.7 px across on the outside,
        // close to the 5.5 px of the dot that replaces it when the button is on.
        g.drawEllipse (juce::Rectangle<float> (toggleRingDiameter, toggleRingDiameter).withCentre (dot),
                       toggleRingStroke);
    }

    const auto captionLeft = inset.getX() + toggleCaptionInset;
    // A button 90 px wide has its inset from 0.5 to 89.5, so the caption starts at 20.5 and gets
    // 65 px. The caption clears the glow, which ends 16.75 px into the inset. On a very narrow
    // button the width stops at zero.
    const auto captionWidth = juce::jmax (juce::jmax (inset.getRight() - captionLeft, 0.0f) - toggleCaptionRightRoom, 0.0f);
    const auto captionColour = on ? colours::textPrimary : colours::textSecondary;

    drawCaps (g, button.getButtonText(), { captionLeft, inset.getY(), captionWidth, inset.getHeight() },
              juce::Justification::centredLeft, captionColour.withMultipliedAlpha (alpha), toggleCapsSize);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    // A pressed button overrides the hovered or toggled fill, and a resting one stays transparent.
    // The colour JUCE passes in is ignored, so setting buttonColourId on a button does not change
    // its fill.
    auto fill = juce::Colours::transparentBlack;

    if (button.getToggleState() || highlighted)
        fill = colours::raised;

    if (down)
        fill = colours::raisedHover;

    g.setColour (fill);
    g.fillRoundedRectangle (insetOf (button), widgetCorner);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // drawButtonText() does not ask for this font but builds its own through drawCaps(). Both use
    // buttonCapsSize, so that what JUCE measures with this font keeps the size that is drawn.
    return font (buttonCapsSize, Weight::regular, capsTracking);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    // Hovering lights the caption just as being toggled on does, in step with the fill in
    // drawButtonBackground().
    const auto lit = button.getToggleState() || highlighted;
    drawCaps (g, button.getButtonText(), button.getLocalBounds().toFloat(), juce::Justification::centred,
              lit ? colours::textPrimary : colours::textSecondary, buttonCapsSize);
}

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool down,
                                int, int, int, int, juce::ComboBox& box)
{
    // Passing true counts the child components as well. The box's text label covers much of it,
    // and without this the highlight would vanish whenever the pointer was over the text.
    const auto hot = down || box.isMouseOver (true);
    const juce::Rectangle<float> area { 0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0) };

    g.setColour (hot ? colours::raisedHover : colours::raised);
    g.fillRoundedRectangle (area, widgetCorner);

    // The chevron is centred 12 px from the right edge and reaches 3 px to either side. In a box
    // 120 px wide it spans 105 to 111.
    const auto ax = (float) width - comboChevronFromRight;
    const auto ay = (float) height / 2.0f;
    g.setColour (hot ? colours::textSecondary : colours::textTertiary);
    strokeChevron (g, { ax - 3.0f, ay - 1.3f }, { ax, ay + 1.7f }, { ax + 3.0f, ay - 1.3f });
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return font (boxTextSize);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The right room is taken off the full width while the label starts at 8, so the label ends 18
    // px before the right edge. In a box 120 px wide it runs from 8 to 102, which leaves the
    // chevron at 105 clear.
    label.setBounds (comboTextLeft, 0, box.getWidth() - comboTextRightRoom, box.getHeight());
    label.setFont (getComboBoxFont (box));
    // Long entries are squeezed to at most 80 % of their normal width before they are cut short.
    label.setMinimumHorizontalScale (comboTextMinimumScale);
}

// Labels are drawn with the font returned here, so bold, italics or tracking set on a label's own
// font have no effect; its height is the only part that carries over.
juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Every label keeps its own height but takes the product typeface.
    return font (label.getFont().getHeight());
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (colours::hairline.brighter (menuFrameBrighten));
    g.drawRect (0, 0, width, height, 1);
}

// The unnamed parameters are the shortcut text and the icon, so neither is drawn for an item that
// has one.
void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     bool separator, bool active, bool highlighted, bool ticked, bool hasSubMenu,
                                     const juce::String& text, const juce::String&,
                                     const juce::Drawable*, const juce::Colour* textColour)
{
    if (separator)
    {
        const auto line = area.reduced (menuSeparatorInset, 0)
                              .withSizeKeepingCentre (area.getWidth() - 2 * menuSeparatorInset, 1);
        g.setColour (colours::hairline.brighter (menuSeparatorBrighten));
        g.fillRect (line);
        return;
    }

    // The item is pulled in by 4 px at the sides and 1 px at top and bottom, which keeps 2 px
    // between the highlights of neighbouring rows. The tick, text and chevron are all placed from
    // this rectangle, not from the full area.
    const auto r = area.toFloat().translated (4.0f, 1.0f)
                       .withSize (juce::jmax ((float) area.getWidth() - 8.0f, 0.0f),
                                  juce::jmax ((float) area.getHeight() - 2.0f, 0.0f));

    if (active && highlighted)
    {
        g.setColour (colours::raisedHover);
        g.fillRoundedRectangle (r, menuItemCorner);
    }

    if (ticked)
    {
        g.setColour (colours::value);
        fillCircle (g, { r.getX() + menuTickInset, r.getCentreY() }, menuTickDiameter);
    }

    // The wider room keeps text clear of the submenu chevron, which reaches 11.5 px in from the
    // right. Inactive items get the same room, with or without a submenu.
    const auto rightRoom = active && ! hasSubMenu ? menuTextRoom : menuSubMenuTextRoom;

    auto colour = colours::textPrimary.withAlpha (menuRestingTextAlpha);

    // The order sets the priority: an inactive item is dimmed even if it has a colour of its own,
    // and that colour in turn wins over the highlighted and ticked states.
    if (! active)
        colour = colours::textTertiary;
    else if (textColour != nullptr)
        colour = *textColour;
    else if (highlighted || ticked)
        colour = colours::textPrimary;

    const auto textLeft = r.getX() + menuTextInset;
    // For an area 200 px wide starting at 0, the item spans 4 to 196 and the text starts at 26,
    // which leaves 162 px, or 152 with a submenu. This local hides the textWidth() helper for the
    // rest of the method.
    const auto textWidth = juce::jmax (juce::jmax (r.getRight() - textLeft, 0.0f) - rightRoom, 0.0f);
    const auto textArea = juce::Rectangle<float> (textLeft, r.getY(), textWidth, r.getHeight()).toNearestInt();

    g.setColour (colour);
    // JUCE also uses getPopupMenuFont() when it works out how wide a menu has to be, so drawing
    // with another font would make the items misfit.
    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (hasSubMenu)
    {
        const auto cx = r.getRight() - menuChevronFromRight;
        const auto cy = r.getCentreY();
        g.setColour (colours::textTertiary);
        strokeChevron (g, { cx - 1.5f, cy - 3.0f }, { cx + 1.5f, cy }, { cx - 1.5f, cy + 3.0f });
    }
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& name)
{
    const auto a = area.toFloat();
    // Headers start 14 px into the area, to the left of the item text, which starts at 26.
    drawCaps (g, name, { a.getX() + menuSectionInset, a.getY(), juce::jmax (a.getWidth() - menuSectionInset, 0.0f), a.getHeight() },
              juce::Justification::centredLeft, colours::textTertiary, sectionCapsSize);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return font (menuTextSize);
}

//==============================================================================
int LookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    // The caption is drawn centred, so the padding comes to 17 px on each side. A caption
    // measuring 41.2 px is rounded up to 42 and gives a tab of 76; rounding down could cost it its
    // last letter.
    return (int) std::ceil (capsWidth (button.getButtonText(), tabCapsSize)) + tabSidePadding;
}

void LookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool mouseOver, bool)
{
    // Tabs are bare captions; the front one is marked by a short line beneath.
    const auto front = button.isFrontTab();
    auto colour = colours::textTertiary;

    if (front)
        colour = colours::textPrimary;
    else if (mouseOver)
        colour = colours::textSecondary;

    const auto b = button.getLocalBounds().toFloat();
    // Taking 2 px off the bottom of the area lifts the centred caption by 1 px, away from the
    // underline.
    drawCaps (g, button.getButtonText(),
              b.withHeight (juce::jmax (b.getHeight() - tabCaptionFromBottom, 0.0f)),
              juce::Justification::centred, colour, tabCapsSize);

    if (front)
    {
        g.setColour (colours::value);
        // In a tab 30 px high the line runs from 24.25 to 25.75. Its corner radius is half its
        // height, which rounds the ends fully.
        g.fillRoundedRectangle ({ b.getCentreX() - tabUnderlineWidth / 2.0f, b.getBottom() - tabUnderlineFromBottom,
                                  tabUnderlineWidth, tabUnderlineHeight },
                                tabUnderlineHeight / 2.0f);
    }
}

// The empty body replaces the framework's version, so nothing is painted behind the front tab.
void LookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int)
{
}

//==============================================================================
void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                 bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    // Only the thumb: the track stays invisible.
    const auto thumb = vertical
        ? juce::Rectangle<float> ((float) x + ((float) width - scrollThumbThickness) / 2.0f, (float) thumbStart,
                                  scrollThumbThickness, (float) thumbSize)
        : juce::Rectangle<float> ((float) thumbStart, (float) y + ((float) height - scrollThumbThickness) / 2.0f,
                                  (float) thumbSize, scrollThumbThickness);

    // The thumb is centred across the bar, so a bar 10 px wide has 3.5 px free on either side.
    // Counting the pressed state keeps the thumb bright during a drag, even when the pointer has
    // strayed off the bar.
    g.setColour (mouseOver || mouseDown ? colours::track.brighter (scrollThumbHoverBrighten) : colours::track);
    g.fillRoundedRectangle (thumb, scrollThumbThickness / 2.0f);
}

//==============================================================================
juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    // Opens away from the nearest edges of the parent, then stays inside it.
    const auto width = (int) std::ceil (textWidth (font (boxTextSize), text)) + tooltipTextPadding;

    // With a parent 800 px wide, a pointer at 500 and a tooltip of 120, x is 500 - 132 = 368, so
    // the right edge ends 12 px to the left of the pointer.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (width + tooltipGapLeftOfPointer)
                                                         : screenPos.x + tooltipGapRightOfPointer;
    // In the lower half the tooltip starts 34 px above the pointer and is 26 px high, which leaves
    // 8 px between them, the same gap as when it opens below.
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - tooltipRiseAbovePointer
                                                         : screenPos.y + tooltipDropBelowPointer;

    // jlimit() needs its upper limit to be no less than its lower one. The inner jmax() ensures
    // that when the tooltip is larger than the parent: it then starts at the parent's edge and is
    // cut to the parent's size.
    return { juce::jlimit (parentArea.getX(), parentArea.getX() + juce::jmax (parentArea.getWidth() - width, 0), x),
             juce::jlimit (parentArea.getY(), parentArea.getY() + juce::jmax (parentArea.getHeight() - tooltipHeight, 0), y),
             juce::jmin (width, parentArea.getWidth()),
             juce::jmin (tooltipHeight, parentArea.getHeight()) };
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (colours::raised);
    g.setColour (colours::hairline.brighter (tooltipFrameBrighten));
    g.drawRect (0, 0, width, height, 1);

    g.setColour (colours::textSecondary);
    g.setFont (font (boxTextSize));
    // getTooltipBounds() measures with this same font and adds 22 px, so centred text has 11 px on
    // each side. The ellipsis appears when the width was cut to fit the parent.
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
}

//==============================================================================
juce::AlertWindow* LookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                   const juce::String& button1, const juce::String& button2, const juce::String& button3,
                                                   juce::MessageBoxIconType, int numButtons,
                                                   juce::Component* associatedComponent)
{
    // The framework's icons are drawn in colours of their own, outside the palette: every
    // box is drawn without one, its text centred.
    auto* alert = juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3,
                                                           juce::MessageBoxIconType::NoIcon, numButtons, associatedComponent);

    // A message box is a window of its own, outside the component that opened it, so it
    // would not inherit this look. Its buttons were sized in the framework's look: they
    // are fitted to this look's capitals before the box lays itself out again in it.
    const auto height = getAlertWindowButtonHeight();

    // Each button is as wide as its caption plus its own height, which puts half the height on
    // either side of the text. With a height of 28, a caption of 30.4 px gives 31 + 28 = 59.
    for (int i = 0; i < alert->getNumButtons(); ++i)
        if (auto* button = alert->getButton (i))
            button->setSize ((int) std::ceil (capsWidth (button->getButtonText(), buttonCapsSize)) + height, height);

    // From here on the box depends on this object staying alive, which is why it is recorded
    // below.
    alert->setLookAndFeel (this);

    // Entries whose box has gone read as null. They are dropped whenever a new box is made, so the
    // list does not grow with every message shown.
    alertWindows.erase (std::remove_if (alertWindows.begin(), alertWindows.end(), [] (const auto& gone) { return gone == nullptr; }),
                       alertWindows.end());
    // The list is there to find the box again, not to delete it: the caller receives the pointer,
    // and releaseAlertWindows() only hides and detaches.
    alertWindows.emplace_back (alert);
    return alert;
}

void LookAndFeel::releaseAlertWindows()
{
    // Components may only be changed on the message thread, so this object has to be destroyed
    // there too, as its destructor comes through here.
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto& alert : alertWindows)
    {
        if (alert != nullptr)
        {
            // Hiding comes first because a detached box falls back to the default look and would
            // otherwise be seen in it.
            alert->setVisible (false);
            alert->setLookAndFeel (nullptr);
        }
    }

    // With the list empty, a second call does nothing, so calling this before the destructor does
    // is harmless.
    alertWindows.clear();
}

// JUCE asks the box's own look for its fonts, so this one and the two below take effect once
// createAlertWindow() has set this look on the box.
juce::Font LookAndFeel::getAlertWindowTitleFont()
{
    return font (alertTitleSize, Weight::bold);
}

juce::Font LookAndFeel::getAlertWindowMessageFont()
{
    return font (alertMessageSize);
}

juce::Font LookAndFeel::getAlertWindowFont()
{
    return font (alertTextSize);
}

} // namespace vd::ui
