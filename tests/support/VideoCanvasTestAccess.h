/*
 * Forwards to one canvas's geometry, hover and selection state, and bar menu, so tests can compare
 * what the mouse did with what the canvas recorded. It stores nothing itself, and returned
 * references live no longer than the canvas.
 */
#pragma once

#include "editor/VideoCanvas.h"

namespace vd::ui
{

/** What the canvas keeps to itself, opened for tests: its geometry, its state and the
    handler of its (modal, asynchronous) bar menu. */
struct VideoCanvasTestAccess
{
    static juce::Rectangle<float> videoArea (const VideoCanvas& c)                     { return c.getVideoArea(); }
    static juce::Point<float> toScreen (const VideoCanvas& c, float x, float y)        { return c.toScreen (x, y); }
    static juce::Point<float> toNormalised (const VideoCanvas& c, juce::Point<float> p) { return c.toNormalised (p); }
    static BarHit hitTest (const VideoCanvas& c, juce::Point<float> p)                 { return c.hitTest (p); }

    static const juce::Image& frameImage (const VideoCanvas& c)                        { return c.frameImage; }
    // Replaces the image alone: frameSerial keeps its value and no repaint is requested here.
    static void setFrameImage (VideoCanvas& c, const juce::Image& image)               { c.frameImage = image; }
    static uint64_t frameSerial (const VideoCanvas& c)                                 { return c.frameSerial; }

    static int selectedBar (const VideoCanvas& c)                                      { return c.selectedBar; }
    static int hoverBar (const VideoCanvas& c)                                         { return c.hoverBar; }
    static int hoverPart (const VideoCanvas& c)                                        { return c.hoverPart; }
    static bool fileHover (const VideoCanvas& c)                                       { return c.fileHover; }
    // The bar is used as an index without a range check; a negative one would turn into a huge
    // index through the cast.
    static const PositionHistory& history (const VideoCanvas& c, int bar)              { return c.history[(size_t) bar]; }
    static size_t openGestures (const VideoCanvas& c)                                  { return c.gestures.size(); }

    static juce::PopupMenu barMenu (const VideoCanvas& c, int bar)                     { return c.makeBarMenu (bar); }
    // Together with makeBarMenu this lets a test read the menu's items and apply one's result
    // without opening the menu; showBarMenu takes the canvas's own route instead.
    static void applyMenuResult (VideoCanvas& c, int bar, int result)                  { c.applyMenuResult (bar, result); }
    static void showBarMenu (VideoCanvas& c, int bar)                                  { c.showBarMenu (bar); }
};

} // namespace vd::ui
