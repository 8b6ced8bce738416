/*
 * Checks a chip's ideal width, its painted text and pixels, when it repaints, and that a click
 * reaches its owner. Most tests set a text and a size, force a button state and read the result
 * from glyph runs or from an image rendered at four times the size, with no window. Two tests put
 * the chip on the display, because real repaints and real clicks need a window. Expected widths
 * and glyphs come from the two font helpers at the top, which must match the fonts that the chip
 * paints with. The last test draws a sheet of chips in three states.
 */
#include "editor/ChipButton.h"
#include "editor/LookAndFeel.h"
#include "support/EditorImages.h"
#include "support/ScreenPointer.h"
#include "support/Waiting.h"

// Header chips: an icon, a title and a caption in capitals; a fill only under the
// pointer. Pictures of every kind and state go to editor-images/.

namespace
{

using vd::test::textOf;
namespace colours = vd::ui::colours;
using vd::test::coloursNear;
using vd::ui::ChipButton;
using vd::ui::Icon;
using vd::ui::LookAndFeel;

/** Texts with characters beyond ASCII, written in this file as UTF-8. */
juce::String utf8 (const char* text)
{
    // A plain char* given to juce::String is taken as ASCII, so the dots and crosses in the
    // captions would come out wrong without this.
    return juce::String::fromUTF8 (text);
}

juce::Font titleFont()  { return LookAndFeel::font (12.5f); }
// Height and tracking both count: the tracking widens each line, so another value would change the
// expected widths and where a caption is cut.
juce::Font captionFont() { return LookAndFeel::font (7.75f, vd::ui::Weight::regular, LookAndFeel::capsTracking); }

// Rounds up, since a width rounded down would cut the last fraction of the text.
int widthOf (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (juce::GlyphArrangement::getStringBounds (font, text).getWidth());
}

/** Whether `part` is where `whole` starts and shorter than it. */
bool isCutFrom (const std::vector<uint16_t>& part, const std::vector<uint16_t>& whole)
{
    // The sizes are compared first, which also keeps std::equal from reading past the end of
    // whole. Equal texts don't count as cut.
    return ! part.empty() && part.size() < whole.size() && std::equal (part.begin(), part.end(), whole.begin());
}

//==============================================================================
struct IdealCase
{
    const char* name;
    juce::String title, caption;
    int expected;    // 0: the wider line + 52, worked out in the test
};

void PrintTo (const IdealCase& c, std::ostream* os)    { *os << c.name; }

class ChipIdealWidths : public testing::TestWithParam<IdealCase> {};

TEST_P (ChipIdealWidths, TheWiderLinePlusIconSlotAndMargin)
{
    const auto& c = GetParam();
    ChipButton chip (Icon::video);
    chip.setText (c.title, c.caption);

    // The icon slot takes 38 and the right margin 14, so a widest line of 100 needs 152. The
    // caption is measured in capitals because it is painted that way.
    const auto expected = c.expected != 0 ? c.expected
                                          : juce::jmax (widthOf (titleFont(), c.title),
                                                        widthOf (captionFont(), c.caption.toUpperCase())) + 38 + 14;
    EXPECT_EQ (chip.getIdealWidth(), expected);
}

// Without a title the chip is 30 wide, icon only, and a caption makes no difference. The last two
// cases make first the title and then the caption the wider line.
INSTANTIATE_TEST_SUITE_P (Texts, ChipIdealWidths, testing::Values (
    IdealCase { "empty", "", "", 30 },
    IdealCase { "captionOnly", "", "a caption that an icon-only chip never shows", 30 },
    IdealCase { "titleOnly", "Load sample", "", 0 },
    IdealCase { "titleWider", "a-rather-long-file-name.mp4", "mp4", 0 },
    IdealCase { "captionWider", "a.mp4", utf8 ("mp4 · 1920 × 1080 · 0:42"), 0 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (ChipText, ACaptionIsKeptAsGivenAndMeasuredInCapitals)
{
    // The chips differ only in the case of the caption, and the caption is longer than the title,
    // so it sets the width.
    ChipButton lower (Icon::video), upper (Icon::video);
    lower.setText ("a.mp4", utf8 ("mp4 · stereo sound"));
    upper.setText ("a.mp4", utf8 ("MP4 · STEREO SOUND"));

    EXPECT_EQ (lower.getCaption(), utf8 ("mp4 · stereo sound"));
    EXPECT_EQ (lower.getIdealWidth(), upper.getIdealWidth());
    // Capitals are wider than small letters here, so measuring the caption as given would produce
    // exactly the width on the right and fail.
    EXPECT_GT (lower.getIdealWidth(), widthOf (captionFont(), utf8 ("mp4 · stereo sound")) + 52);
}

/** A chip that counts its paintings on the display. */
struct CountedChip : public ChipButton
{
    using ChipButton::ChipButton;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        // Counts, then paints as usual, so the chip on the display looks and behaves like a plain
        // one.
        ++paints;
        ChipButton::paintButton (g, highlighted, down);
    }

    int paints = 0;
};

// Tests in suites named "OnScreen" show windows on the display or move its pointer;
// they take turns.
TEST (ChipOnScreen, SettingTheSameTextDoesNotRepaint)
{
    CountedChip chip (Icon::video);
    chip.setSize (200, 38);
    chip.setText ("a.mp4", "mp4");
    vd::test::ScreenPointer shown (chip);
    // Counting makes sense once the window has been painted for the first time.
    ASSERT_TRUE (vd::test::waitUntil ([&] { return chip.paints > 0; }));

    // The system may ask for a repaint at any moment, and that would count against the chip. A
    // further attempt keeps one stray repaint from failing the test.
    EXPECT_TRUE (vd::test::passesOnSomeAttempt ([&]
    {
        // The new window is exposed more than once: wait for a quiet moment.
        EXPECT_TRUE (vd::test::waitUntil ([&]
        {
            // Starts the count again on each try and needs 150 ms without a paint before the text
            // is set.
            chip.paints = 0;
            vd::test::pumpMessagesFor (150);
            return chip.paints == 0;
        }));

        // Both texts equal the ones already set, so there is nothing new to paint.
        chip.setText ("a.mp4", "mp4");
        vd::test::pumpMessagesFor (150);
        return chip.paints == 0;
    }));

    // Changes one text at a time: first the title with the caption kept, then the caption with the
    // title kept. Each alone must cause a repaint.
    for (const auto& [title, caption] : { std::pair<juce::String, juce::String> { "b.mp4", "mp4" }, { "b.mp4", "mov" } })
    {
        chip.paints = 0;
        chip.setText (title, caption);
        EXPECT_TRUE (vd::test::waitUntil ([&] { return chip.paints > 0; })) << title << " " << caption;
    }
}

//==============================================================================
// Painting

class ChipPainting : public testing::Test
{
protected:
    static constexpr float scale = 4.0f;

    static juce::Image render (ChipButton& chip, juce::Button::ButtonState state)
    {
        // Sets the state directly, so that no pointer or window is needed.
        chip.setState (state);
        return vd::test::renderComponent (chip, colours::window, scale);
    }

    static juce::Colour at (const juce::Image& image, float x, float y)
    {
        // Takes positions in the chip's own units: (193, 19) reads pixel (772, 76).
        return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
    }
};

TEST_F (ChipPainting, AFillOnlyWhileThePointerIsOverOrPressing)
{
    ChipButton chip (Icon::video);
    chip.setText ("city-night.mp4", utf8 ("mp4 · 1920 × 1080"));
    chip.setSize (200, 38);

    // At rest the expected fill is the window's own colour, which is how the test states that
    // nothing is filled.
    const std::pair<juce::Button::ButtonState, juce::Colour> states[] = {
        { juce::Button::buttonNormal, colours::window },
        { juce::Button::buttonOver, colours::raised },
        { juce::Button::buttonDown, colours::raisedHover } };

    for (const auto& [state, fill] : states)
    {
        const auto image = render (chip, state);

        // In the right margin and under the icon, where nothing else is drawn.
        EXPECT_TRUE (coloursNear (at (image, 193.0f, 19.0f), fill)) << (int) state;
        EXPECT_TRUE (coloursNear (at (image, 19.0f, 3.0f), fill)) << (int) state;
        EXPECT_TRUE (coloursNear (at (image, 100.0f, 36.5f), fill)) << (int) state;

        // Rounded corners.
        EXPECT_TRUE (coloursNear (at (image, 0.5f, 0.5f), colours::window)) << (int) state;
        // The corners keep the window's colour in all three states; a square fill would reach
        // these points.
        EXPECT_TRUE (coloursNear (at (image, 199.5f, 37.5f), colours::window)) << (int) state;
    }
}

TEST_F (ChipPainting, TheIconBrightensUnderThePointer)
{
    // Beside a title the icon rests in the secondary text colour; alone, in the dim one.
    struct IconCase { juce::String title; juce::Colour resting; };

    for (const auto& c : { IconCase { "a.wav", colours::textSecondary }, IconCase { "", colours::textTertiary } })
    {
        ChipButton chip (Icon::waveform);
        chip.setText (c.title, {});
        // A chip without a title is as wide as its 30 px icon, one with a title has room for the
        // text.
        chip.setSize (c.title.isEmpty() ? 30 : 120, 30);

        for (const auto over : { false, true })
        {
            const auto image = render (chip, over ? juce::Button::buttonOver : juce::Button::buttonNormal);
            const auto ink = over ? colours::textPrimary : c.resting;
            const auto background = over ? colours::raised : colours::window;
            // A square of 30 units at the left. It leaves out the title, whose ink could otherwise
            // be counted as the icon's.
            const auto iconArea = juce::Rectangle<int> (0, 0, (int) (30 * scale), (int) (30 * scale));

            // The area has 120 x 120 pixels, and more than 40 of them must have the ink's colour.
            // The blended edges of the strokes fall outside the tolerance.
            EXPECT_GT (vd::test::countPixelsNear (image, iconArea, ink, 3), 40) << c.title << over;
            // The other state's colour must be gone altogether, so an icon painted over the old
            // one fails.
            EXPECT_EQ (vd::test::countPixelsNear (image, iconArea, over ? c.resting : colours::textPrimary, 3), 0) << c.title << over;

            // The waveform's middle stroke stands on the centre of its slot.
            const auto slot = c.title.isEmpty() ? 30.0f : 38.0f;
            // The slot is 38 wide beside a title and 30 without one, so the stroke stands at 19 or
            // at 15. The second sample, 1.4 to the right, must already show the background, which
            // limits how far the stroke can drift.
            EXPECT_TRUE (coloursNear (at (image, slot / 2.0f, 15.0f), ink, 3)) << c.title << over;
            EXPECT_TRUE (coloursNear (at (image, slot / 2.0f + 1.4f, 15.0f), background, 3)) << c.title << over;
        }
    }
}

TEST_F (ChipPainting, TitleAboveCaptionInCapitals)
{
    ChipButton chip (Icon::video);
    chip.setText ("city-night.mp4", utf8 ("mp4 · 1920 × 1080"));
    chip.setSize (220, 38);

    for (const auto over : { false, true })
    {
        chip.setState (over ? juce::Button::buttonOver : juce::Button::buttonNormal);
        const auto runs = textOf (chip);
        // One run for the title and one for the caption, in the order they are painted. The
        // indexing below needs exactly that.
        ASSERT_EQ (runs.size(), 2u);

        const auto& title = runs[0];
        EXPECT_EQ (title.glyphs, vd::test::glyphsOf (titleFont(), "city-night.mp4"));
        EXPECT_FLOAT_EQ (title.font.getHeight(), 12.5f);
        EXPECT_EQ (title.colour, colours::textPrimary);
        EXPECT_NEAR (title.positions.front().x, 38.0f, 1.5f) << "after the icon slot";
        // 0.55 * 38 = 20.9. The title's baseline must lie above that line and the caption's more
        // than 2 below it, at over 22.9.
        EXPECT_LT (title.positions.front().y, 0.55f * 38.0f) << "in the top 55 %";

        const auto& caption = runs[1];
        // The text was set in small letters; the glyphs show that the capitals are made when
        // painting.
        EXPECT_EQ (caption.glyphs, vd::test::glyphsOf (captionFont(), utf8 ("MP4 · 1920 × 1080")));
        EXPECT_EQ (caption.colour, colours::textTertiary);
        EXPECT_GT (caption.positions.front().y, 0.55f * 38.0f + 2.0f);
    }
}

TEST_F (ChipPainting, ATitleAloneIsCentredAndBrightensUnderThePointer)
{
    ChipButton chip (Icon::waveform);
    chip.setText ("Drone pad.wav", {});
    chip.setSize (160, 38);

    for (const auto over : { false, true })
    {
        chip.setState (over ? juce::Button::buttonOver : juce::Button::buttonNormal);
        const auto runs = textOf (chip);
        ASSERT_EQ (runs.size(), 1u);
        EXPECT_EQ (runs[0].glyphs, vd::test::glyphsOf (titleFont(), "Drone pad.wav"));
        // Without a caption the title rests in the secondary colour and turns primary under the
        // pointer. With a caption it is primary in both states, as the test above shows.
        EXPECT_EQ (runs[0].colour, over ? colours::textPrimary : colours::textSecondary);

        // Centred on the chip's height: the baseline sits below the middle.
        EXPECT_GT (runs[0].positions.front().y, 19.0f);
        // The upper bound is 19 + 6.25 + 1 = 26.25, half the font's height and one more pixel
        // below the middle.
        EXPECT_LT (runs[0].positions.front().y, 19.0f + 12.5f * 0.5f + 1.0f);
    }
}

TEST_F (ChipPainting, ALongTitleEndsInAnEllipsisALongCaptionIsCut)
{
    const juce::String title = "a-very-long-video-file-name-from-the-camera.mp4";
    const auto caption = utf8 ("mp4 · 1920 × 1080 · 0:42 · stereo · 48 kHz");
    ChipButton chip (Icon::video);
    chip.setText (title, caption);
    chip.setSize (150, 38);

    const auto runs = textOf (chip);
    // At least two, because the ellipsis may arrive as a run of its own.
    ASSERT_GE (runs.size(), 2u);

    std::vector<uint16_t> titleGlyphs;

    // Joins the title's runs by colour: beside a caption the title is primary and the caption
    // tertiary, so the two can't mix.
    for (const auto& run : runs)
        if (run.colour == colours::textPrimary)
            titleGlyphs.insert (titleGlyphs.end(), run.glyphs.begin(), run.glyphs.end());

    const auto whole = vd::test::glyphsOf (titleFont(), title);
    const auto ellipsis = vd::test::glyphsOf (titleFont(), juce::String::charToString ((juce::juce_wchar) 0x2026));
    // The ellipsis is expected as one glyph, not three dots; the comparison with the last title
    // glyph depends on it.
    ASSERT_EQ (ellipsis.size(), 1u);
    // Requires at least one letter before the ellipsis.
    ASSERT_GE (titleGlyphs.size(), 2u);
    EXPECT_EQ (titleGlyphs.back(), ellipsis.front());
    // Drops the ellipsis and checks that the rest is the beginning of the full title.
    EXPECT_TRUE (isCutFrom ({ titleGlyphs.begin(), titleGlyphs.end() - 1 }, whole));

    // The caption is painted last, so it is the last run.
    const auto& captionRun = runs.back();
    EXPECT_EQ (captionRun.colour, colours::textTertiary);
    EXPECT_TRUE (isCutFrom (captionRun.glyphs, vd::test::glyphsOf (captionFont(), caption.toUpperCase())));
    // The title is shortened with an ellipsis, the caption is just cut off.
    EXPECT_NE (captionRun.glyphs.back(), ellipsis.front());
}

TEST_F (ChipPainting, TooNarrowForTextOrIconOnlyTheIconShows)
{
    struct NarrowCase { juce::String title, caption; int width; };

    // Two ways to the same picture: a chip with a title but less than the 38 px of the icon slot,
    // and a wide one that has a caption but no title.
    for (const auto& c : { NarrowCase { "a.mp4", "mp4", 30 },        // narrower than the icon slot
                           NarrowCase { "", "never shown", 120 } })   // an icon-only chip
    {
        ChipButton chip (Icon::close);
        chip.setText (c.title, c.caption);
        chip.setSize (c.width, 30);

        EXPECT_TRUE (textOf (chip).empty()) << c.width;

        // The cross, centred in the whole chip.
        const auto ink = vd::test::inkBounds (render (chip, juce::Button::buttonNormal), colours::window, 24).toFloat() / scale;
        // The ink is measured in pixels and divided by the scale. For the chip of 120 the centre
        // must be 60, so an icon left in a slot at the left edge fails.
        EXPECT_NEAR (ink.getCentreX(), (float) c.width / 2.0f, 0.5f) << c.width;
        EXPECT_NEAR (ink.getCentreY(), 15.0f, 0.5f) << c.width;
    }
}

TEST (ChipBehaviour, APointingHandAndNoName)
{
    ChipButton chip (Icon::video);
    EXPECT_EQ (chip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // A new chip has no texts, and its component name is empty too.
    EXPECT_TRUE (chip.getName().isEmpty());
    EXPECT_TRUE (chip.getTitle().isEmpty());
    EXPECT_TRUE (chip.getCaption().isEmpty());
}

TEST (ChipOnScreen, AClickReachesTheOwner)
{
    ChipButton chip (Icon::video);
    int clicks = 0;
    chip.onClick = [&] { ++clicks; };
    chip.setSize (120, 38);
    // Declared after the chip, so it is destroyed before the chip that it shows.
    vd::test::ScreenPointer pointer (chip);
    // The middle of a chip of 120 x 38. The count must be exactly one, so a click that is reported
    // twice fails as well.
    pointer.click (chip, { 60.0f, 19.0f });
    EXPECT_EQ (clicks, 1);
}

//==============================================================================
TEST_F (ChipPainting, ReferenceSheet)
{
    // The header's chips in their three states, side by side.
    ChipButton video (Icon::video), sample (Icon::waveform), remove (Icon::close), empty (Icon::video);
    video.setText ("city-night.mp4", utf8 ("mp4 · 1920 × 1080 · 0:42"));
    sample.setText ("Drone pad.wav", "");
    empty.setText ("Load video", utf8 ("mp4 · mov · m4v"));

    // The chips with text get their ideal width, so no text on the sheet is shortened. The closing
    // cross has no text and is 30 wide.
    const std::pair<ChipButton*, int> chips[] = { { &video, video.getIdealWidth() }, { &empty, empty.getIdealWidth() },
                                                  { &sample, sample.getIdealWidth() }, { &remove, 30 } };
    const juce::Button::ButtonState states[] = { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown };

    // The image is 1120 x 300 pixels. With the transform of 2 that is 560 x 150 units, three rows
    // of 50, one for each state.
    const auto sheet = vd::test::paintImage (2 * 560, 2 * 3 * 50, colours::window, [&] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (2.0f));

        for (int row = 0; row < 3; ++row)
        {
            auto x = 10;

            for (const auto& [chip, width] : chips)
            {
                const auto height = chip == &remove ? 30 : 38;
                // The smaller chip is centred against the others: (38 - 30) / 2 = 4 further down.
                chip->setBounds (x, 10 + row * 50 + (38 - height) / 2, width, height);
                chip->setState (states[row]);

                // Restores the origin after each chip. Without it the offsets would add up and the
                // chips would wander off the sheet.
                juce::Graphics::ScopedSaveState save (g);
                g.setOrigin (chip->getPosition());
                chip->paintEntireComponent (g, true);
                x += width + 12;
            }
        }
    });
    vd::test::saveEditorImage (sheet, "chips");
    // The picture is for the eye; the test itself asks only that something was painted.
    EXPECT_FALSE (vd::test::inkBounds (sheet, colours::window).isEmpty());
}

} // namespace
