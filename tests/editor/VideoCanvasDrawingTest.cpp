#include "core/PluginProcessor.h"
#include "editor/Colours.h"
#include "editor/LookAndFeel.h"
#include "editor/VideoCanvas.h"
#include "support/BarSnapshots.h"
#include "support/EditorImages.h"
#include "support/ParameterHost.h"
#include "support/ScreenPointer.h"
#include "support/SetParameter.h"
#include "support/VideoCanvasTestAccess.h"
#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

// The canvas painted into images: the checks read the pixels and texts that carry meaning,
// and every picture is saved (editor-images/canvas-*.png) for people to compare with the design.

namespace
{

namespace colours = vd::ui::colours;
using vd::test::barAt;
using vd::test::barBetween;
using vd::test::coloursNear;
using vd::test::snapshotOf;
using vd::ui::LookAndFeel;
using Access = vd::ui::VideoCanvasTestAccess;
using Point = juce::Point<float>;

juce::Colour over (juce::Colour base, juce::Colour colour, float alpha)
{
    return base.overlaidWith (colour.withAlpha (alpha));
}

/** What the strokes of a bar leave on `base` along the middle of its line. */
juce::Colour selectedLine (juce::Colour base)
{
    for (const auto alpha : { 0.035f, 0.07f, 0.16f, 0.95f })
        base = over (base, colours::accent, alpha);

    return base;
}

juce::Colour restingLine (juce::Colour base, float emphasis)
{
    return over (over (base, colours::accent, 0.06f * emphasis), colours::accent, 0.35f * emphasis + 0.25f);
}

juce::Font captionFont()
{
    return LookAndFeel::font (8.5f, vd::ui::Weight::regular, LookAndFeel::capsTracking);
}

/** The one run of text that `draw` gives on a canvas-sized picture, to compare a recorded run with. */
vd::test::TextRun runOf (const std::function<void (juce::Graphics&)>& draw)
{
    const juce::Image scratch (juce::Image::ARGB, 756, 426, true);
    vd::test::TextRecorder recorder (scratch);
    draw (recorder.graphics());
    EXPECT_EQ (recorder.runs().size(), 1u);
    return recorder.runs().empty() ? vd::test::TextRun { juce::Font (juce::FontOptions()), {}, {}, {} }
                                   : recorder.runs().front();
}

const vd::test::TextRun* findRun (const std::vector<vd::test::TextRun>& runs, const juce::Font& font, const juce::String& text)
{
    const auto glyphs = vd::test::glyphsOf (font, text);

    for (const auto& run : runs)
        if (run.glyphs == glyphs)
            return &run;

    return nullptr;
}

testing::AssertionResult samePlaces (const vd::test::TextRun& actual, const vd::test::TextRun& expected)
{
    if (actual.positions.size() != expected.positions.size())
        return testing::AssertionFailure() << actual.positions.size() << " glyphs, expected " << expected.positions.size();

    for (size_t i = 0; i < actual.positions.size(); ++i)
        if (actual.positions[i].getDistanceFrom (expected.positions[i]) > 0.01f)
            return testing::AssertionFailure() << "glyph " << i << " at " << actual.positions[i].toString()
                                               << ", expected at " << expected.positions[i].toString();

    return testing::AssertionSuccess();
}

class VideoCanvasDrawing : public testing::Test
{
protected:
    // Pixel checks read pictures drawn at four times the size, where thin strokes cover whole pixels.
    static constexpr float scale = 4.0f;

    // The canvas of the editor's video view at its usual size: without a frame the picture
    // is 756 × 425.25 from y 0.375, centred at (378, 213).
    VideoCanvasDrawing()
    {
        canvas.setSize (756, 426);
    }

    juce::Image render (const juce::String& name, float s = scale)
    {
        vd::test::saveEditorImage (vd::test::renderComponent (canvas, colours::window), "canvas-" + name);
        return vd::test::renderComponent (canvas, colours::window, s);
    }

    std::vector<vd::test::TextRun> text()
    {
        const juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
        vd::test::TextRecorder recorder (image);
        canvas.paintEntireComponent (recorder.graphics(), true);
        return recorder.runs();
    }

    /** The pixel of a picture drawn at `s` times the size under the canvas point p. */
    static juce::Colour at (const juce::Image& image, Point p, float s = scale)
    {
        return image.getPixelAt ((int) std::floor (p.x * s), (int) std::floor (p.y * s));
    }

    Point screen (float x, float y) const
    {
        return Access::toScreen (canvas, x, y);
    }

    /** Opens a video and waits until the canvas shows its first frame. */
    void showVideo (const juce::File& file)
    {
        juce::String error;
        ASSERT_TRUE (decoder.open (file, error)) << error;
        ASSERT_TRUE (vd::test::waitUntil ([&]
        {
            canvas.update (snapshot);
            return Access::frameImage (canvas).isValid();
        }));
    }

    /** The colour of the frame's middle pixel. */
    juce::Colour frameColour() const
    {
        const auto frame = decoder.getLatestFrame();
        return juce::Colour (frame->pixels[(size_t) (frame->height / 2 * frame->width + frame->width / 2)]);
    }

    vd::test::ParameterHost parameters;
    vd::VideoDecoder decoder;
    vd::ui::VideoCanvas canvas { parameters.state, decoder };
    vd::ScanSnapshot snapshot = snapshotOf ({});
};

//==============================================================================
// Stage, frame and empty state

TEST_F (VideoCanvasDrawing, StageIsRoundedAndDarkest)
{
    canvas.update (snapshot);
    const auto image = render ("empty");

    EXPECT_TRUE (coloursNear (at (image, { 0.2f, 0.2f }), colours::window, 2)) << "corner outside the rounded stage";
    EXPECT_TRUE (coloursNear (at (image, { 755.8f, 425.8f }), colours::window, 2)) << "corner outside the rounded stage";
    EXPECT_EQ (at (image, { 10.0f, 10.0f }), colours::stage);
    EXPECT_EQ (at (image, { 378.0f, 400.0f }), colours::stage);
}

struct EmptyCase
{
    bool hovering;
    const char* prompt;
};

void PrintTo (const EmptyCase& c, std::ostream* os)    { *os << c.prompt; }

class VideoCanvasEmptyState : public VideoCanvasDrawing, public testing::WithParamInterface<EmptyCase> {};

TEST_P (VideoCanvasEmptyState, InvitesADropBelowAPlaySign)
{
    const auto& c = GetParam();
    canvas.update (snapshot);

    if (c.hovering)
        canvas.fileDragEnter ({ "/tmp/clip.mp4" }, 300, 200);

    const auto image = render (c.hovering ? "empty-file-hover" : "empty");
    const auto runs = text();
    const Point centre { 378.0f, 213.0f };

    // The prompt, 14 px, centred in a 20 px band from 4 px above the centre.
    const auto promptFont = LookAndFeel::font (14.0f, vd::ui::Weight::regular, 0.0f);
    const auto* prompt = findRun (runs, promptFont, c.prompt);
    ASSERT_NE (prompt, nullptr) << c.prompt;
    EXPECT_EQ (prompt->colour, colours::textSecondary);
    EXPECT_FLOAT_EQ (prompt->font.getHeight(), 14.0f);

    const auto expectedPrompt = runOf ([&] (juce::Graphics& g)
    {
        g.setFont (promptFont);
        g.drawText (c.prompt, juce::Rectangle<float> (0.0f, centre.y - 4.0f, 756.0f, 20.0f), juce::Justification::centred, false);
    });
    EXPECT_TRUE (samePlaces (*prompt, expectedPrompt));

    // The formats, in small capitals, centred in a 12 px band 22 px below the centre.
    const juce::String formats (juce::CharPointer_UTF8 ("MP4  \xc2\xb7  MOV  \xc2\xb7  M4V"));
    const auto* caption = findRun (runs, captionFont(), formats);
    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (caption->colour, colours::textTertiary);

    const auto expectedCaption = runOf ([&] (juce::Graphics& g)
    {
        LookAndFeel::drawCaps (g, formats, { 0.0f, centre.y + 22.0f, 756.0f, 12.0f }, juce::Justification::centred,
                               colours::textTertiary, 8.5f);
    });
    EXPECT_TRUE (samePlaces (*caption, expectedCaption));
    EXPECT_EQ (runs.size(), 2u);

    // A 38 × 26 screen outline 43 px above the centre, with a play sign in it.
    EXPECT_TRUE (coloursNear (at (image, centre + Point (-19.0f, -30.0f)), colours::textTertiary, 3)) << "screen's left side";
    EXPECT_TRUE (coloursNear (at (image, centre + Point (0.0f, -43.0f)), colours::textTertiary, 3)) << "screen's top";
    EXPECT_TRUE (coloursNear (at (image, centre + Point (-3.5f, -30.0f)), colours::textTertiary, 3)) << "play sign's back";
    EXPECT_EQ (at (image, centre + Point (-12.0f, -30.0f)), colours::stage) << "inside the screen";
    EXPECT_EQ (at (image, centre + Point (10.0f, -30.0f)), colours::stage) << "beyond the play sign's tip";
}

INSTANTIATE_TEST_SUITE_P (Hover, VideoCanvasEmptyState, testing::Values (EmptyCase { false, "Drop a video" },
                                                                         EmptyCase { true, "Release to load" }));

TEST_F (VideoCanvasDrawing, FrameFillsItsAreaUnderALightShade)
{
    showVideo (vd::test::numberedFramesVideo());   // 64 × 48, every pixel one colour
    const auto shaded = over (frameColour(), juce::Colours::black, 0.14f);

    // At the screen's scale the frame made ahead is copied; at four times it is drawn afresh.
    for (const auto s : { 1.0f, scale })
    {
        const auto image = render ("frame", s);

        // 4:3 in 756 × 426: the picture spans x 94 to 662, the full height.
        for (const auto p : { Point (378, 213), Point (94.1f, 0.1f), Point (661.9f, 425.9f), Point (100, 213) })
            EXPECT_TRUE (coloursNear (at (image, p, s), shaded, 2)) << p.toString() << " at scale " << s;

        for (const auto p : { Point (50, 213), Point (93.9f, 100), Point (662.1f, 300), Point (740, 213) })
            EXPECT_EQ (at (image, p, s), colours::stage) << p.toString() << " at scale " << s;
    }

    EXPECT_TRUE (text().empty()) << "no invitation over a frame";
}

//==============================================================================
// File drag outline

struct OutlineCase
{
    const char* name;
    bool withFrame;
    Point line, band, clear;   // points on both outlines, on the wide band only, inside both
};

void PrintTo (const OutlineCase& c, std::ostream* os)    { *os << c.name; }

class VideoCanvasDropOutline : public VideoCanvasDrawing, public testing::WithParamInterface<OutlineCase> {};

TEST_P (VideoCanvasDropOutline, FramesTheWholeCanvasWhileAFileHovers)
{
    const auto& c = GetParam();

    if (c.withFrame)
        showVideo (vd::test::numberedFramesVideo());
    else
        canvas.update (snapshot);

    const auto before = render (juce::String (c.name) + "-before");
    const auto under = [&] (Point p) { return at (before, p); };

    canvas.fileDragEnter ({ "/tmp/clip.mp4" }, 300, 200);
    const auto hovering = render (juce::String (c.name) + "-file-hover");

    // A soft band (accent at 0.12, 5 px, 3 px in) under a crisp line (accent at 0.8, 1 px, 1 px in).
    const auto band = [&] (Point p) { return over (under (p), colours::accent, 0.12f); };
    EXPECT_TRUE (coloursNear (at (hovering, c.line), over (band (c.line), colours::accent, 0.8f), 3)) << "line";
    EXPECT_TRUE (coloursNear (at (hovering, c.band), band (c.band), 3)) << "band";
    EXPECT_EQ (at (hovering, c.clear), under (c.clear)) << "inside";

    // Gone when the drag leaves, and when it drops.
    canvas.fileDragExit ({ "/tmp/clip.mp4" });
    EXPECT_EQ (at (render (juce::String (c.name) + "-after-exit"), c.line), under (c.line));

    canvas.fileDragEnter ({ "/tmp/clip.mp4" }, 300, 200);
    canvas.filesDropped ({ "/tmp/clip.mp4" }, 300, 200);
    EXPECT_EQ (at (render (juce::String (c.name) + "-after-drop"), c.line), under (c.line));
}

INSTANTIATE_TEST_SUITE_P (Stages, VideoCanvasDropOutline, testing::Values (
    OutlineCase { "outline-empty", false, { 1.1f, 213.0f }, { 4.1f, 213.0f }, { 7.0f, 213.0f } },
    OutlineCase { "outline-frame", true, { 378.0f, 1.1f }, { 378.0f, 4.1f }, { 378.0f, 7.0f } }));

//==============================================================================
// Bars

/** Whether two pictures are the same, pixel for pixel. */
testing::AssertionResult samePicture (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return testing::AssertionFailure() << "they differ at (" << x << ", " << y << ")";

    return testing::AssertionSuccess();
}

TEST_F (VideoCanvasDrawing, SwitchedOffBarDrawsNothing)
{
    canvas.update (snapshot);
    const auto nothing = render ("no-bars", 1.0f);

    // Selected, with a lit segment and a position: still nothing, not even its label.
    auto off = barAt (0.3f, 0.3f, 20.0f, 0.5f, 16);
    off.segments[3].on = true;
    off.enabled = false;
    canvas.update (snapshotOf ({ off }));
    canvas.setSelectedBar (0);

    EXPECT_TRUE (samePicture (render ("switched-off-bar", 1.0f), nothing));
    EXPECT_EQ (findRun (text(), captionFont(), "01"), nullptr);
}

struct DotCase
{
    const char* name;
    bool selected, valid;
};

void PrintTo (const DotCase& c, std::ostream* os)    { *os << c.name; }

class VideoCanvasSegmentDots : public VideoCanvasDrawing, public testing::WithParamInterface<DotCase> {};

TEST_P (VideoCanvasSegmentDots, LitAndUnlitDotsSitAtTheSegmentMiddles)
{
    const auto& c = GetParam();

    // Eight segments along y = 0.25, 75.6 px apart: no glow reaches a neighbour.
    auto bar = barBetween ({ 0.1f, 0.25f }, { 0.9f, 0.25f }, 8);
    bar.valid = c.valid;
    const bool on[] { true, false, true, false, false, true, false, false };
    const float level[] { 0.9f, 0.0f, 0.1f, 0.5f, 1.0f, 0.0f, 0.25f, 2.0f };

    for (size_t j = 0; j < 8; ++j)
    {
        bar.segments[j].on = on[j];
        bar.segments[j].level = level[j];
    }

    canvas.update (snapshotOf ({ bar, barAt (0.5f, 0.8f, 0.0f, 0.2f) }));
    canvas.setSelectedBar (c.selected ? 0 : 1);
    const auto image = render (c.name);

    const auto e = c.selected ? 1.0f : 0.55f;
    const auto line = c.selected ? selectedLine (colours::stage) : restingLine (colours::stage, e);
    const auto p0 = screen (0.1f, 0.25f);
    const auto p1 = screen (0.9f, 0.25f);

    for (int j = 0; j < 8; ++j)
    {
        const auto middle = p0 + (p1 - p0) * (((float) j + 0.5f) / 8.0f);
        const auto lit = c.valid && on[j];

        const auto expected = lit ? over (over (line, colours::accent, 0.5f * e), colours::accent.brighter (0.35f), 0.4f * e + 0.6f)
                                  : over (line, colours::textPrimary,
                                          (0.16f + 0.4f * (c.valid ? juce::jlimit (0.0f, 1.0f, level[j]) : 0.0f)) * e);

        EXPECT_TRUE (coloursNear (at (image, middle), expected, 4)) << "segment " << j << (lit ? " lit" : " unlit");

        // Between two dots only the line shows, but for the selected bar's centre dot.
        const auto between = p0 + (p1 - p0) * ((float) j / 8.0f);
        const auto centreDot = c.selected && j == 4;

        if (j > 0)
        {
            EXPECT_TRUE (coloursNear (at (image, between), centreDot ? colours::accent : line, 3))
                << "between segments " << j - 1 << " and " << j;
        }
    }

    // A lit dot glows around itself, out to 12 px on the selected bar and 8 px on others:
    // seen beside the dot, beyond the line's own glow.
    const auto offset = c.selected ? 10.0f : 6.5f;
    const auto radius = c.selected ? 12.0f : 8.0f;
    const auto beside = [&] (int j) { return p0 + (p1 - p0) * (((float) j + 0.5f) / 8.0f) + Point (0.0f, offset); };
    const auto glow = c.valid ? over (colours::stage, colours::accent, 0.5f * e * (1.0f - offset / radius)) : colours::stage;
    EXPECT_TRUE (coloursNear (at (image, beside (0)), glow, 3)) << "beside a lit dot";
    EXPECT_EQ (at (image, beside (1)), colours::stage) << "beside an unlit dot";

    // At the screen's scale the glow made ahead is copied to the nearest pixel corner:
    // the same glow, up to half a pixel away.
    const auto copied = render (juce::String (c.name) + "-copied", 1.0f);
    const auto drift = 0.5f * 0.5f * e / radius;
    EXPECT_TRUE (coloursNear (at (copied, beside (0), 1.0f), glow, 3 + (int) std::ceil (drift * 255.0f))) << "copied glow";
    EXPECT_EQ (at (copied, beside (1), 1.0f), colours::stage) << "beside an unlit dot, copied";
}

INSTANTIATE_TEST_SUITE_P (Bars, VideoCanvasSegmentDots, testing::Values (
    DotCase { "dots-selected", true, true },
    DotCase { "dots-resting", false, true },
    DotCase { "dots-selected-no-frame-measured", true, false },
    DotCase { "dots-resting-no-frame-measured", false, false }));

} // namespace

namespace
{

//==============================================================================
// Ends, centre and order

// Bar 1 lies across the middle, from P0 (151.2, 213) to P1 (604.8, 213), centre M (378, 213);
// bar 2 lies far below it, out of the way.
const Point p0 { 151.2f, 213.0f }, p1 { 604.8f, 213.0f }, middle { 378.0f, 213.0f };

struct HandleCase
{
    const char* name;
    int selected;
    Point hover;                          // where the pointer rests; off the canvas for none
    std::vector<std::pair<Point, juce::Colour>> expected;
};

void PrintTo (const HandleCase& c, std::ostream* os)    { *os << c.name; }

class VideoCanvasHandlesOnScreen : public VideoCanvasDrawing, public testing::WithParamInterface<HandleCase> {};

TEST_P (VideoCanvasHandlesOnScreen, GrabbableBarsShowHandlesAndACentreDot)
{
    const auto& c = GetParam();
    canvas.update (snapshotOf ({ barBetween ({ 0.2f, 0.5f }, { 0.8f, 0.5f }), barAt (0.5f, 0.9f, 0.0f, 0.2f) }));
    canvas.setSelectedBar (c.selected);

    vd::test::ScreenPointer pointer (canvas);

    if (canvas.getLocalBounds().toFloat().contains (c.hover))
    {
        ASSERT_TRUE (pointer.hover (canvas, c.hover));
    }

    const auto image = render (c.name);

    for (const auto& [point, colour] : c.expected)
        EXPECT_TRUE (coloursNear (at (image, point), colour, 3)) << c.name << " at " << point.toString();
}

const auto stage = colours::stage;
const auto accent = colours::accent;
const auto ring70 = over (colours::stage, colours::accent, 0.7f);
const Point up42 { 0.0f, -4.2f }, up52 { 0.0f, -5.2f }, up2 { 0.0f, -2.0f };

INSTANTIATE_TEST_SUITE_P (States, VideoCanvasHandlesOnScreen, testing::Values (
    // Selected: two cold handles (radius 4.5, full accent ring, stage inside) and the centre dot.
    HandleCase { "handles-selected", 0, { -20, -20 },
                 { { p0 + up42, accent }, { p0 + up2, stage }, { p1 + up42, accent },
                   { p1 + Point (0, -6.5f), over (stage, accent, 0.035f) },
                   { middle, accent }, { middle + Point (0, -9), stage } } },
    // Resting: small dots at the ends (accent at 0.5 × 0.55 over the line), no handles, no centre dot.
    HandleCase { "handles-resting", 1, { -20, -20 },
                 { { p0, over (restingLine (stage, 0.55f), accent, 0.275f) }, { p1 + up42, stage },
                   { middle, restingLine (stage, 0.55f) } } },
    // Hovered body: handles with rings at 0.7, a glow around the centre dot.
    HandleCase { "handles-hovered-body", 1, { 300, 215 },
                 { { p0 + up42, ring70 }, { p1 + up42, ring70 }, { p1 + up2, stage },
                   { middle, over (over (restingLine (stage, 0.8f), accent, 0.3f), accent, 0.7f) },
                   { middle + Point (0, -9), over (stage, accent, 0.3f * (1.0f - 9.0f / 12.0f)) } } },
    // Hovered second end: that handle grows to 5.5 with a glow; the other stays cold.
    HandleCase { "handles-hovered-end", 1, p1 + Point (3, 0),
                 { { p1 + up42, stage }, { p1 + up52, ring70 }, { p1 + Point (0, -10), over (stage, accent, 0.35f * (1.0f - 10.0f / 14.5f)) },
                   { p0 + up42, ring70 }, { middle + Point (0, -9), stage } } },
    // Selected and hovered at its first end.
    HandleCase { "handles-selected-hovered-end", 0, p0 + Point (-3, 0),
                 { { p0 + up42, stage }, { p0 + up52, accent }, { p1 + up42, accent } } }));

struct OrderCase
{
    const char* name;
    int selected;
    juce::Colour belowFirstEnd, onRing;
};

void PrintTo (const OrderCase& c, std::ostream* os)    { *os << c.name; }

class VideoCanvasBarOrderOnScreen : public VideoCanvasDrawing, public testing::WithParamInterface<OrderCase> {};

TEST_P (VideoCanvasBarOrderOnScreen, SelectedBarLiesOnTop)
{
    // Bar 2 crosses bar 1 at bar 1's first end. Bar 1 is hovered, so it has handles
    // either way; whichever bar is selected is drawn over the other.
    const auto& c = GetParam();
    canvas.update (snapshotOf ({ barBetween ({ 0.2f, 0.5f }, { 0.8f, 0.5f }), barBetween ({ 0.2f, 0.3f }, { 0.2f, 0.62f }) }));
    canvas.setSelectedBar (c.selected);

    vd::test::ScreenPointer pointer (canvas);
    ASSERT_TRUE (pointer.hover (canvas, { 300, 215 }));
    ASSERT_EQ (Access::hoverBar (canvas), 0);
    const auto image = render (c.name);

    EXPECT_TRUE (coloursNear (at (image, p0 + Point (0.0f, 2.5f)), c.belowFirstEnd, 3)) << "inside bar 1's handle, on bar 2's line";
    EXPECT_TRUE (coloursNear (at (image, p0 + Point (2.97f, -2.97f)), c.onRing, 3)) << "bar 1's handle ring, beside bar 2's line";
}

INSTANTIATE_TEST_SUITE_P (Selections, VideoCanvasBarOrderOnScreen, testing::Values (
    // Bar 1 on top: its handle hides bar 2's line.
    OrderCase { "order-bar1-on-top", 0, colours::stage, colours::accent },
    // Bar 2 on top: its line and the glow around it cross bar 1's handle.
    OrderCase { "order-bar2-on-top", 1, selectedLine (colours::stage),
                over (over (over (colours::stage, colours::accent, 0.7f), colours::accent, 0.035f), colours::accent, 0.07f) }));

//==============================================================================
// Labels

class VideoCanvasLabels : public VideoCanvasDrawing, public testing::WithParamInterface<int> {};

TEST_P (VideoCanvasLabels, NumberStandsSixteenPixelsBeyondTheSecondEnd)
{
    const auto selected = GetParam();
    const auto bars = snapshotOf ({ barBetween ({ 0.3f, 0.5f }, { 0.6f, 0.5f }),     // pointing right
                                    barAt (0.5f, 0.5f, -90.0f, 0.5f),                   // pointing up
                                    barBetween ({ 0.2f, 0.8f }, { 0.4f, 0.6f }),        // up and right
                                    barBetween ({ 0.9f, 0.2f }, { 0.7f, 0.2f }) });     // pointing left
    canvas.update (bars);
    canvas.setSelectedBar (selected);
    render ("labels-selected-" + juce::String (selected + 1));

    const auto runs = text();

    for (int bar = 0; bar < 4; ++bar)
    {
        const auto label = "0" + juce::String (bar + 1);
        const auto* run = findRun (runs, captionFont(), label);
        ASSERT_NE (run, nullptr) << label;

        const auto& data = bars.bars[(size_t) bar];
        const auto first = screen (data.x0, data.y0);
        const auto second = screen (data.x1, data.y1);
        const auto along = (second - first) / second.getDistanceFrom (first);
        const auto centre = second + along * 16.0f;

        const auto colour = bar == selected ? colours::accent : colours::textSecondary.withAlpha (0.7f);
        EXPECT_EQ (run->colour, colour) << label;

        const auto expected = runOf ([&] (juce::Graphics& g)
        {
            LookAndFeel::drawCaps (g, label, juce::Rectangle<float> (24.0f, 12.0f).withCentre (centre),
                                   juce::Justification::centred, colour, 8.5f);
        });
        EXPECT_TRUE (samePlaces (*run, expected)) << label << ", 16 px beyond " << second.toString();
    }

    // The label of the bar pointing right stands right of its end; that of the bar
    // pointing up, above its end.
    EXPECT_GT (findRun (runs, captionFont(), "01")->positions.front().x, screen (0.6f, 0.5f).x);
    EXPECT_LT (findRun (runs, captionFont(), "02")->positions.front().y, screen (0.5f, 0.25f).y);
}

INSTANTIATE_TEST_SUITE_P (Selections, VideoCanvasLabels, testing::Values (0, 2));

} // namespace

namespace
{

//==============================================================================
// Trails

struct TrailCase
{
    const char* name;
    std::vector<vd::BarData> positions;   // oldest first, one per editor tick
    bool trail;
    float top, bottom;                    // where the trail may show, in canvas pixels
};

void PrintTo (const TrailCase& c, std::ostream* os)    { *os << c.name; }

/** A horizontal bar whose line lies at canvas y `y`, `length` of the picture wide, turned by `angle` degrees. */
vd::BarData barOnRow (float y, float length = 0.5f, float angle = 0.0f)
{
    return barAt (0.5f, (y - 0.375f) / 425.25f, angle, length);
}

std::vector<vd::BarData> rows (std::initializer_list<float> ys, float length = 0.5f)
{
    std::vector<vd::BarData> result;

    for (const auto y : ys)
        result.push_back (barOnRow (y, length));

    return result;
}

class VideoCanvasTrail : public VideoCanvasDrawing, public testing::WithParamInterface<TrailCase> {};

TEST_P (VideoCanvasTrail, FadesBackToWhereTheBarRecentlyStood)
{
    const auto& c = GetParam();

    for (const auto& bar : c.positions)
        canvas.update (snapshotOf ({ bar }));

    const auto image = render ("trail-" + juce::String (c.name), 1.0f);

    // The same bar on a canvas that has seen only where it is now.
    vd::ui::VideoCanvas fresh (parameters.state, decoder);
    fresh.setSize (756, 426);
    fresh.update (snapshotOf ({ c.positions.back() }));
    const auto still = vd::test::renderComponent (fresh, colours::window);

    juce::Rectangle<int> differences;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != still.getPixelAt (x, y))
                differences = differences.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : differences.getUnion ({ x, y, 1, 1 });

    if (! c.trail)
    {
        EXPECT_TRUE (differences.isEmpty()) << c.name << ": differs in " << differences.toString();
        return;
    }

    ASSERT_FALSE (differences.isEmpty()) << c.name;
    EXPECT_GE ((float) differences.getY(), c.top - 1.0f) << c.name;
    EXPECT_LE ((float) differences.getBottom(), c.bottom + 1.0f) << c.name;

    // Faint at the old position, stronger towards the bar.
    const auto x = 360.0f;
    const auto nearBar = at (image, { x, c.bottom - 10.0f }, 1.0f);
    const auto farFromBar = at (image, { x, c.top + 3.0f }, 1.0f);
    EXPECT_GT (vd::test::colourDistance (nearBar, colours::stage), vd::test::colourDistance (farFromBar, colours::stage));
    EXPECT_TRUE (coloursNear (nearBar, over (colours::stage, colours::accent, 0.11f * (1.0f - 10.0f / (c.bottom - c.top))), 2));
}

INSTANTIATE_TEST_SUITE_P (Motions, VideoCanvasTrail, testing::Values (
    TrailCase { "still", rows ({ 200, 200, 200, 200, 200, 200 }), false, 0, 0 },
    TrailCase { "sideways", rows ({ 175, 180, 185, 190, 195, 200 }), true, 175, 200 },
    TrailCase { "just-created", rows ({ 180, 200 }), false, 0, 0 },
    // A sweep that wrapped round: the positions more than a bar length away are passed over.
    TrailCase { "after-a-wrap", rows ({ 20, 25, 185, 190, 195, 200 }, 0.2f), true, 185, 200 },
    TrailCase { "turning", { barOnRow (200, 0.5f, 0), barOnRow (200, 0.5f, 3), barOnRow (200, 0.5f, 6),
                             barOnRow (200, 0.5f, 9), barOnRow (200, 0.5f, 12) }, false, 0, 0 },
    TrailCase { "growing-in-place", { barOnRow (200, 0.3f), barOnRow (200, 0.35f), barOnRow (200, 0.4f),
                                      barOnRow (200, 0.45f), barOnRow (200, 0.5f) }, false, 0, 0 }));

//==============================================================================
// At the screen's own scale the canvas copies a frame and glows made beforehand; at any
// other it draws them afresh. Both must give the same picture.

TEST_F (VideoCanvasDrawing, CopiedFrameAndGlowsLookAsWhenDrawnAfresh)
{
    showVideo (vd::test::numberedFramesVideo());

    // Four bars of lit and unlit segments, all moving, so trails show too.
    for (int tick = 0; tick < 6; ++tick)
    {
        std::vector<vd::BarData> bars;

        for (int b = 0; b < 4; ++b)
        {
            auto bar = barAt (0.25f + 0.17f * (float) b, 0.2f + 0.2f * (float) b + 0.006f * (float) tick,
                              -20.0f + 25.0f * (float) b, 0.45f, 8 + 8 * b);

            for (int j = 0; j < bar.segmentCount; ++j)
            {
                bar.segments[(size_t) j].on = (j + b) % 3 == 0;
                bar.segments[(size_t) j].level = (float) j / (float) bar.segmentCount;
            }

            bars.push_back (bar);
        }

        snapshot = snapshotOf ({ bars[0], bars[1], bars[2], bars[3] });
        canvas.update (snapshot);
    }

    canvas.setSelectedBar (2);

    const auto copied = render ("copied-frame-and-glows", 1.0f);

    // A scale a hair above 1 makes the canvas draw everything itself, at the same places.
    const auto afresh = vd::test::renderComponent (canvas, colours::window, 1.0001f);
    vd::test::saveEditorImage (afresh, "canvas-drawn-afresh");

    // Drawn afresh at that scale, curves and edges are flattened a little differently, so
    // a few edge pixels differ by some levels; a copied glow sits up to half a pixel from
    // its dot. A missing, misplaced or unshaded frame or glow would differ far more.
    int worst = 0, differing = 0;

    for (int y = 0; y < copied.getHeight(); ++y)
        for (int x = 0; x < copied.getWidth(); ++x)
        {
            const auto d = vd::test::colourDistance (copied.getPixelAt (x, y), afresh.getPixelAt (x, y));
            worst = juce::jmax (worst, d);
            differing += d > 8 ? 1 : 0;
        }

    EXPECT_LE (worst, 24);
    EXPECT_LE (differing, 150) << "of " << copied.getWidth() * copied.getHeight() << " pixels";
}

//==============================================================================
// The whole canvas from a real analysis

TEST (VideoCanvasPicture, VideoWithFourBarsAsTheAnalyserMeasuresThem)
{
    VandrelProcessor processor;

    for (int bar = 0; bar < 4; ++bar)
        vd::test::setParameter (processor.apvts, vd::pid::barId (bar, "on"), 1.0f);

    juce::String error;
    ASSERT_TRUE (processor.loadVideo (vd::test::smallVideo(), error)) << error;

    vd::ScanSnapshot snapshot;
    ASSERT_TRUE (vd::test::waitUntil ([&]
    {
        processor.analyzer.copyGuiSnapshot (snapshot);
        return snapshot.hasFrame && snapshot.bars[0].valid && snapshot.bars[3].valid;
    }));

    LookAndFeel lookAndFeel;
    vd::ui::VideoCanvas canvas (processor.apvts, processor.decoder);
    canvas.setLookAndFeel (&lookAndFeel);
    canvas.setSize (756, 426);

    // Half a second of editor ticks, so the sweeping bars leave their trails.
    for (int tick = 0; tick < 15; ++tick)
    {
        processor.analyzer.copyGuiSnapshot (snapshot);
        canvas.update (snapshot);
        vd::test::pumpMessagesFor (33);
    }

    processor.analyzer.copyGuiSnapshot (snapshot);
    canvas.update (snapshot);
    vd::test::saveEditorImage (vd::test::renderComponent (canvas, colours::window), "canvas-video-four-bars");
    vd::test::saveEditorImage (vd::test::renderComponent (canvas, colours::window, 2.0f), "canvas-video-four-bars-2x");

    EXPECT_EQ (Access::frameImage (canvas).getWidth(), 320);
    EXPECT_EQ (Access::frameImage (canvas).getHeight(), 240);

    // Each bar's number stands where that snapshot puts its second end.
    const juce::Image image (juce::Image::ARGB, 756, 426, true);
    vd::test::TextRecorder recorder (image);
    canvas.paintEntireComponent (recorder.graphics(), true);

    for (int bar = 0; bar < 4; ++bar)
    {
        const auto label = "0" + juce::String (bar + 1);
        const auto* run = findRun (recorder.runs(), captionFont(), label);
        ASSERT_NE (run, nullptr) << label;

        const auto& data = snapshot.bars[(size_t) bar];
        const auto first = Access::toScreen (canvas, data.x0, data.y0);
        const auto second = Access::toScreen (canvas, data.x1, data.y1);
        const auto centre = second + (second - first) * (16.0f / juce::jmax (second.getDistanceFrom (first), 1.0f));

        const auto expected = runOf ([&] (juce::Graphics& g)
        {
            LookAndFeel::drawCaps (g, label, juce::Rectangle<float> (24.0f, 12.0f).withCentre (centre),
                                   juce::Justification::centred, run->colour, 8.5f);
        });
        EXPECT_TRUE (samePlaces (*run, expected)) << label;
        EXPECT_EQ (run->colour, bar == 0 ? colours::accent : colours::textSecondary.withAlpha (0.7f)) << label;
    }

    canvas.setLookAndFeel (nullptr);
}

} // namespace
