#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's palette: every editor component paints with these twelve colours.
    A dark, flat look: two greys for fills, warm off-white text in three strengths,
    one light value colour and one warm accent. */
namespace vd::ui::colours
{
    inline const juce::Colour window        { 0xff111214 };  // window and editor background
    inline const juce::Colour card          { 0xff17181b };  // cards, alert-window background
    inline const juce::Colour stage         { 0xff0c0d0f };  // darkest surface: video stage, thumbnails
    inline const juce::Colour raised        { 0xff1f2024 };  // fills of buttons, toggles, boxes, tooltips
    inline const juce::Colour raisedHover   { 0xff26272c };  // those fills hovered or pressed
    inline const juce::Colour hairline      { 0xff24252a };  // dividers and 1 px frames
    inline const juce::Colour track         { 0xff2e3035 };  // knob track, scroll-bar thumb, meter tracks
    inline const juce::Colour textPrimary   { 0xffe6e3dc };  // main text
    inline const juce::Colour textSecondary { 0xff9c9992 };  // secondary text, hovered labels
    inline const juce::Colour textTertiary  { 0xff615f5b };  // dim text and glyphs, resting labels
    inline const juce::Colour value         { 0xffd5d1c7 };  // value arcs, knob dots, ticks, caret
    inline const juce::Colour accent        { 0xffe48c70 };  // scan bars, bar markers, drop targets
}
