/*
 * Draws a row of labelled segments and turns clicks into a selection. Painting and hit testing
 * both take their geometry from segmentBounds, so the area that reacts is the area that is drawn.
 * A click and setSelected follow the same order: store the index, request a repaint, then call
 * onChange, so a listener that asks for the selection already gets the new one.
 */
#include "editor/ViewSwitch.h"

#include "editor/LookAndFeel.h"

namespace vd::ui
{

namespace
{
    constexpr float labelSize = 9.0f;
    constexpr int segmentPadding = 30;    // beside each label
    constexpr int frame = 2;              // between the outline and the segments
    constexpr float outerCorner = 8.0f;
    constexpr float segmentCorner = 6.5f;
    constexpr float backgroundAlpha = 0.6f;
}

ViewSwitch::ViewSwitch (const juce::StringArray& labelsToShow)
    : labels (labelsToShow)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ViewSwitch::~ViewSwitch() = default;

void ViewSwitch::setSelected (int index, juce::NotificationType notification)
{
    // The inner jmax keeps the upper limit at 0 when there are no labels. With three labels, 7
    // becomes 2 and -1 becomes 0.
    const auto limited = juce::jlimit (0, juce::jmax (0, labels.size() - 1), index);

    if (limited == selected)
        return;

    selected = limited;
    repaint();

    if (notification != juce::dontSendNotification && onChange != nullptr)
        onChange (selected);
}

//==============================================================================
int ViewSwitch::labelWidth (int index) const
{
    // Rounded up, so the whole-pixel sum in getIdealWidth never falls short of the text.
    return (int) std::ceil (LookAndFeel::capsWidth (labels[index], labelSize));
}

int ViewSwitch::getIdealWidth() const
{
    auto width = 2 * frame;

    for (int i = 0; i < labels.size(); ++i)
        width += labelWidth (i) + segmentPadding;

    return width;
}

juce::Rectangle<float> ViewSwitch::segmentBounds (int index) const
{
    if (! juce::isPositiveAndBelow (index, labels.size()))
        return {};

    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> inner { b.getX() + (float) frame, b.getY() + (float) frame,
                                         juce::jmax (0.0f, b.getWidth() - 2.0f * frame),
                                         juce::jmax (0.0f, b.getHeight() - 2.0f * frame) };

    // Each segment's share of the inner width follows its natural width.
    const auto natural = (float) (getIdealWidth() - 2 * frame);
    // `natural` cannot be zero here, as the check above guarantees at least one label with its
    // padding. Natural widths of 60 and 90 in an inner width of 300 become 120 and 180.
    const auto share = [&] (int i) { return (float) (labelWidth (i) + segmentPadding) * inner.getWidth() / natural; };

    auto left = inner.getX();

    for (int i = 0; i < index; ++i)
        left += share (i);

    return { left, inner.getY(), share (index), inner.getHeight() };
}

int ViewSwitch::segmentAt (juce::Point<float> position) const
{
    // A rectangle excludes its right edge, so a point on a shared edge belongs to the segment on
    // the right; the frame around the segments gives -1.
    for (int i = 0; i < labels.size(); ++i)
        if (segmentBounds (i).contains (position))
            return i;

    return -1;
}

//==============================================================================
void ViewSwitch::mouseMove (const juce::MouseEvent& event)
{
    const auto under = segmentAt (event.position);

    // Repaints only when the pointer crosses into another segment, not on every move.
    if (under != hovered)
    {
        hovered = under;
        repaint();
    }
}

void ViewSwitch::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

void ViewSwitch::mouseDown (const juce::MouseEvent& event)
{
    const auto under = segmentAt (event.position);

    if (under < 0 || labels.isEmpty())
        return;

    const auto index = juce::jmin (under, labels.size() - 1);

    if (index == selected)
        return;

    selected = index;
    repaint();

    if (onChange != nullptr)
        onChange (selected);
}

void ViewSwitch::paint (juce::Graphics& g)
{
    g.setColour (colours::raised.withMultipliedAlpha (backgroundAlpha));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), outerCorner);

    for (int i = 0; i < labels.size(); ++i)
    {
        const auto segment = segmentBounds (i);
        auto colour = colours::textTertiary;

        // Selection is tested before hover, so the selected segment looks the same under the
        // pointer.
        if (i == selected)
        {
            g.setColour (colours::raisedHover);
            g.fillRoundedRectangle (segment, segmentCorner);
            colour = colours::textPrimary;
        }
        else if (i == hovered)
        {
            colour = colours::textSecondary;
        }

        LookAndFeel::drawCaps (g, labels[i], segment, juce::Justification::centred, colour, labelSize);
    }
}

} // namespace vd::ui
