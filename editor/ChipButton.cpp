/*
 * Draws a flat button whose layout depends on which texts are set: icon alone, icon and title, or
 * icon with title over caption. getIdealWidth() adds up the same icon slot, right margin and font
 * sizes that paintButton() sets aside, so the two must change together. setText() repaints but
 * does not resize, so an owner that sizes the chip by its ideal width has to ask for it again
 * after a change of text.
 */
#include "editor/ChipButton.h"

#include "editor/LookAndFeel.h"

namespace vd::ui
{

namespace
{
    constexpr int iconOnlyWidth = 30;
    constexpr int iconSlot = 38;
    constexpr int rightMargin = 14;
    constexpr float corner = 8.0f;
    constexpr float titleSize = 12.5f;
    constexpr float captionSize = 7.75f;
    constexpr float titleRowShare = 0.55f;   // of the text area's height, with a caption beneath
    constexpr float lineTopRoom = 2.0f;

    juce::Font titleFont()    { return LookAndFeel::font (titleSize); }

    int widthOf (const juce::Font& font, const juce::String& text)
    {
        // Rounded up, so that a fraction of a pixel never cuts the text short.
        return (int) std::ceil (juce::GlyphArrangement::getStringBounds (font, text).getWidth());
    }
}

ChipButton::ChipButton (Icon iconToUse)
    : juce::Button ({}),
      icon (iconToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ChipButton::~ChipButton() = default;

void ChipButton::setText (const juce::String& newTitle, const juce::String& newCaption)
{
    if (newTitle == title && newCaption == caption)
        return;

    title = newTitle;
    caption = newCaption;
    repaint();
}

int ChipButton::getIdealWidth() const
{
    // The title alone decides this, here and in paintButton(): a caption without a title is not
    // shown.
    if (title.isEmpty())
        return iconOnlyWidth;

    // The wider line counts: a 60 px title over a 48 px caption needs 60 + 38 + 14 = 112 px.
    return juce::jmax (widthOf (titleFont(), title), (int) std::ceil (LookAndFeel::capsWidth (caption, captionSize)))
           + iconSlot + rightMargin;
}

void ChipButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto bounds = getLocalBounds().toFloat();

    if (highlighted || down)
    {
        g.setColour (down ? colours::raisedHover : colours::raised);
        g.fillRoundedRectangle (bounds, corner);
    }

    if (title.isEmpty())
    {
        drawIcon (g, icon, bounds, highlighted ? colours::textPrimary : colours::textTertiary);
        return;
    }

    const auto slot = bounds.removeFromLeft (juce::jmin (bounds.getWidth(), (float) iconSlot));
    drawIcon (g, icon, slot, highlighted ? colours::textPrimary : colours::textSecondary);

    bounds.removeFromRight (juce::jmin (bounds.getWidth(), (float) rightMargin));
    auto textArea = bounds;

    if (caption.isNotEmpty())
    {
        // Taking the title row off the top leaves textArea as the caption's row: 40 px split into
        // 22 and 18. The title sits at the bottom of its row and the caption at the top of its
        // own, which keeps the lines close.
        const auto titleRow = textArea.removeFromTop (juce::jmin (textArea.getHeight(), titleRowShare * textArea.getHeight()));

        g.setColour (colours::textPrimary);
        g.setFont (titleFont());
        g.drawText (title, titleRow.withTrimmedTop (lineTopRoom), juce::Justification::bottomLeft, true);

        LookAndFeel::drawCaps (g, caption, textArea.withTrimmedTop (lineTopRoom), juce::Justification::topLeft,
                               colours::textTertiary, captionSize);
        return;
    }

    g.setColour (highlighted ? colours::textPrimary : colours::textSecondary);
    g.setFont (titleFont());
    g.drawText (title, textArea, juce::Justification::centredLeft, true);
}

} // namespace vd::ui
