/*
 * Paints JUCE widgets with the look and compares single pixels and recorded text with colours
 * worked out from the palette. Most tests go through the fixture's render, which attaches the look
 * and paints over the window colour at four times the size; at then turns component coordinates
 * into a pixel, and textOf supplies glyphs, fonts, colours and positions. Some states are drawn by
 * calling the look's draw methods directly. The on-screen tests need a display and running
 * messages, and the last group covers how message boxes are created and released.
 */
#include "editor/LookAndFeel.h"
#include "support/EditorImages.h"
#include "support/Waiting.h"

#include <functional>
#include <memory>

// JUCE's own widgets painted with the look-and-feel, checked where the look places its
// colours, and saved as pictures (editor-images/) for people to compare with the design.

namespace
{

using vd::test::textOf;
using vd::test::captionFont;
namespace colours = vd::ui::colours;
using vd::test::coloursNear;
using vd::ui::LookAndFeel;

constexpr float pi = juce::MathConstants<float>::pi;

// The colour a translucent paint ends up as on the background that render fills in. An opaque
// colour comes back unchanged.
juce::Colour onWindow (juce::Colour c)
{
    return colours::window.overlaidWith (c);
}

class LookAndFeelWidgets : public testing::Test
{
protected:
    /** Pixel checks read images drawn at four times the size, where thin strokes
        cover whole pixels. */
    static constexpr float scale = 4.0f;

    // Widgets are locals of the test bodies, so they are destroyed before this member. That is why
    // render can attach the look without detaching it afterwards.
    LookAndFeel lookAndFeel;

    juce::Image render (juce::Component& component, float s = scale)
    {
        // The look stays attached after the call, and later textOf calls on the same component
        // rely on that.
        component.setLookAndFeel (&lookAndFeel);
        return vd::test::renderComponent (component, colours::window, s);
    }

    /** The pixel of a scaled image under the component point (x, y). */
    static juce::Colour at (const juce::Image& image, float x, float y, float s = scale)
    {
        // Rounds down to the pixel that contains the point: (11.5, 14) at scale 4 is pixel (46,
        // 56). Points have to lie inside the component, so right-hand edges are sampled half a
        // pixel in.
        return image.getPixelAt ((int) std::floor (x * s), (int) std::floor (y * s));
    }
};

//==============================================================================
// Knobs

struct Knob
{
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };

    Knob (double minimum, double maximum, double value, int size = 60)
    {
        // Angles run clockwise from the top, so 1.25 pi is lower left, 2 pi the top and 2.75 pi
        // lower right. A value at proportion p sits at (1.25 + 1.5p) pi.
        slider.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
        slider.setRange (minimum, maximum);
        slider.setValue (value, juce::dontSendNotification);
        slider.setNumDecimalPlacesToDisplay (2);
        slider.setSize (size, size);
    }

    /** The point of the ring at an angle (clockwise from the top). */
    juce::Point<float> ring (float angle) const
    {
        // Has to match the ring the look draws, which is 6 px smaller than the slider. At size 60
        // the radius is 27 around (30, 30), so 2 pi gives (30, 3) and 2.5 pi gives (57, 30).
        const auto centre = slider.getLocalBounds().toFloat().getCentre();
        const auto radius = ((float) juce::jmin (slider.getWidth(), slider.getHeight()) - 6.0f) / 2.0f;
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }
};

struct ArcCase
{
    // Used for the saved picture's file name and, without its dashes, for the test's name.
    const char* name;
    double minimum, maximum, value;
    std::vector<float> onArc;     // angles / pi where the value arc must show
    std::vector<float> onTrack;   // angles / pi where only the track shows
    float thumb;                  // angle / pi of the value dot
};

class LookAndFeelKnobArcs : public LookAndFeelWidgets, public testing::WithParamInterface<ArcCase> {};

TEST_P (LookAndFeelKnobArcs, ValueArcRunsFromTheOriginToTheValue)
{
    const auto& c = GetParam();
    Knob knob (c.minimum, c.maximum, c.value);
    const auto image = render (knob.slider);
    vd::test::saveEditorImage (image, juce::String ("knob-") + c.name);

    // Resting knob: the arc at 0.85 of the value colour over the solid track.
    const auto arc = colours::track.overlaidWith (colours::value.withMultipliedAlpha (0.85f));

    // In the red channel the track is 46, the full value colour 213 and the blended arc 46 + 0.85
    // x 167, about 188. A tolerance of 3 therefore keeps the three apart.
    for (const auto angle : c.onArc)
    {
        const auto p = knob.ring (angle * pi);
        EXPECT_TRUE (coloursNear (at (image, p.x, p.y), arc, 3)) << "arc at " << angle << " pi";
    }

    for (const auto angle : c.onTrack)
    {
        const auto p = knob.ring (angle * pi);
        EXPECT_TRUE (coloursNear (at (image, p.x, p.y), colours::track, 3)) << "track at " << angle << " pi";
    }

    // The dot is at full strength even on a resting knob, which is what sets it apart from the arc
    // beneath it.
    const auto dot = knob.ring (c.thumb * pi);
    EXPECT_TRUE (coloursNear (at (image, dot.x, dot.y), colours::value, 3)) << "value dot";
}

// The dot angles follow from the range: 0.5 in -1 to 1 is proportion 0.75, so 1.25 + 0.75 x 1.5 =
// 2.375; -0.5 is proportion 0.25 and gives 1.625. The nearest arc sample, 2.33, is 0.045 pi short
// of the dot, about 3.8 px along the ring, so it reads the arc and not the dot.
INSTANTIATE_TEST_SUITE_P (Values, LookAndFeelKnobArcs, testing::Values (
    // A unipolar range grows from the start of the ring.
    ArcCase { "unipolar-half", 0.0, 1.0, 0.5, { 1.4f, 1.6f, 1.9f }, { 2.1f, 2.4f, 2.6f }, 2.0f },
    ArcCase { "unipolar-minimum", 0.0, 1.0, 0.0, {}, { 1.4f, 2.0f, 2.6f }, 1.25f },
    // A bipolar range grows clockwise or anticlockwise from its zero point, at the top.
    ArcCase { "bipolar-half", -1.0, 1.0, 0.5, { 2.05f, 2.2f, 2.33f }, { 1.5f, 1.9f, 2.45f, 2.6f }, 2.375f },
    ArcCase { "bipolar-minus-half", -1.0, 1.0, -0.5, { 1.67f, 1.8f, 1.95f }, { 1.4f, 1.55f, 2.1f, 2.5f }, 1.625f },
    ArcCase { "bipolar-zero", -1.0, 1.0, 0.0, {}, { 1.4f, 1.9f, 2.1f, 2.6f }, 2.0f },
    // Zero at the end of a range is no zero point: the arc still grows from the start.
    ArcCase { "negative-range", -1.0, 0.0, -0.5, { 1.4f, 1.9f }, { 2.1f, 2.6f }, 2.0f }),
    [] (const auto& testCase) { return juce::String (testCase.param.name).removeCharacters ("-").toStdString(); });

struct AlphaCase
{
    bool enabled;
    // The factor applied to each painted part. It multiplies the alpha a part already has rather
    // than replacing it.
    float alpha;
};

class LookAndFeelKnobAlpha : public LookAndFeelWidgets, public testing::WithParamInterface<AlphaCase> {};

TEST_P (LookAndFeelKnobAlpha, DisabledKnobFadesTrackArcDotAndText)
{
    const auto c = GetParam();
    Knob knob (0.0, 1.0, 0.5);
    knob.slider.setEnabled (c.enabled);
    const auto image = render (knob.slider);
    vd::test::saveEditorImage (image, c.enabled ? "knob-enabled" : "knob-disabled");

    // With the value at the top of the ring, 2.5 pi lies past it on bare track and 1.6 pi lies on
    // the arc.
    const auto track = knob.ring (2.5f * pi);
    const auto arc = knob.ring (1.6f * pi);
    const auto dot = knob.ring (2.0f * pi);
    // Blended in painting order: track over window, arc over track, dot over arc. Disabled, red
    // goes from 17 to about 27 for the track, about 82 for the arc at 0.85 x 0.35, and about 128
    // for the dot. Fading the finished knob as one layer would give other numbers.
    const auto trackColour = onWindow (colours::track.withMultipliedAlpha (c.alpha));
    const auto arcColour = trackColour.overlaidWith (colours::value.withMultipliedAlpha (0.85f * c.alpha));
    EXPECT_TRUE (coloursNear (at (image, track.x, track.y), trackColour, 3));
    EXPECT_TRUE (coloursNear (at (image, arc.x, arc.y), arcColour, 3));
    EXPECT_TRUE (coloursNear (at (image, dot.x, dot.y), arcColour.overlaidWith (colours::value.withMultipliedAlpha (c.alpha)), 3));

    const auto text = textOf (knob.slider);
    ASSERT_EQ (text.size(), 1u);
    // Resting text is already at 0.62, so a disabled knob's text ends at 0.62 x 0.35, about 0.22.
    EXPECT_EQ (text[0].colour, colours::textSecondary.withAlpha (0.62f).withMultipliedAlpha (c.alpha));
}

INSTANTIATE_TEST_SUITE_P (States, LookAndFeelKnobAlpha, testing::Values (AlphaCase { true, 1.0f },
                                                                         AlphaCase { false, 0.35f }));

/** Tests that show windows on the display or move its pointer; they take turns. */
class LookAndFeelWidgetsOnScreen : public LookAndFeelWidgets {};

TEST_F (LookAndFeelWidgetsOnScreen, KnobUnderThePointerBrightensAndShowsAGlow)
{
    // A real pointer over a knob in a window of its own on the (virtual) display.
    Knob knob (0.0, 1.0, 0.5);
    // Attached before the slider goes onto the desktop, so the window does not first appear in the
    // default look.
    knob.slider.setLookAndFeel (&lookAndFeel);
    knob.slider.setTopLeftPosition (100, 100);
    knob.slider.addToDesktop (0);
    knob.slider.setVisible (true);

    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // The pointer is moved again on each attempt, because the window may not be ready to receive
    // it the first time. The test stops here if the hover never arrives.
    ASSERT_TRUE (vd::test::waitUntil ([&]
    {
        mouse.setScreenPosition (knob.slider.getScreenBounds().getCentre().toFloat());
        return knob.slider.isMouseOver();
    }, 5000));

    // The picture is taken while the window is up and the pointer is over it. The pixel checks
    // below read this image, so the window can be removed first.
    const auto image = render (knob.slider);
    vd::test::saveEditorImage (image, "knob-hovered");
    knob.slider.removeFromDesktop();
    // Leaves the pointer at the origin, away from (100, 100), where the popup menu test opens its
    // window.
    mouse.setScreenPosition ({});

    const auto track = knob.ring (2.5f * pi);
    const auto arc = knob.ring (1.6f * pi);
    const auto brightTrack = colours::track.brighter (0.25f);
    EXPECT_TRUE (coloursNear (at (image, track.x, track.y), brightTrack, 3)) << "track";
    // Hovering lifts the arc from 0.85 to full strength, so the brightened track no longer shows
    // through it.
    EXPECT_TRUE (coloursNear (at (image, arc.x, arc.y), colours::value, 3)) << "arc at full strength";

    // The glow around the dot, 11 px across: 4 px in from the top of the ring.
    const auto glow = knob.ring (2.0f * pi) + juce::Point<float> (0.0f, 4.0f);
    // The dot's centre is (30, 3), so this samples (30, 7). That is inside the ring and clear of
    // its stroke, which is why the glow is expected over plain window colour and not over the
    // track.
    EXPECT_TRUE (coloursNear (at (image, glow.x, glow.y), onWindow (colours::value.withAlpha (0.14f)), 3)) << "glow";

    const auto text = textOf (knob.slider);
    ASSERT_EQ (text.size(), 1u);
    EXPECT_EQ (text[0].colour, colours::textPrimary);
}

struct KnobTextCase
{
    int size;
    // Shown in place of the slider's number, so any width of text can be tried.
    const char* text;
    float expected;   // below 0: the largest half-pixel step down from the top size that fits
};

class LookAndFeelKnobText : public testing::TestWithParam<KnobTextCase> {};

TEST_P (LookAndFeelKnobText, ValueTextSizeFollowsTheDiameterAndShrinksToFit)
{
    const auto c = GetParam();
    LookAndFeel lookAndFeel;
    Knob knob (0.0, 1.0, 0.5, c.size);
    knob.slider.setLookAndFeel (&lookAndFeel);
    // Replaces the number formatting the knob was set up with. The value itself stays at 0.5.
    knob.slider.textFromValueFunction = [text = juce::String (c.text)] (double) { return text; };

    // The same 6 px margin that Knob::ring uses: 54 for a knob of 60, 24 for one of 30.
    const auto diameter = (float) c.size - 6.0f;
    auto expected = c.expected;

    // Works out the size from measured text, since the exact step depends on the typeface. For
    // size 60 it starts at 11 and drops by 0.5 until the text fits 54 - 9 = 45 px.
    if (expected < 0.0f)
    {
        expected = juce::jlimit (8.5f, 11.0f, 0.24f * diameter);

        while (expected > 7.5f
               && juce::GlyphArrangement::getStringWidth (LookAndFeel::font (expected), c.text) > diameter - 9.0f)
            expected -= 0.5f;

        // These two guard the case rather than the look. A text that fits at once, or that runs
        // down to the minimum, would not show the steps in between.
        EXPECT_LT (expected, 11.0f) << "the case should need shrinking";
        EXPECT_GT (expected, 7.5f) << "the case should fit before the smallest size";
    }

    const auto text = textOf (knob.slider);
    ASSERT_EQ (text.size(), 1u);
    EXPECT_FLOAT_EQ (text[0].font.getHeight(), expected);

    // Centred in the ring when it fits the diameter; cut, without an ellipsis, when not.
    const auto whole = vd::test::glyphsOf (LookAndFeel::font (expected), c.text);
    const auto width = juce::GlyphArrangement::getStringWidth (LookAndFeel::font (expected), c.text);

    // The limit here is the full diameter, not the 45 px that shrinking aims for. Text stuck at
    // 7.5 may be wider than 45 px and still has to be drawn whole up to 54 px.
    if (width <= diameter)
    {
        EXPECT_EQ (text[0].glyphs, whole);
        EXPECT_NEAR (text[0].positions.front().x, (float) c.size / 2.0f - width / 2.0f, 1.0f);
    }
    else
    {
        // Fewer glyphs that all match the start of the text rule out an ellipsis, whose dots would
        // differ from the letters in those places.
        ASSERT_LT (text[0].glyphs.size(), whole.size());
        EXPECT_TRUE (std::equal (text[0].glyphs.begin(), text[0].glyphs.end(), whole.begin()));
    }
}

// The size-30 case with "1234.5 ms" starts at 8.5, aims for 24 - 9 = 15 px and stops at 7.5 after
// two steps.
INSTANTIATE_TEST_SUITE_P (Sizes, LookAndFeelKnobText, testing::Values (
    KnobTextCase { 60, "50", 11.0f },                     // 0.24 x 54 = 12.96, held at 11
    KnobTextCase { 30, "5", 8.5f },                       // 0.24 x 24 = 5.76, raised to 8.5
    KnobTextCase { 60, "Sample & Hold", -1.0f },          // wider than 45 px at 11: shrinks in steps
    KnobTextCase { 30, "1234.5 ms", 7.5f },               // never below 7.5, then cut
    KnobTextCase { 60, "Triangle Sweep Down", 7.5f }));

TEST_F (LookAndFeelWidgets, TextBoxOfASliderIsTransparentWithBoxText)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setSize (200, 24);

    // The slider creates its text box itself and makes a new one when its look changes, so the
    // pointer is looked up after setLookAndFeel.
    juce::Label* box = nullptr;

    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;

    ASSERT_NE (box, nullptr);
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 11.5f);
    EXPECT_EQ (box->getFont().getTypefaceName(), "Outfit");
    EXPECT_EQ (box->findColour (juce::Label::textColourId), colours::textPrimary);
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
}

//==============================================================================
// Bar sliders and the other linear styles

TEST_F (LookAndFeelWidgets, BarSliderIsAPlainPillWithoutValueFill)
{
    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    bar.setRange (0.0, 1.0);
    // At 0.7 the value lies at 84 px of 120. The samples below at 6, 40 and 80 are before it and
    // 114 is after it, so a value fill would show as a difference between them.
    bar.setValue (0.7, juce::dontSendNotification);
    bar.setSize (120, 24);
    const auto image = render (bar);
    vd::test::saveEditorImage (image, "bar-slider");

    // The same fill left and right of the value: nothing marks it but the text.
    for (const auto x : { 6.0f, 40.0f, 80.0f, 114.0f })
        EXPECT_TRUE (coloursNear (at (image, x, 12.0f), colours::raised)) << x;

    // Rounded corners: the window shows at the very corner.
    EXPECT_TRUE (coloursNear (at (image, 0.6f, 0.6f), colours::window, 6));
}

TEST_F (LookAndFeelWidgets, BarSliderShowsItsValueThroughItsTextBox)
{
    // With a text box, JUCE lays the box over a bar slider, so the number is drawn by that label
    // and not by the bar.
    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::TextBoxLeft);
    bar.setLookAndFeel (&lookAndFeel);
    // The interval of 1 makes the slider format its value without decimals, which gives the "64"
    // expected below.
    bar.setRange (0.0, 127.0, 1.0);
    bar.setValue (64.0, juce::dontSendNotification);
    bar.setSize (120, 24);
    vd::test::saveEditorImage (render (bar), "bar-slider-with-value");

    // A single run also shows that the bar does not paint the value a second time behind the
    // label.
    const auto text = textOf (bar);
    ASSERT_EQ (text.size(), 1u);
    EXPECT_EQ (text[0].glyphs, vd::test::glyphsOf (LookAndFeel::font (11.5f), "64"));
    EXPECT_FLOAT_EQ (text[0].font.getHeight(), 11.5f);
    EXPECT_EQ (text[0].colour, colours::textPrimary);
}

TEST_F (LookAndFeelWidgets, OtherLinearStylesAreDrawnByTheBaseLook)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.3, juce::dontSendNotification);
    slider.setSize (160, 24);

    // Both variants get identical arguments, with the thumb position fixed at 60, so a difference
    // can come only from the override. The qualified call skips virtual dispatch and runs the base
    // class's own drawing.
    const auto draw = [&] (bool base)
    {
        return vd::test::paintImage (160, 24, colours::window, [&] (juce::Graphics& g)
        {
            if (base)
                lookAndFeel.juce::LookAndFeel_V4::drawLinearSlider (g, 0, 0, 160, 24, 60.0f, 0.0f, 0.0f,
                                                                    juce::Slider::LinearHorizontal, slider);
            else
                lookAndFeel.drawLinearSlider (g, 0, 0, 160, 24, 60.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
        });
    };

    const auto ours = draw (false);
    const auto base = draw (true);
    int differing = 0;

    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 160; ++x)
            differing += ours.getPixelAt (x, y) != base.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
    // Two blank images would be equal too, so this makes sure that something was drawn.
    EXPECT_NE (vd::test::inkBounds (ours, colours::window), juce::Rectangle<int>());
}

//==============================================================================
// Toggles

struct ToggleCase
{
    const char* name;
    bool on;
    bool enabled;
    // Hover is set through the button's state, so these cases need neither a window nor a pointer.
    bool over;
};

class LookAndFeelToggles : public LookAndFeelWidgets, public testing::WithParamInterface<ToggleCase> {};

TEST_P (LookAndFeelToggles, PillWithStatusDotAndCaption)
{
    const auto& c = GetParam();
    juce::ToggleButton toggle ("Loop");
    toggle.setToggleState (c.on, juce::dontSendNotification);
    toggle.setEnabled (c.enabled);
    toggle.setSize (120, 28);

    if (c.over)
        toggle.setState (juce::Button::buttonOver);

    const auto image = render (toggle);
    vd::test::saveEditorImage (image, juce::String ("toggle-") + c.name);

    // Disabled toggles fade to 0.4, not to the 0.35 used for knobs.
    const auto alpha = c.enabled ? 1.0f : 0.4f;
    const auto pill = onWindow ((c.over ? colours::raisedHover : colours::raised).withMultipliedAlpha (alpha));
    // (100, 6) lies to the right of the caption and above its line, so it reads the pill alone.
    EXPECT_TRUE (coloursNear (at (image, 100.0f, 6.0f), pill)) << "pill";

    // The dot sits 11 px in from the pill's left edge, half-way down.
    const auto dotX = 0.5f + 11.0f, dotY = 14.0f;
    // Three samples outwards from the dot's centre tell the states apart. When on, the centre is
    // solid and 4 px out is glow; when off, the centre and 4 px out show the pill, with the ring's
    // stroke at 2.35 px between them.
    const auto centre = at (image, dotX, dotY);
    const auto glow = at (image, dotX + 4.0f, dotY);
    const auto ring = at (image, dotX + 2.35f, dotY);

    if (c.on)
    {
        // The glow is painted first and the dot over it. When enabled, the dot is opaque and hides
        // the glow; when disabled, the dot at 0.4 lets the 0.064 glow through, so the order
        // affects the result.
        const auto glowColour = pill.overlaidWith (colours::value.withAlpha (0.16f * alpha));
        EXPECT_TRUE (coloursNear (centre, glowColour.overlaidWith (colours::value.withMultipliedAlpha (alpha)), 3)) << "dot";
        EXPECT_TRUE (coloursNear (glow, pill.overlaidWith (colours::value.withAlpha (0.16f * alpha)), 3)) << "glow";
    }
    else
    {
        EXPECT_TRUE (coloursNear (centre, pill, 3)) << "open ring";
        EXPECT_TRUE (coloursNear (ring, pill.overlaidWith (colours::textTertiary.withMultipliedAlpha (alpha)), 3)) << "ring";
        EXPECT_TRUE (coloursNear (glow, pill, 3)) << "no glow";
    }

    const auto text = textOf (toggle);
    ASSERT_EQ (text.size(), 1u);
    EXPECT_EQ (text[0].glyphs, vd::test::glyphsOf (captionFont (8.75f), "LOOP"));
    EXPECT_EQ (text[0].font, captionFont (8.75f));
    EXPECT_EQ (text[0].colour, (c.on ? colours::textPrimary : colours::textSecondary).withMultipliedAlpha (alpha));
    // The caption starts 20 px in from the pill's left edge, which is itself at 0.5.
    EXPECT_NEAR (text[0].positions.front().x, 20.5f, 1.0f);
}

// The dashes in the names are kept for the picture files and removed for googletest, which rejects
// them.
INSTANTIATE_TEST_SUITE_P (States, LookAndFeelToggles, testing::Values (
    ToggleCase { "on", true, true, false },
    ToggleCase { "off", false, true, false },
    ToggleCase { "on-hovered", true, true, true },
    ToggleCase { "on-disabled", true, false, false },
    ToggleCase { "off-disabled", false, false, false }),
    [] (const auto& testCase) { return juce::String (testCase.param.name).removeCharacters ("-").toStdString(); });

//==============================================================================
// Text buttons

struct ButtonCase
{
    const char* name;
    juce::Button::ButtonState state;
    bool toggled;
    // For the resting button this is the window colour, meaning that no fill is painted at all.
    juce::Colour fill;
    juce::Colour caption;
};

class LookAndFeelTextButtons : public LookAndFeelWidgets, public testing::WithParamInterface<ButtonCase> {};

TEST_P (LookAndFeelTextButtons, FillOnlyWhenHighlightedPressedOrOn)
{
    const auto& c = GetParam();
    juce::TextButton button ("Save");
    button.setToggleState (c.toggled, juce::dontSendNotification);
    button.setSize (90, 28);
    button.setState (c.state);

    const auto image = render (button);
    vd::test::saveEditorImage (image, juce::String ("text-button-") + c.name);

    // (8, 14) is half-way down and left of the centred caption, so the text cannot colour the
    // sample.
    EXPECT_TRUE (coloursNear (at (image, 8.0f, 14.0f), c.fill)) << "fill";
    EXPECT_TRUE (coloursNear (at (image, 0.6f, 0.6f), colours::window, 6)) << "rounded corner";

    const auto text = textOf (button);
    ASSERT_EQ (text.size(), 1u);
    EXPECT_EQ (text[0].glyphs, vd::test::glyphsOf (captionFont (9.0f), "SAVE"));
    EXPECT_EQ (text[0].font, captionFont (9.0f));
    EXPECT_EQ (text[0].colour, c.caption);
}

// Hovered and switched on share a fill, and only pressing goes one step brighter. The caption is
// bright in each state except resting.
INSTANTIATE_TEST_SUITE_P (States, LookAndFeelTextButtons, testing::Values (
    ButtonCase { "resting", juce::Button::buttonNormal, false, colours::window, colours::textSecondary },
    ButtonCase { "highlighted", juce::Button::buttonOver, false, colours::raised, colours::textPrimary },
    ButtonCase { "down", juce::Button::buttonDown, false, colours::raisedHover, colours::textPrimary },
    ButtonCase { "on", juce::Button::buttonNormal, true, colours::raised, colours::textPrimary }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// Combo boxes

TEST_F (LookAndFeelWidgets, ComboBoxIsARoundedFillWithChevronAndBoxText)
{
    juce::ComboBox box;
    box.addItemList ({ "Major", "Minor", "Dorian" }, 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setSize (160, 28);
    const auto image = render (box);
    vd::test::saveEditorImage (image, "combo-box");

    EXPECT_TRUE (coloursNear (at (image, 110.0f, 6.0f), colours::raised)) << "fill";
    EXPECT_TRUE (coloursNear (at (image, 0.6f, 0.6f), colours::window, 6)) << "rounded corner";
    // The chevron is centred 12 px in from the right edge, at (148, 14). Ink below the centre and
    // bare fill above it show that it points down.
    EXPECT_TRUE (coloursNear (at (image, 148.0f, 14.0f + 1.7f), colours::textTertiary, 3)) << "chevron tip";
    EXPECT_TRUE (coloursNear (at (image, 148.0f, 14.0f - 2.0f), colours::raised, 3)) << "open chevron";

    // The text sits 8 px in, leaving room for the chevron.
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The label ends at 8 + 134 = 142, leaving 18 px for the chevron. That is the same button area
    // the pressed test passes to drawComboBox.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (8, 0, 134, 28));
    // Long entries may be squeezed to 80 per cent of their width before they are shortened.
    EXPECT_FLOAT_EQ (label->getMinimumHorizontalScale(), 0.8f);

    const auto text = textOf (box);
    ASSERT_EQ (text.size(), 1u);
    EXPECT_EQ (text[0].glyphs, vd::test::glyphsOf (LookAndFeel::font (11.5f), "Major"));
    EXPECT_FLOAT_EQ (text[0].font.getHeight(), 11.5f);
    EXPECT_EQ (text[0].colour, colours::textPrimary);
}

TEST_F (LookAndFeelWidgets, PressedComboBoxLightsUp)
{
    juce::ComboBox box;
    box.setSize (160, 28);

    // Draws the box directly, since the pressed look depends on an argument of drawComboBox and
    // opening the box would bring up its menu. The image is 160 x 28 at scale 4.
    const auto image = vd::test::paintImage (640, 112, colours::window, [&] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
        lookAndFeel.drawComboBox (g, 160, 28, true, 142, 0, 18, 28, box);
    });
    vd::test::saveEditorImage (image, "combo-box-pressed");

    EXPECT_TRUE (coloursNear (at (image, 110.0f, 6.0f), colours::raisedHover));
    EXPECT_TRUE (coloursNear (at (image, 148.0f, 14.0f + 1.7f), colours::textSecondary, 3));
}

//==============================================================================
// Popup menus

TEST_F (LookAndFeelWidgets, PopupMenuItemsShowTheirStates)
{
    constexpr int width = 220, itemHeight = 24, separatorHeight = 9;
    const auto accent = colours::accent;

    struct Item
    {
        const char* text;
        bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
        // Null leaves the choice of text colour to the look; a set pointer overrides it.
        const juce::Colour* colour = nullptr;
    };

    // Later checks address rows by their place in this list: 0 is resting, 1 highlighted, 2
    // ticked, 3 the separator and 5 the sub-menu. A new item belongs at the end, or those indexes
    // and the expected texts have to move with it.
    const Item items[] = {
        { "Major" },
        { "Minor", false, true, true },
        { "Dorian", false, true, false, true },
        { "", true },
        { "Locked", false, false },
        { "More scales", false, true, false, false, true },
        { "Warm", false, true, false, false, false, &accent },
    };

    std::vector<juce::Rectangle<int>> areas;
    // The header takes 4 to 28, so "Major" covers 28 to 52, the separator 100 to 109 and "Warm"
    // ends at 181. With 4 px below, the menu is 185 high.
    int y = 4 + itemHeight;   // the section header comes first

    for (const auto& item : items)
    {
        const auto h = item.separator ? separatorHeight : itemHeight;
        areas.push_back ({ 0, y, width, h });
        y += h;
    }

    const auto height = y + 4;
    const juce::Image image (juce::Image::ARGB, (int) (width * scale), (int) ((float) height * scale), true);
    vd::test::TextRecorder recorder (image);
    auto& g = recorder.graphics();
    g.addTransform (juce::AffineTransform::scale (scale));
    lookAndFeel.drawPopupMenuBackground (g, width, height);
    lookAndFeel.drawPopupMenuSectionHeader (g, { 0, 4, width, itemHeight }, "Scales");

    for (size_t i = 0; i < std::size (items); ++i)
    {
        const auto& item = items[i];
        // A shortcut text is passed for each row so that the run count further down can show that
        // the look leaves it out.
        lookAndFeel.drawPopupMenuItem (g, areas[i], item.separator, item.active, item.highlighted, item.ticked,
                                       item.subMenu, item.text, "Ctrl+M", nullptr, item.colour);
    }

    vd::test::saveEditorImage (image, "popup-menu-items");

    const juce::Colour background { 0xff1c1d21 };
    EXPECT_TRUE (coloursNear (at (image, 2.0f, 2.0f), background)) << "background";
    EXPECT_TRUE (coloursNear (at (image, 0.0f, 50.0f), colours::hairline.brighter (0.15f))) << "frame";
    EXPECT_TRUE (coloursNear (at (image, (float) width - 0.5f, 50.0f), colours::hairline.brighter (0.15f))) << "frame";

    // Only the highlighted item gets a fill, inset 4 px at the sides.
    const auto rowY = [&] (int i) { return (float) areas[(size_t) i].getCentreY(); };
    // x = 200 is to the right of the item texts, so this reads the fill. x = 2 on the next line
    // lies within the 4 px left free beside it.
    EXPECT_TRUE (coloursNear (at (image, 200.0f, rowY (1)), colours::raisedHover)) << "highlighted";
    EXPECT_TRUE (coloursNear (at (image, 2.0f, rowY (1)), background)) << "highlight inset";
    EXPECT_TRUE (coloursNear (at (image, 200.0f, rowY (0)), background)) << "resting";

    // The tick is a dot 15 px in from the item's left edge.
    EXPECT_TRUE (coloursNear (at (image, 15.0f, (float) areas[2].getY() + 1.0f + 11.0f), colours::value)) << "tick";
    EXPECT_TRUE (coloursNear (at (image, 15.0f, rowY (0)), background)) << "no tick";

    // The separator: one line of 1 px, 10 px in from each side.
    const auto separator = areas[3];
    // The middle row of the separator: 100 + (9 - 1) / 2 = 104, plus half a pixel for the centre
    // of the line. The samples at 9.5 and 10.5 fall on either side of its left end, and one px
    // above and below shows its thickness.
    const auto lineY = (float) (separator.getY() + (separator.getHeight() - 1) / 2) + 0.5f;
    const auto line = colours::hairline.brighter (0.2f);
    EXPECT_TRUE (coloursNear (at (image, 10.5f, lineY), line));
    EXPECT_TRUE (coloursNear (at (image, (float) width - 10.5f, lineY), line));
    EXPECT_TRUE (coloursNear (at (image, 9.5f, lineY), background));
    EXPECT_TRUE (coloursNear (at (image, (float) width - 9.5f, lineY), background));
    EXPECT_TRUE (coloursNear (at (image, 100.0f, lineY - 1.0f), background));
    EXPECT_TRUE (coloursNear (at (image, 100.0f, lineY + 1.0f), background));

    // The sub-menu chevron, 10 px in from the item's right end, and never a shortcut.
    EXPECT_TRUE (coloursNear (at (image, 216.0f - 10.0f + 1.5f, rowY (5)), colours::textTertiary, 3)) << "chevron";

    const auto& runs = recorder.runs();
    ASSERT_EQ (runs.size(), 7u);   // section header and six items; no shortcut text

    EXPECT_EQ (runs[0].glyphs, vd::test::glyphsOf (captionFont (8.75f), "SCALES"));
    EXPECT_EQ (runs[0].colour, colours::textTertiary);
    EXPECT_NEAR (runs[0].positions.front().x, 14.0f, 1.0f);

    // Six entries, because the separator draws no text. runs[0] is the section header, so entry i
    // belongs to runs[i + 1].
    const juce::Colour expected[] = {
        colours::textPrimary.withAlpha (0.82f),   // resting
        colours::textPrimary,                     // highlighted
        colours::textPrimary,                     // ticked
        colours::textTertiary,                    // inactive
        colours::textPrimary.withAlpha (0.82f),   // with a sub-menu
        accent,                                   // the item's own colour
    };
    const char* texts[] = { "Major", "Minor", "Dorian", "Locked", "More scales", "Warm" };

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (texts[i]);
        EXPECT_EQ (runs[i + 1].colour, expected[i]);
        EXPECT_FLOAT_EQ (runs[i + 1].font.getHeight(), 12.5f);
        EXPECT_EQ (runs[i + 1].glyphs, vd::test::glyphsOf (LookAndFeel::font (12.5f), texts[i]));
        // Each text starts at the same x whether or not its item is ticked. The tick dot at 15 px
        // uses the free space to the left of it.
        EXPECT_NEAR (runs[i + 1].positions.front().x, 26.0f, 1.0f);
    }
}

TEST_F (LookAndFeelWidgetsOnScreen, RealPopupMenuWindowIsDrawnByTheLook)
{
    // A menu window on the desktop, given the look as a combo box gives it its own.
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addSectionHeader ("Scales");
    // Ticked, so that the real menu contains the value-coloured dot counted further down.
    menu.addItem (1, "Major", true, true);
    menu.addItem (2, "Minor");
    menu.addSeparator();
    menu.addItem (3, "Locked", false);
    juce::PopupMenu more;
    more.addItem (4, "Dorian");
    menu.addSubMenu ("More scales", more);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 1, 1 }).withMinimumWidth (200));

    // The open menu window is a modal component, which is how the test gets hold of a window it
    // did not create itself.
    auto* window = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (window, nullptr);

    // Menus may fade in; picture the menu once it has.
    EXPECT_TRUE (vd::test::waitUntil ([&] { return window->getAlpha() >= 1.0f; }, 3000));
    const auto image = vd::test::renderComponent (*window, colours::window, 2.0f);
    vd::test::saveEditorImage (image, "popup-menu");

    const auto b = window->getLocalBounds().toFloat();
    // Stops early if the menu came up without its rows, since the samples below depend on a
    // properly sized window.
    ASSERT_GT (b.getHeight(), 100.0f);
    EXPECT_TRUE (coloursNear (at (image, 0.0f, b.getCentreY(), 2.0f), colours::hairline.brighter (0.15f))) << "frame";
    EXPECT_TRUE (coloursNear (at (image, b.getRight() - 0.5f, b.getCentreY(), 2.0f), colours::hairline.brighter (0.15f))) << "frame";
    EXPECT_TRUE (coloursNear (at (image, b.getRight() - 4.0f, b.getBottom() - 5.0f, 2.0f), juce::Colour (0xff1c1d21)))
        << "background";

    // The menu's own items, ticked one first, drawn by the look.
    EXPECT_GT (vd::test::countPixelsNear (image, image.getBounds(), colours::value, 3), 30) << "tick dot";

    // Let the dismissed menu go while its look-and-feel still lives.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (vd::test::waitUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 3000));
}

//==============================================================================
// Tabs

TEST_F (LookAndFeelWidgets, TabsAreCaptionsWithAnUnderlineUnderTheFrontOne)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&lookAndFeel);
    bar.addTab ("Scan & MIDI", juce::Colours::transparentBlack, -1);
    bar.addTab ("CC Map", juce::Colours::transparentBlack, -1);
    bar.addTab ("Effects", juce::Colours::transparentBlack, -1);
    bar.setSize (480, 34);
    // Passes false so that no change message is sent; the test only needs the tab to be at the
    // front.
    bar.setCurrentTabIndex (0, false);
    // The third tab is put into the hovered state by hand, so one bar shows the front, resting and
    // hovered captions together.
    bar.getTabButton (2)->setState (juce::Button::buttonOver);

    const auto image = render (bar);
    vd::test::saveEditorImage (image, "tabs");

    const char* captions[] = { "SCAN & MIDI", "CC MAP", "EFFECTS" };

    for (int i = 0; i < 3; ++i)
    {
        auto* tab = bar.getTabButton (i);
        // The 34 added here is the padding beside the caption, while the 34 passed to
        // getTabButtonBestWidth is the depth of the bar.
        const auto expectedWidth = (int) std::ceil (juce::GlyphArrangement::getStringWidth (captionFont (9.25f), captions[i])) + 34;
        EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (*tab, 34), expectedWidth) << captions[i];
        // The tabs get their best width only because 480 px has room for all three; JUCE shrinks
        // tabs that do not fit.
        EXPECT_EQ (tab->getWidth(), expectedWidth) << captions[i];

        // The short underline marks the front tab alone.
        const auto b = tab->getBounds().toFloat();
        const auto mark = at (image, b.getCentreX(), b.getBottom() - 5.0f);
        EXPECT_TRUE (coloursNear (mark, i == 0 ? colours::value : colours::window)) << captions[i];
        // Half of 14 px is 7, so a point 8 px from the middle lies just past the underline's end.
        EXPECT_TRUE (coloursNear (at (image, b.getCentreX() + 8.0f, b.getBottom() - 5.0f), colours::window)) << "14 px wide";
    }

    // No bar line or outline under the tabs.
    EXPECT_EQ (vd::test::countPixelsNear (image, { 0, (int) (33 * scale), image.getWidth(), (int) scale }, colours::window),
               image.getWidth() * (int) scale);

    // Front tab bright, hovered one secondary, the rest dim (painted in any order).
    const auto text = textOf (bar);
    ASSERT_EQ (text.size(), 3u);
    const juce::Colour expected[] = { colours::textPrimary, colours::textTertiary, colours::textSecondary };

    for (size_t i = 0; i < 3; ++i)
    {
        // The runs are found by their glyphs rather than by index. This works because the three
        // captions differ.
        const auto glyphs = vd::test::glyphsOf (captionFont (9.25f), captions[i]);
        const auto run = std::find_if (text.begin(), text.end(), [&] (const auto& r) { return r.glyphs == glyphs; });
        ASSERT_NE (run, text.end()) << captions[i];
        EXPECT_EQ (run->colour, expected[i]) << captions[i];
        EXPECT_EQ (run->font, captionFont (9.25f));
    }
}

//==============================================================================
// Scroll bars

struct ScrollCase
{
    bool vertical;
};

class LookAndFeelScrollBars : public LookAndFeelWidgets, public testing::WithParamInterface<ScrollCase> {};

TEST_P (LookAndFeelScrollBars, OnlyAThinThumbIsDrawn)
{
    const auto vertical = GetParam().vertical;
    juce::ScrollBar scrollBar (vertical);
    // The limits come first because JUCE clips the current range to them. The second argument of
    // setCurrentRange is a size, so the thumb covers 25 to 75.
    scrollBar.setRangeLimits (0.0, 100.0);
    scrollBar.setCurrentRange (25.0, 50.0);
    scrollBar.setSize (vertical ? 12 : 200, vertical ? 200 : 12);

    const auto image = render (scrollBar);
    vd::test::saveEditorImage (image, vertical ? "scroll-bar-vertical" : "scroll-bar-horizontal");

    // A thumb 3 px thick, centred across the bar, over half its length; no track.
    const auto ink = vd::test::inkBounds (image, colours::window, 2).toFloat() / scale;
    const auto across = vertical ? ink.getWidth() : ink.getHeight();
    const auto along = vertical ? ink.getHeight() : ink.getWidth();
    const auto centreAcross = vertical ? ink.getCentreX() : ink.getCentreY();
    EXPECT_NEAR (across, 3.0f, 0.5f);
    EXPECT_NEAR (centreAcross, 6.0f, 0.3f);
    EXPECT_NEAR (along, 100.0f, 2.0f);

    const auto centre = ink.getCentre();
    EXPECT_TRUE (coloursNear (at (image, centre.x, centre.y), colours::track));

    // Hovered or dragged, the thumb brightens.
    const auto hovered = vd::test::paintImage (48, 48, colours::window, [&] (juce::Graphics& g)
    {
        // Drawn directly, because hovering is an argument here: true is mouse over, false is mouse
        // down. The thumb fills the whole 48 px, so the middle pixel has to lie on it.
        lookAndFeel.drawScrollbar (g, scrollBar, 0, 0, 48, 48, vertical, 0, 48, true, false);
    });
    EXPECT_TRUE (coloursNear (hovered.getPixelAt (24, 24), colours::track.brighter (0.3f)));
}

INSTANTIATE_TEST_SUITE_P (Orientations, LookAndFeelScrollBars, testing::Values (ScrollCase { true }, ScrollCase { false }),
                          [] (const auto& testCase) { return testCase.param.vertical ? "vertical" : "horizontal"; });

//==============================================================================
// Tooltips

TEST_F (LookAndFeelWidgets, TooltipOpensAwayFromTheNearestEdgesAndStaysInside)
{
    const auto widthOf = [] (const juce::String& text)
    {
        // The 22 px are room beside the text, which starts 11 px in, as the tooltip window test
        // checks. The 26 px height in the cases below is for a single line.
        return (int) std::ceil (juce::GlyphArrangement::getStringWidth (LookAndFeel::font (11.5f), text)) + 22;
    };

    const juce::String tip ("Bar angle");
    const auto w = widthOf (tip);
    const juce::String longTip ("Drag either end of a bar to turn it about the other");
    const auto lw = widthOf (longTip);
    // With lw + 40 px there is room for the long tip, but not for the tip plus its gap when the
    // pointer is near the middle. That is what forces the sideways clamping.
    const juce::Rectangle<int> roomy { 0, 0, lw + 40, 300 };   // a little wider than the long tip
    const juce::Rectangle<int> window { 0, 0, 400, 300 };
    const juce::Rectangle<int> offset { 100, 50, 400, 300 };

    struct Case
    {
        const char* what;
        juce::String text;
        juce::Point<int> pointer;
        juce::Rectangle<int> parent;
        juce::Rectangle<int> expected;
    };

    // Right of or below the parent's centre the tip goes to the other side: 300 - (w + 12) and 250
    // - (26 + 8) = 216. Otherwise it starts 16 px right and 8 px down, so (50, 40) gives (66, 48);
    // a pointer exactly on the centre counts as this case. The result is then pushed inside: in
    // the 30 px high parent, 14 + 8 = 22 becomes 30 - 26 = 4. A tip larger than its parent takes
    // the parent's bounds.
    const Case cases[] = {
        { "lower right: above-left", tip, { 300, 250 }, window, { 300 - (w + 12), 216, w, 26 } },
        { "upper left: below-right", tip, { 50, 40 }, window, { 66, 48, w, 26 } },
        { "on the centre: below-right", tip, { 200, 150 }, window, { 216, 158, w, 26 } },
        { "lower left", tip, { 20, 290 }, window, { 36, 256, w, 26 } },
        { "offset parent, lower right", tip, { 480, 340 }, offset, { 480 - (w + 12), 306, w, 26 } },
        { "offset parent, upper left", tip, { 110, 60 }, offset, { 126, 68, w, 26 } },
        { "clamped at the left", longTip, { roomy.getCentreX() + 5, 20 }, roomy, { 0, 28, lw, 26 } },
        { "clamped at the right", longTip, { roomy.getCentreX() - 1, 20 }, roomy, { 40, 28, lw, 26 } },
        { "clamped at the bottom", tip, { 10, 14 }, { 0, 0, 400, 30 }, { 26, 4, w, 26 } },
        { "wider and taller than the parent", "A tooltip far too long for its parent", { 60, 8 }, { 10, 0, 120, 20 },
          { 10, 0, 120, 20 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.getTooltipBounds (c.text, c.pointer, c.parent), c.expected) << c.what;
}

TEST_F (LookAndFeelWidgets, TooltipWindowShowsTheTipInARaisedFramedBox)
{
    juce::Component parent;
    parent.setLookAndFeel (&lookAndFeel);
    parent.setSize (400, 300);
    // As a child of parent it inherits the look and is positioned within the parent. The 700 ms
    // delay plays no part, because displayTip is called directly.
    juce::TooltipWindow tooltip (&parent, 700);

    const juce::String tip ("Drag to move the bar");
    tooltip.displayTip ({ 300, 250 }, tip);

    const auto w = (int) std::ceil (juce::GlyphArrangement::getStringWidth (LookAndFeel::font (11.5f), tip)) + 22;
    const auto b = tooltip.getBounds();
    // The same pointer and parent size as the first case of the bounds test, now through JUCE's
    // own placement of the window.
    EXPECT_EQ (b, juce::Rectangle<int> (300 - (w + 12), 216, w, 26));
    ASSERT_TRUE (tooltip.isVisible());

    const auto image = vd::test::renderComponent (parent, colours::window, 2.0f);
    // Crops to the tip with 20 px around it. The doubling matches the scale of 2, and the
    // intersection keeps the crop inside the image.
    vd::test::saveEditorImage (image.getClippedImage ((b.expanded (20) * 2).getIntersection (image.getBounds())), "tooltip");

    EXPECT_TRUE (coloursNear (at (image, (float) b.getX() + 3.0f, (float) b.getY() + 3.0f, 2.0f), colours::raised)) << "box";
    // The three samples step through the edge: 3 px in is fill, half a pixel in is the 1 px frame,
    // and 1 px out is the window.
    EXPECT_TRUE (coloursNear (at (image, (float) b.getX() + 0.5f, (float) b.getCentreY(), 2.0f),
                              colours::hairline.brighter (0.2f))) << "frame";
    EXPECT_TRUE (coloursNear (at (image, (float) b.getX() - 1.0f, (float) b.getCentreY(), 2.0f), colours::window)) << "outside";

    const auto text = textOf (tooltip);
    ASSERT_EQ (text.size(), 1u);
    EXPECT_EQ (text[0].glyphs, vd::test::glyphsOf (LookAndFeel::font (11.5f), tip));
    EXPECT_EQ (text[0].colour, colours::textSecondary);
    EXPECT_NEAR (text[0].positions.front().x, 11.0f, 1.0f);

    // Detaches the look while parent and tooltip still exist; checks that depend on it have to
    // come earlier.
    parent.setLookAndFeel (nullptr);
}

//==============================================================================
// Message boxes

// A closed box is deleted only at a later message. The look that made it hides it and
// gives it back to the framework's look when asked, and when the look goes, so no box
// stays on show drawn in a look that is gone.
struct ReleaseCase
{
    const char* name;
    // True destroys the look itself; false calls releaseAlertWindows and leaves the look alive.
    bool byDestruction;
};

// Lets googletest print the case by name. Without it a failure would list the raw bytes of the
// struct.
void PrintTo (const ReleaseCase& c, std::ostream* os)    { *os << c.name; }

class LookAndFeelMessageBoxes : public testing::TestWithParam<ReleaseCase> {};

TEST_P (LookAndFeelMessageBoxes, AreLetGoOf)
{
    // Held by pointer so that one variant can destroy the look while a box it made is still open.
    auto look = std::make_unique<LookAndFeel>();
    // Kept for comparison only. After look.reset() the object is gone, so this pointer must not be
    // dereferenced.
    const juce::LookAndFeel* const address = look.get();

    const auto makeBox = [&]
    {
        // createAlertWindow hands over ownership, so the box is wrapped at once and belongs to the
        // test, not to the look.
        return std::unique_ptr<juce::AlertWindow> (look->createAlertWindow ("Vandrel", "A message", "OK", {}, {},
                                                                            juce::MessageBoxIconType::NoIcon, 1, nullptr));
    };

    auto open = makeBox();
    open->setVisible (true);
    // Confirms that the box started out with this look; otherwise the final comparison would pass
    // without anything having been released.
    ASSERT_EQ (&open->getLookAndFeel(), address);
    makeBox().reset();   // one already deleted is passed over

    if (GetParam().byDestruction)
        look.reset();
    else
        look->releaseAlertWindows();

    EXPECT_FALSE (open->isVisible());
    // Asking the box for its look after the original was destroyed also shows that it no longer
    // refers to the dead object.
    EXPECT_NE (&open->getLookAndFeel(), address);
}

INSTANTIATE_TEST_SUITE_P (Release, LookAndFeelMessageBoxes, testing::Values (
    ReleaseCase { "WhenAsked", false },
    ReleaseCase { "WhenTheLookGoes", true }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// The framework's icons come in colours of their own: a box asked for one shows none.
struct IconCase
{
    const char* name;
    // The icon asked for. The box has to report NoIcon whatever is given here.
    juce::MessageBoxIconType icon;
};

void PrintTo (const IconCase& c, std::ostream* os)    { *os << c.name; }

class LookAndFeelMessageBoxIcons : public testing::TestWithParam<IconCase> {};

TEST_P (LookAndFeelMessageBoxIcons, NoneIsShown)
{
    LookAndFeel look;
    // The box is declared after the look, so it is deleted first.
    const std::unique_ptr<juce::AlertWindow> box (look.createAlertWindow ("Vandrel", "A message", "OK", "Cancel", {},
                                                                          GetParam().icon, 2, nullptr));
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::NoIcon);
}

// NoIcon is included as the plain case; the other three have to be replaced by it.
INSTANTIATE_TEST_SUITE_P (Icons, LookAndFeelMessageBoxIcons, testing::Values (
    IconCase { "None", juce::MessageBoxIconType::NoIcon },
    IconCase { "Question", juce::MessageBoxIconType::QuestionIcon },
    IconCase { "Warning", juce::MessageBoxIconType::WarningIcon },
    IconCase { "Info", juce::MessageBoxIconType::InfoIcon }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

} // namespace
