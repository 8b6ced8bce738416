/*
 * Checks how fonts are made from a shared pair of parsed typefaces, and which font the caption
 * drawing and the JUCE widget getters end up with. LookAndFeel::font picks a cut from the shared
 * Typefaces object, and Typefaces::makeFont also covers a missing cut. The shared object lives
 * only while something holds it, so tests that compare typeface pointers or whole fonts keep a
 * holder alive. Caption tests draw through a TextRecorder and compare glyphs, fonts and colours
 * instead of pixels.
 */
#include "editor/LookAndFeel.h"
#include "support/EditorImages.h"

#include <functional>

namespace
{

namespace colours = vd::ui::colours;
using vd::ui::LookAndFeel;
using vd::ui::Typefaces;
using vd::ui::Weight;

using SharedTypefaces = juce::SharedResourcePointer<Typefaces>;

//==============================================================================
struct WeightCase
{
    Weight weight;
    // Whether the bold cut is expected. Weights cast from bare integers must come out regular.
    bool bold;
};

class LookAndFeelFontWeights : public testing::TestWithParam<WeightCase> {};

TEST_P (LookAndFeelFontWeights, OnlyBoldPicksTheBoldCut)
{
    const auto c = GetParam();
    // Held for the whole test so that font() wraps the same typeface objects that are compared
    // below. Without a holder, the pair would be released again after each call.
    const SharedTypefaces typefaces;
    // Two null pointers would compare equal further down, so a cut that failed to load has to stop
    // the test here.
    ASSERT_NE (typefaces->regular, nullptr);
    ASSERT_NE (typefaces->bold, nullptr);

    const auto font = LookAndFeel::font (12.0f, c.weight, 0.0f);

    EXPECT_EQ (font.getTypefacePtr(), c.bold ? typefaces->bold : typefaces->regular);
    EXPECT_EQ (font.getTypefaceName(), "Outfit");
    EXPECT_EQ (font.getTypefaceStyle(), c.bold ? "Bold" : "Regular");
    EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
}

// The casts of 2 and -1 stand for values that are not Weight::bold. They show that the choice is a
// test for bold with regular for the rest, not a lookup indexed by weight.
INSTANTIATE_TEST_SUITE_P (Weights, LookAndFeelFontWeights, testing::Values (
    WeightCase { Weight::bold, true },
    WeightCase { Weight::regular, false },
    WeightCase { static_cast<Weight> (2), false },
    WeightCase { static_cast<Weight> (-1), false }));

TEST (LookAndFeelFonts, SizeAndTrackingBecomeHeightAndKerning)
{
    for (const auto& [size, tracking] : { std::pair { 9.25f, 0.14f }, std::pair { 16.0f, 0.0f }, std::pair { 7.75f, -0.05f } })
    {
        const auto font = LookAndFeel::font (size, Weight::regular, tracking);
        EXPECT_FLOAT_EQ (font.getHeight(), size);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), tracking);
    }

    // Tracking widens the text.
    const auto plain = juce::GlyphArrangement::getStringWidth (LookAndFeel::font (10.0f), "GRAINS");
    // The kerning factor is a share of the font height: 10 px x 0.14 adds 1.4 px per letter, so
    // six letters gain roughly 7 to 8 px. The 4 px margin below leaves room for rounding.
    const auto tracked = juce::GlyphArrangement::getStringWidth (LookAndFeel::font (10.0f, Weight::regular, 0.14f), "GRAINS");
    EXPECT_GT (tracked, plain + 4.0f);
}

//==============================================================================
struct FallbackCase
{
    Weight weight;
    bool bold;
};

class LookAndFeelFontFallback : public testing::TestWithParam<FallbackCase> {};

// makeFont is called directly with a null typeface, which reaches the fallback without having to
// make the real typefaces fail to load.
TEST_P (LookAndFeelFontFallback, AMissingCutGivesTheDefaultTypefaceAtTheSameHeight)
{
    const auto c = GetParam();
    const auto font = Typefaces::makeFont (nullptr, 10.0f, c.weight, 0.14f);

    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    // With no separate cut to choose, boldness has to travel in the font's style. Weight 5 again
    // counts as not bold.
    EXPECT_EQ (font.isBold(), c.bold);
    EXPECT_FLOAT_EQ (font.getHeight(), 10.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.14f);

    // It still draws text.
    EXPECT_GT (juce::GlyphArrangement::getStringWidth (font, "Grains"), 10.0f);
}

INSTANTIATE_TEST_SUITE_P (Weights, LookAndFeelFontFallback, testing::Values (
    FallbackCase { Weight::bold, true },
    FallbackCase { Weight::regular, false },
    FallbackCase { static_cast<Weight> (5), false }));

//==============================================================================
TEST (LookAndFeelFonts, TypefacesAreSharedWhileHeldAndReleasedAfterwards)
{
    // Needs the whole process to be free of holders. A static look-and-feel, or one leaked by an
    // earlier test, would make this fail.
    EXPECT_FALSE (SharedTypefaces::getSharedObjectWithoutCreating().has_value());

    {
        const LookAndFeel lookAndFeel;
        // This is a counted reference of its own, so it has to go out of scope together with the
        // look before the release can be checked.
        const auto shared = SharedTypefaces::getSharedObjectWithoutCreating();
        ASSERT_TRUE (shared.has_value());

        // Every font wraps the one parsed typeface rather than parsing it again.
        EXPECT_EQ (LookAndFeel::font (10.0f).getTypefacePtr(), (*shared)->regular);
        EXPECT_EQ (LookAndFeel::font (20.0f, Weight::regular, 0.14f).getTypefacePtr(), (*shared)->regular);
        EXPECT_EQ (LookAndFeel::font (14.0f, Weight::bold).getTypefacePtr(), (*shared)->bold);
    }

    EXPECT_FALSE (SharedTypefaces::getSharedObjectWithoutCreating().has_value());

    // Without a look-and-feel, a font call holds the typefaces only while it runs.
    EXPECT_EQ (LookAndFeel::font (10.0f).getTypefaceName(), "Outfit");
    // The font above could still name its typeface because a juce::Font keeps its own counted
    // reference; the shared pair itself is gone again.
    EXPECT_FALSE (SharedTypefaces::getSharedObjectWithoutCreating().has_value());
}

//==============================================================================
juce::Font capsFont (float size)
{
    // Uses the look's own capsTracking, so a change to that constant would move expected and drawn
    // text alike. The literal 0.14 in the next test is what pins it.
    return LookAndFeel::font (size, Weight::regular, LookAndFeel::capsTracking);
}

TEST (LookAndFeelCaps, DrawsCapitalsInTrackedRegularType)
{
    for (const auto* text : { "Grains", "scan & midi", "CC Map" })
    {
        SCOPED_TRACE (text);
        const juce::Image image (juce::Image::ARGB, 200, 30, true);
        vd::test::TextRecorder recorder (image);

        LookAndFeel::drawCaps (recorder.graphics(), text, { 4.0f, 4.0f, 190.0f, 20.0f },
                               juce::Justification::centredLeft, colours::textTertiary, 9.0f);

        ASSERT_EQ (recorder.runs().size(), 1u);
        const auto& run = recorder.runs().front();
        // Glyph numbers belong to a font, so the expected ones are shaped from the upper-cased
        // text in the same caption font.
        EXPECT_EQ (run.glyphs, vd::test::glyphsOf (capsFont (9.0f), juce::String (text).toUpperCase()));
        EXPECT_EQ (run.font.getTypefaceName(), "Outfit");
        EXPECT_FLOAT_EQ (run.font.getHeight(), 9.0f);
        EXPECT_FLOAT_EQ (run.font.getExtraKerningFactor(), 0.14f);
        EXPECT_EQ (run.colour, colours::textTertiary);
    }
}

TEST (LookAndFeelCaps, TooLongACaptionIsCutWithoutAnEllipsis)
{
    // Far too narrow for the word: it is cut short, and no "..." takes the place of
    // the last letters.
    const juce::Image image (juce::Image::ARGB, 60, 20, true);
    vd::test::TextRecorder recorder (image);
    LookAndFeel::drawCaps (recorder.graphics(), "Grains", { 2.0f, 2.0f, 12.0f, 16.0f },
                           juce::Justification::centredLeft, colours::textPrimary, 8.75f);

    // Glyphs are gathered across runs, so the check does not depend on how many runs the cut text
    // is drawn in.
    std::vector<uint16_t> drawn;

    for (const auto& run : recorder.runs())
        drawn.insert (drawn.end(), run.glyphs.begin(), run.glyphs.end());

    const auto whole = vd::test::glyphsOf (capsFont (8.75f), "GRAINS");
    // An empty list would pass the prefix check below. Together the three checks demand a real,
    // shorter start of the word; dots after "GR" would differ from the glyph for "A".
    ASSERT_FALSE (drawn.empty());
    ASSERT_LT (drawn.size(), whole.size());
    EXPECT_TRUE (std::equal (drawn.begin(), drawn.end(), whole.begin()));
}

// Red and 20 px are set first, so a drawCaps that restored the earlier state would be caught. The
// second text is drawn without setting anything, and its run shows what was left behind.
TEST (LookAndFeelCaps, LeavesTheColourAndFontSet)
{
    const SharedTypefaces typefaces;   // as the editor's look-and-feel holds them
    const juce::Image image (juce::Image::ARGB, 100, 20, true);
    vd::test::TextRecorder recorder (image);
    auto& g = recorder.graphics();
    g.setColour (juce::Colours::red);
    g.setFont (juce::FontOptions (20.0f));

    LookAndFeel::drawCaps (g, "Mix", { 0.0f, 0.0f, 100.0f, 20.0f }, juce::Justification::centred, colours::accent, 8.0f);
    g.drawSingleLineText ("next", 0, 15);

    EXPECT_EQ (g.getCurrentFont(), capsFont (8.0f));
    ASSERT_EQ (recorder.runs().size(), 2u);
    EXPECT_EQ (recorder.runs()[1].colour, colours::accent);
    EXPECT_EQ (recorder.runs()[1].font, capsFont (8.0f));
}

//==============================================================================
struct FontCase
{
    const char* what;
    // A function rather than a value, because each widget kind has its own getter and some need a
    // live widget to pass in.
    std::function<juce::Font (LookAndFeel&)> get;
    float size;
    bool bold;
    float tracking;
};

class LookAndFeelWidgetFonts : public testing::TestWithParam<FontCase> {};

TEST_P (LookAndFeelWidgetFonts, WidgetsUseTheProductTypefaceAtTheirSizes)
{
    const auto& c = GetParam();
    LookAndFeel lookAndFeel;
    const auto font = c.get (lookAndFeel);

    EXPECT_EQ (font.getTypefaceName(), "Outfit");
    EXPECT_EQ (font.getTypefaceStyle(), c.bold ? "Bold" : "Regular");
    EXPECT_FLOAT_EQ (font.getHeight(), c.size);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.tracking);
}

// The test names are the descriptions with everything but lower-case letters removed, because
// googletest rejects spaces: "combo box" becomes "combobox". Two descriptions must not shrink to
// the same name.
INSTANTIATE_TEST_SUITE_P (Widgets, LookAndFeelWidgetFonts, testing::Values (
    FontCase { "combo box", [] (LookAndFeel& lf) { juce::ComboBox box; return lf.getComboBoxFont (box); }, 11.5f, false, 0.0f },
    FontCase { "popup menu", [] (LookAndFeel& lf) { return lf.getPopupMenuFont(); }, 12.5f, false, 0.0f },
    FontCase { "text button", [] (LookAndFeel& lf) { juce::TextButton b; return lf.getTextButtonFont (b, 30); }, 9.0f, false, 0.14f },
    FontCase { "alert title", [] (LookAndFeel& lf) { return lf.getAlertWindowTitleFont(); }, 16.0f, true, 0.0f },
    FontCase { "alert message", [] (LookAndFeel& lf) { return lf.getAlertWindowMessageFont(); }, 13.0f, false, 0.0f },
    FontCase { "alert text", [] (LookAndFeel& lf) { return lf.getAlertWindowFont(); }, 12.5f, false, 0.0f },
    FontCase { "label keeps its height", [] (LookAndFeel& lf)
               {
                   juce::Label label;
                   // Asks for bold, yet the case expects the regular cut: only the label's height
                   // survives, here 17 px, a size no other case uses.
                   label.setFont (juce::FontOptions (17.0f, juce::Font::bold));
                   return lf.getLabelFont (label);
               }, 17.0f, false, 0.0f }),
    [] (const auto& testCase) { return juce::String (testCase.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz").toStdString(); });

} // namespace
