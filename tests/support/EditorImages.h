#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vd::test
{

//==============================================================================
// Pictures

/** The build's folder for the pictures editor tests write for people to look at. */
juce::File editorImagesFolder();

/** Writes `image` as <editor images>/<name>.png; returns the file. */
juce::File saveEditorImage (const juce::Image& image, const juce::String& name);

/** The component and its visible children painted over `background`, `scale` times
    the component's size. The component needs a size but need not be on screen; it
    paints with its own look-and-feel. */
juce::Image renderComponent (juce::Component& component, juce::Colour background, float scale = 1.0f);

/** A `width` × `height` image filled with `background`, then painted by `paint`. */
juce::Image paintImage (int width, int height, juce::Colour background,
                        const std::function<void (juce::Graphics&)>& paint);

//==============================================================================
// Pixels

/** The largest difference of the four channels, 0..255. */
int colourDistance (juce::Colour a, juce::Colour b);

/** Whether `actual` is within `tolerance` of `expected` in every channel; says both
    colours when not. */
testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 2);

/** The pixels of `area` within `tolerance` of `colour`. */
int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2);

/** The smallest rectangle holding every pixel further than `tolerance` from `background`;
    empty when there is none. */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background, int tolerance = 8);

/** The smallest rectangle holding every pixel `picked` picks; empty when there is none. */
juce::Rectangle<int> boundsOfPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& picked);

/** How far `colour` lies from the nearest blend of `from` and `to` (in the largest of its
    colour channels), whatever its alpha: 0 for either end or any mix of them. */
int distanceFromBlend (juce::Colour colour, juce::Colour from, juce::Colour to);

//==============================================================================
// Text

/** One run of glyphs drawn in one font and one colour. */
struct TextRun
{
    juce::Font font;
    juce::Colour colour;
    std::vector<uint16_t> glyphs;
    std::vector<juce::Point<float>> positions;   // baseline origins, in the drawing's coordinates
};

/** A graphics context that paints into an image as usual and records every run of
    text drawn on it, so a test can read the font, colour and glyphs of a caption that
    pixels alone would not tell apart. */
class TextRecorder
{
public:
    explicit TextRecorder (const juce::Image& target);
    ~TextRecorder();

    juce::Graphics& graphics();
    const std::vector<TextRun>& runs() const;

private:
    struct Context;
    std::unique_ptr<Context> context;
    std::unique_ptr<juce::Graphics> g;
};

/** The glyphs `font` gives `text` on one line, for comparing with a recorded run. */
std::vector<uint16_t> glyphsOf (const juce::Font& font, const juce::String& text);

/** Every run of text a component and its visible children draw, in drawing order. */
std::vector<TextRun> textOf (juce::Component& component);

/** The font small captions are drawn in at `size`: regular, with the captions' tracking. */
juce::Font captionFont (float size);

} // namespace vd::test

namespace juce
{
    // Failed comparisons of colours print them as ARGB hex.
    inline void PrintTo (const Colour& colour, std::ostream* os)   { *os << colour.toDisplayString (true); }
}
