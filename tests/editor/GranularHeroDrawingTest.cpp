/*
 * Renders the granular view off screen and compares the pixels and text runs with values worked
 * out from the layout, the palette and the inputs. A test brings its rig into a known state by
 * loading a sample or a video, playing a sine into the side-chain, setting parameters or handing
 * the view a snapshot. It then takes the rectangles from getLayout, and renders or collects the
 * text. Expected positions are shares of those rectangles, so they follow the layout, while a few
 * tables hold pixel figures that fit the rig's default size. Larger scales are used where a line
 * or dot is too thin to be judged at the screen's own resolution.
 */
#include "editor/GranularHeroRig.h"
#include "support/VideoFixtures.h"

// How the granular view draws: checked on the pixels and texts that carry meaning, with a
// real processor behind it, and saved as pictures (editor-images/) for people to compare
// with the design.

namespace
{

namespace colours = vd::ui::colours;
using vd::test::capsFont;
using vd::test::coloursNear;
using vd::test::GranularHeroRig;
using vd::test::shows;
using vd::test::TextRun;

// The screen's background with nothing drawn on it. Expected colours are built by overlaying
// translucent ones on it, and the ink searches measure against it, so a new background in the view
// has to be repeated here.
const juce::Colour screenColour { 0xff131417 };

/** A sine of the given peak at 220 Hz, as side-chain input. */
std::function<float (int64_t)> sine (float peak)
{
    // The phase comes from the running sample index, so it carries on smoothly from block to
    // block. An overview column of 800 samples holds 800 / 48000 * 220 = 3.67 cycles, enough for
    // it to reach the peak on both sides whatever phase it starts at.
    return [peak] (int64_t i) { return peak * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) i / GranularHeroRig::rate); };
}

/** Side-chain samples that fill `columns` overview columns at 48 kHz. */
int liveSamplesFor (int columns)    { return columns * 800; }

/** The runs of text whose baseline lies inside `area`. */
std::vector<TextRun> runsIn (const std::vector<TextRun>& runs, juce::Rectangle<float> area)
{
    // Copies the matching runs in the order they came in, which the ruler test relies on to match
    // labels with ticks by index.
    std::vector<TextRun> inside;

    // The first glyph alone decides: a run that starts left of the area and reaches into it is
    // left out. The emptiness check has to come first, as front() on an empty list is undefined.
    for (const auto& run : runs)
        if (! run.positions.empty() && area.contains (run.positions.front()))
            inside.push_back (run);

    return inside;
}

// True if at least one run matches both font and text, so a right word in the wrong size or
// typeface does not count. For no runs at all it is false.
bool anyShows (const std::vector<TextRun>& runs, const juce::Font& font, const juce::String& text)
{
    return std::any_of (runs.begin(), runs.end(), [&] (const auto& run) { return shows (run, font, text); });
}

/** A part of the view painted `scale` times larger: `area` in view coordinates. */
juce::Image zoom (juce::Component& component, juce::Rectangle<float> area, float scale)
{
    // The image is the area's size times the scale, with fractions cut off: 80 x 50 at scale 4
    // gives 320 x 200 pixels.
    return vd::test::paintImage ((int) (area.getWidth() * scale), (int) (area.getHeight() * scale), colours::window,
                                 [&] (juce::Graphics& g)
    {
        // Moves the area's corner to the origin first and scales after, so a view point p lands at
        // (p - corner) * scale. The other way round, the offset would not be scaled. The view is
        // painted anew through this transform, so thin lines gain real detail instead of enlarged
        // pixels.
        g.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale));
        component.paintEntireComponent (g, true);
    });
}

//==============================================================================
TEST (GranularHeroTimes, FormatSeconds)
{
    // Below ten seconds there is one decimal; from ten on the decimal stays only where it says
    // something (10.5s, but 12s). From sixty on it is minutes and seconds, with the fraction cut
    // and not rounded (125.9 gives 2:05), and minutes run past 59 without turning into hours.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0.0s" }, { 2.5, "2.5s" }, { 9.94, "9.9s" }, { 10.0, "10s" }, { 10.5, "10.5s" }, { 12.0, "12s" },
        { 59.0, "59s" }, { 60.0, "1:00" }, { 125.9, "2:05" }, { 180.0, "3:00" }, { 3599.0, "59:59" }, { 3600.0, "60:00" },
    };

    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (vd::ui::formatSeconds (seconds), text) << seconds;

    // Finer ruler steps ask for two decimals; they change nothing from ten seconds on.
    EXPECT_EQ (vd::ui::formatSeconds (0.25, 2), "0.25s");
    // The double that 3 * 0.05 yields, as a ruler multiplying its step would get it; the stray
    // last digits must not reach the label.
    EXPECT_EQ (vd::ui::formatSeconds (0.15000000000000002, 2), "0.15s");
    EXPECT_EQ (vd::ui::formatSeconds (12.0, 2), "12s");
    EXPECT_EQ (vd::ui::formatSeconds (75.0, 2), "1:15");
}

//==============================================================================
// Ruler

struct RulerCase
{
    // Becomes the last part of the test's name, so within a suite it must be unique and made of
    // letters, digits or underscores, as GoogleTest demands. The same holds for the other case
    // tables.
    const char* name;
    // A function rather than a file, so the fixture is asked for when the test runs and not while
    // the cases are being registered.
    std::function<juce::File()> sample;     // or, when empty,
    int liveColumns;                        // the side-chain input recorded
    // The time the whole width of the wave stands for; together with the step it gives the
    // expected place of a tick.
    double seconds;
    double step;
    // Listed from left to right, in the formatter's own lower case; the test turns them into
    // capitals before comparing.
    juce::StringArray labels;
};

// GoogleTest finds this by its signature and prints the case's name in failure messages, where it
// would otherwise dump the struct's bytes.
void PrintTo (const RulerCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroRuler : public testing::TestWithParam<RulerCase> {};

TEST_P (GranularHeroRuler, TicksUnderTheWaveWithTheirTimes)
{
    // Tests here that may play a sine into the side-chain start with this check. It stands before
    // the choice of source, so their sample cases are skipped in such a build as well.
    if (VandrelProcessor::isMidiEffectBuild)
        GTEST_SKIP();

    const auto& c = GetParam();
    GranularHeroRig rig;

    if (c.sample)
    {
        ASSERT_TRUE (rig.load (c.sample()));
    }
    else
    {
        // The source is switched before playing, so that the samples are recorded as live input.
        rig.set ("gr_source", 1.0f);
        rig.play (liveSamplesFor (c.liveColumns), sine (0.3f));
        // The expected times rest on this exact count: 181 columns must come from 181 * 800 =
        // 144800 samples. Checking it here keeps a recording error from looking like a drawing
        // error.
        ASSERT_EQ (rig.processor.granular.overviewCount.load(), c.liveColumns);
    }

    rig.update();
    const auto layout = rig.hero.getLayout();
    const auto seconds = c.seconds;

    // The labels, in order, in capitals, each centred under its tick.
    const auto labels = runsIn (rig.text(), layout.ruler);
    // Fatal on purpose: the loop below indexes the runs by label number and would read past the
    // end if there were fewer.
    ASSERT_EQ ((int) labels.size(), c.labels.size());

    constexpr float scale = 4.0f;
    const auto image = rig.render (scale);
    const auto tickColour = colours::hairline.brighter (0.25f);

    for (int i = 0; i < c.labels.size(); ++i)
    {
        // Steps are counted from the wave's left edge. In the thirty-second case, label 2 stands
        // for 10 s and is expected at 2 * 5 / 30, a third of the width.
        const auto x = layout.wave.getX() + (float) (i * c.step / seconds) * layout.wave.getWidth();
        const auto& run = labels[(size_t) i];
        EXPECT_TRUE (shows (run, capsFont (7.75f), c.labels[i].toUpperCase())) << c.labels[i];

        // The run gives the place of its first glyph; adding the width of the same capitals in the
        // same font gives the right end, and the middle of the two has to meet the tick within 1.5
        // px.
        const auto left = run.positions.front().x;
        const auto right = left + juce::GlyphArrangement::getStringWidth (capsFont (7.75f), c.labels[i].toUpperCase());
        EXPECT_NEAR ((left + right) / 2.0f, x, 1.5f) << c.labels[i];

        // The tick stands in the gap between the screen and the labels; between ticks the card shows.
        EXPECT_TRUE (coloursNear (image.getPixelAt ((int) (x * scale), (int) ((layout.ruler.getY() - 4.0f) * scale)), tickColour, 2)) << c.labels[i];
        // Ten pixels further right there must be no tick, which holds as long as neighbouring
        // ticks are not about ten pixels apart. A new case with a very dense ruler would need a
        // smaller offset.
        EXPECT_TRUE (coloursNear (image.getPixelAt ((int) ((x + 10.0f) * scale), (int) ((layout.ruler.getY() - 4.0f) * scale)), colours::card, 2));
    }
}

// The sample cases span a whole number of steps, so they have seconds / step + 1 labels: 30 / 5 +
// 1 = 7. Live input is labelled backwards from "now", and 181 columns are 181 * 8 / 480 = 3.02 s,
// just enough for a label at -3.0s.
INSTANTIATE_TEST_SUITE_P (Sources, GranularHeroRuler, testing::Values (
    RulerCase { "ThirtySecondSample", [] { return vd::test::texturedSample (30); }, 0, 30.0, 5.0,
                { "0.0s", "5.0s", "10s", "15s", "20s", "25s", "30s" } },
    RulerCase { "ThreeMinuteSample", [] { return vd::test::texturedSample (180); }, 0, 180.0, 30.0,
                { "0.0s", "30s", "1:00", "1:30", "2:00", "2:30", "3:00" } },
    RulerCase { "FullLiveRing", {}, 480, 8.0, 1.0,
                { "-8.0s", "-7.0s", "-6.0s", "-5.0s", "-4.0s", "-3.0s", "-2.0s", "-1.0s", "now" } },
    RulerCase { "ThreeSecondsOfLiveInput", {}, 181, 181 * 8.0 / 480.0, 0.5,
                { "-3.0s", "-2.5s", "-2.0s", "-1.5s", "-1.0s", "-0.5s", "now" } },
    // Quarter and twentieth steps show two decimals, so each label tells its own tick.
    RulerCase { "OneSecondSample", [] { return vd::test::silentSample(); }, 0, 1.0, 0.25,
                { "0.00s", "0.25s", "0.50s", "0.75s", "1.00s" } },
    RulerCase { "ShortSample", [] { return vd::test::shortSample(); }, 0, 0.4, 0.05,
                { "0.00s", "0.05s", "0.10s", "0.15s", "0.20s", "0.25s", "0.30s", "0.35s", "0.40s" } },
    RulerCase { "TwoSecondsOfLiveInput", {}, 120, 2.0, 0.25,
                { "-2.00s", "-1.75s", "-1.50s", "-1.25s", "-1.00s", "-0.75s", "-0.50s", "-0.25s", "now" } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// With no source there is no length to divide, so the ruler must stay free of labels.
TEST (GranularHeroRulerWithoutSource, DrawsNothing)
{
    GranularHeroRig rig;
    rig.update();
    EXPECT_TRUE (runsIn (rig.text(), rig.hero.getLayout().ruler).empty());
}

//==============================================================================
// Header

TEST (GranularHeroHeader, ReadoutRoundsEachNumber)
{
    GranularHeroRig rig;
    // Values chosen to need rounding: 0.304 must read 30% and 119.6 must read 120 MS, upwards and
    // not cut to 119.
    rig.show (0.304f, 0.1f, 119.6f);
    // Stored straight into the processor's counter, so the number is known without any audio
    // having to run.
    rig.processor.activeGrainCount.store (12);

    const auto header = runsIn (rig.text(), rig.hero.getLayout().header);
    // The middle dot is given as UTF-8 bytes through fromUTF8, because a juce::String made from a
    // plain char pointer expects ASCII.
    const auto dot = juce::String::fromUTF8 ("\xc2\xb7");
    const auto expected = "POSITION 30%   " + dot + "   SPRAY 10%   " + dot + "   SIZE 120 MS   " + dot + "   12 GRAINS";
    EXPECT_TRUE (anyShows (header, capsFont (8.25f), expected));
}

struct NameCase
{
    // Also names the folder the case's file is copied to.
    const char* name;
    bool live;
    const char* fileName;   // copied from a two-second sample
    const char* shown;      // empty: neither name nor length
    // Given in mixed case and compared in capitals.
    const char* tag;
};

void PrintTo (const NameCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroName : public testing::TestWithParam<NameCase> {};

TEST_P (GranularHeroName, TagNameAndLength)
{
    if (VandrelProcessor::isMidiEffectBuild)
        GTEST_SKIP();

    const auto& c = GetParam();
    GranularHeroRig rig;

    if (c.live)
    {
        rig.set ("gr_source", 1.0f);
        // 150 columns at 60 a second are the 2.50 S expected further down.
        rig.play (liveSamplesFor (150), sine (0.2f));
    }
    else
    {
        // A folder for each case keeps the copies apart and lets a file be called just ".wav". A
        // copy left by an earlier run is replaced, so the test can be repeated.
        const auto folder = vd::test::fixturesFolder().getChildFile ("granular-names").getChildFile (c.name);
        folder.createDirectory();
        const auto file = folder.getChildFile (c.fileName);
        ASSERT_TRUE (vd::test::texturedSample (2).copyFileTo (file));
        ASSERT_TRUE (rig.load (file));
    }

    const auto header = runsIn (rig.text(), rig.hero.getLayout().header);
    EXPECT_TRUE (anyShows (header, capsFont (9.0f), juce::String (c.tag).toUpperCase()));

    // The name is drawn in its own case and in a font of height 14, which is also how the branch
    // below recognises that no name was drawn.
    const auto nameFont = vd::ui::LookAndFeel::font (14.0f, vd::ui::Weight::regular, 0.0f);
    const auto length = c.live ? "2.50 S" : "2.00 S";

    if (juce::String (c.shown).isEmpty())
    {
        // Searches by font height instead of by text, so whatever might be shown in place of the
        // missing name would be caught too. The heights are floats, hence the small tolerance.
        EXPECT_TRUE (std::none_of (header.begin(), header.end(), [] (const auto& run) { return std::abs (run.font.getHeight() - 14.0f) < 0.01f; }));
        EXPECT_FALSE (anyShows (header, capsFont (8.0f), length));
    }
    else
    {
        EXPECT_TRUE (anyShows (header, nameFont, c.shown));
        EXPECT_TRUE (anyShows (header, capsFont (8.0f), length));
    }
}

// The names lose just their last extension: "loop.final.wav" keeps "loop.final", while ".wav" has
// nothing left in front of its dot and so shows neither name nor length. Live input has a fixed
// name and no file name.
INSTANTIATE_TEST_SUITE_P (Names, GranularHeroName, testing::Values (
    NameCase { "Plain", false, "breath.wav", "breath", "Sample" },
    NameCase { "CutAtTheLastDot", false, "loop.final.wav", "loop.final", "Sample" },
    NameCase { "OnlyAnExtension", false, ".wav", "", "Sample" },
    NameCase { "LiveInput", true, "", "Side-chain", "Live input" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// Empty screen

struct EmptyCase
{
    // Also the end of the saved picture's file name, such as granular-empty-live.
    const char* name;
    bool live;
    const char* title;
    juce::String caption;
};

void PrintTo (const EmptyCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroEmpty : public testing::TestWithParam<EmptyCase> {};

TEST_P (GranularHeroEmpty, InvitesASource)
{
    const auto& c = GetParam();
    GranularHeroRig rig (1172, 426);
    // Set in both cases, so the test does not lean on the parameter's default.
    rig.set ("gr_source", c.live ? 1.0f : 0.0f);
    rig.update();

    const auto image = rig.render();
    vd::test::saveEditorImage (image, juce::String ("granular-empty-") + c.name);

    const auto screen = rig.hero.getLayout().screen;
    const auto text = runsIn (rig.text(), screen);
    EXPECT_TRUE (anyShows (text, vd::ui::LookAndFeel::font (15.0f, vd::ui::Weight::regular, 0.0f), c.title));
    EXPECT_TRUE (anyShows (text, capsFont (8.25f), c.caption.toUpperCase()));

    // The waveform icon above the title, and nothing of a waveform, handle or grains.
    const auto centre = screen.getCentre();
    // The crop starts 20 px inside the screen's left and top edges and ends 10 px above its
    // centre, since its height is the distance to the centre less 30. That keeps the screen's
    // border and the title out of the search, leaving the icon as the ink to be found.
    const auto icon = vd::test::inkBounds (image.getClippedImage ({ (int) screen.getX() + 20, (int) screen.getY() + 20,
                                                                    (int) screen.getWidth() - 40, (int) (centre.y - screen.getY()) - 30 }),
                                           screenColour, 8);
    // The bounds are relative to the crop, so its origin, the screen's corner plus 20, is added
    // back before comparing with the centre.
    EXPECT_NEAR ((float) icon.getCentreX() + screen.getX() + 20.0f, centre.x, 1.5f);
    EXPECT_NEAR ((float) icon.getCentreY() + screen.getY() + 20.0f, centre.y - 30.0f, 1.5f);
    // Handle, spray window and grains are painted in the accent colour, so a count of zero over
    // the whole screen rules them out. The wide tolerance catches softened edges as well.
    EXPECT_EQ (vd::test::countPixelsNear (image, screen.toNearestInt(), colours::accent, 60), 0);
}

INSTANTIATE_TEST_SUITE_P (Sources, GranularHeroEmpty, testing::Values (
    EmptyCase { "sample", false, "Drop a sample",
                "WAV  " + juce::String::fromUTF8 ("\xc2\xb7") + "  AIFF  " + juce::String::fromUTF8 ("\xc2\xb7") + "  FLAC   "
                    + juce::String::fromUTF8 ("\xe2\x80\x94") + "   or a video, for its soundtrack" },
    EmptyCase { "live", true, "Waiting for input", "Route audio to the side-chain" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// Waveform

TEST (GranularHeroWaveform, SilentSampleIsABandOfOnePointTwoPixels)
{
    GranularHeroRig rig;
    ASSERT_TRUE (rig.load (vd::test::silentSample()));
    // Puts the handle at a tenth of the width and closes the spray window, leaving the point at
    // seven tenths examined below with nothing but the band.
    rig.show (0.1f, 0.0f);

    // Ten times larger around a point of the middle line, away from the handle.
    const auto wave = rig.hero.getLayout().wave;
    const auto centre = juce::Point<float> (wave.getX() + 0.7f * wave.getWidth(), wave.getCentreY());
    // Ten by ten view pixels become a hundred by hundred image, so a band 1.2 px high should
    // measure 12 pixels, be centred on 50 and span all 100 columns.
    const auto image = zoom (rig.hero, juce::Rectangle<float> (10.0f, 10.0f).withCentre (centre), 10.0f);
    const auto ink = vd::test::inkBounds (image, screenColour, 3);

    EXPECT_NEAR (ink.getHeight(), 12, 1) << "1.2 px";
    EXPECT_NEAR (ink.getCentreY(), 50, 1) << "about the middle line";
    EXPECT_EQ (ink.getWidth(), 100) << "all along";
}

// A sample's band is drawn once by update and then copied at every paint; the copy must
// look as the band filled afresh does, and a sample loaded since must never show the old one.
TEST (GranularHeroWaveform, CopiedBandLooksAsTheBandFilledAfresh)
{
    GranularHeroRig rig;
    ASSERT_TRUE (rig.load (vd::test::texturedSample (30)));
    rig.show (0.4f, 0.3f);
    const auto screen = rig.hero.getLayout().screen.toNearestInt();

    // The largest colour distance between two renders over the whole screen. A maximum, unlike an
    // average, lets a single wrong column fail the test; the limit of 2 used below leaves room for
    // rounding when the band is copied.
    const auto maxDifference = [&] (const juce::Image& a, const juce::Image& b)
    {
        auto largest = 0;

        for (int y = screen.getY(); y < screen.getBottom(); ++y)
            for (int x = screen.getX(); x < screen.getRight(); ++x)
                largest = juce::jmax (largest, vd::test::colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)));

        return largest;
    };

    const auto filled = rig.render();   // before any update: filled from the outline
    rig.update();
    EXPECT_LE (maxDifference (rig.render(), filled), 2);

    // The rig already holds a copied band of the thirty-second sample and is deliberately not
    // updated after this load. If it went on copying that band, it would differ from the fresh
    // rig, which has never seen another sample.
    ASSERT_TRUE (rig.load (vd::test::shortSample()));
    GranularHeroRig fresh;
    ASSERT_TRUE (fresh.load (vd::test::shortSample()));
    // The same position and spray as in the first rig, so that handle and window cancel out and
    // the band is what is compared.
    fresh.show (0.4f, 0.3f);
    EXPECT_LE (maxDifference (rig.render(), fresh.render()), 2) << "the new sample's band before the next update";
}

struct BandCase
{
    const char* name;
    float peak;             // of the side-chain sine
    // The cases follow min (1, 4 * peak): 0.05 gives 0.2, 0.25 just fills the height, and 0.9
    // stays at the full height instead of running over it.
    float halfHeight;       // of the band, as a share of the wave's half height
};

void PrintTo (const BandCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroLiveBand : public testing::TestWithParam<BandCase> {};

TEST_P (GranularHeroLiveBand, QuietInputStaysSmall)
{
    if (VandrelProcessor::isMidiEffectBuild)
        GTEST_SKIP();

    const auto& c = GetParam();
    GranularHeroRig rig;
    rig.set ("gr_source", 1.0f);
    rig.set ("gr_on", 0.0f);
    rig.play (liveSamplesFor (200), sine (c.peak));
    rig.update();

    const auto wave = rig.hero.getLayout().wave;
    const auto x = (int) (wave.getX() + 0.8f * wave.getWidth());
    const auto image = rig.render();
    // A strip one pixel wide over the wave's height, so the ink's top and bottom count from the
    // wave's top edge and can be compared with half its height plus or minus the band.
    const auto band = vd::test::inkBounds (image.getClippedImage ({ x, (int) wave.getY(), 1, (int) wave.getHeight() }), screenColour, 3);
    // For the 0.05 peak the band reaches 0.2 of the half height, a tenth of the wave's full
    // height, to either side of the middle.
    const auto expected = c.halfHeight * wave.getHeight() / 2.0f;

    EXPECT_NEAR ((float) band.getY(), wave.getHeight() / 2.0f - expected, 1.5f);
    EXPECT_NEAR ((float) band.getBottom(), wave.getHeight() / 2.0f + expected, 1.5f);
}

INSTANTIATE_TEST_SUITE_P (Levels, GranularHeroLiveBand, testing::Values (
    BandCase { "AFifth", 0.05f, 0.2f },
    BandCase { "FullAtAQuarter", 0.25f, 1.0f },
    BandCase { "LouderStillFull", 0.9f, 1.0f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// Size window

struct SizeWindowCase
{
    const char* name;
    bool live;
    float sizeMs;
    // In view pixels at the rig's default size. The figures fit a wave 696 px wide, so another
    // default size means working them out again.
    float width;        // 0: not drawn
};

void PrintTo (const SizeWindowCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroSizeWindow : public testing::TestWithParam<SizeWindowCase> {};

TEST_P (GranularHeroSizeWindow, AHannShapeAsLongAsAGrain)
{
    if (VandrelProcessor::isMidiEffectBuild)
        GTEST_SKIP();

    const auto& c = GetParam();
    GranularHeroRig rig;

    if (c.live)
    {
        rig.set ("gr_source", 1.0f);
        rig.set ("gr_on", 0.0f);
        // A very quiet sine keeps the band to about 4 * 0.01 of the half height, well away from
        // the foot of the screen where the window is measured.
        rig.play (liveSamplesFor (480), sine (0.01f));
    }
    else
    {
        ASSERT_TRUE (rig.load (vd::test::texturedSample (180)));
    }

    rig.update();

    // What the window adds: the view with it, less the view with a grain too short to
    // show, around the handle at the screen's foot.
    constexpr float scale = 4.0f;
    const auto layout = rig.hero.getLayout();
    const auto handle = layout.wave.getX() + 0.5f * layout.wave.getWidth();
    // Eighty pixels about the handle and the lowest fifty of the screen: room for the widest
    // window in the table and for its full height.
    const juce::Rectangle<float> foot (handle - 40.0f, layout.screen.getBottom() - 50.0f, 80.0f, 50.0f);

    // The reference picture. Position and spray are the same in both pictures, so band, spray
    // window and handle drop out of the difference and just the size window is left.
    rig.show (0.5f, 0.1f, 0.01f);
    const auto without = zoom (rig.hero, foot, scale);
    rig.show (0.5f, 0.1f, c.sizeMs);
    const auto with = zoom (rig.hero, foot, scale);

    // Grows to the bounding box of the pixels that differ. Distances up to 2 are ignored, and the
    // box stays empty if nothing was added.
    juce::Rectangle<int> added;

    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
            if (vd::test::colourDistance (with.getPixelAt (x, y), without.getPixelAt (x, y)) > 2)
                added = added.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : added.getUnion ({ x, y, 1, 1 });

    // Has to return here: an empty box has no place or size that the checks below could use.
    if (c.width <= 0.0f)
    {
        EXPECT_TRUE (added.isEmpty());
        return;
    }

    // From pixels of the enlarged picture back to view coordinates: divided by the scale, then
    // moved by the corner of the piece that was painted.
    const auto area = added.toFloat() / scale + foot.getPosition();
    EXPECT_NEAR (area.getWidth(), c.width, 1.0f);
    EXPECT_NEAR (area.getCentreX(), handle, 0.5f);
    EXPECT_NEAR (area.getBottom(), layout.screen.getBottom() - 8.0f, 1.0f) << "on its baseline";
    EXPECT_NEAR (area.getY(), layout.screen.getBottom() - 38.0f, 1.0f) << "30 px high";
}

// Widths are grain length / source length * 696 px. Over the 8 s ring, 0.12 / 8 gives 10.44. Over
// 180 s, 770 ms gives 2.98 and is left out, 800 ms gives 3.09 and is drawn, so the limit of three
// pixels is tried from both sides; 120 ms would be less than half a pixel.
INSTANTIATE_TEST_SUITE_P (Sizes, GranularHeroSizeWindow, testing::Values (
    SizeWindowCase { "OverTheLiveRing", true, 120.0f, 10.44f },
    SizeWindowCase { "OverThreeMinutes", false, 120.0f, 0.0f },
    SizeWindowCase { "JustBelowThreePixels", false, 770.0f, 0.0f },
    SizeWindowCase { "JustAboveThreePixels", false, 800.0f, 3.09f },
    SizeWindowCase { "TwoSecondGrains", false, 2000.0f, 7.73f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// Grains

TEST (GranularHeroGrains, GlowOnlyAboveAFifthOfFullAmplitude)
{
    GranularHeroRig rig;
    ASSERT_TRUE (rig.load (vd::test::silentSample()));
    // The setting equals the position shown, so no separate marker is drawn; the grains sit a
    // quarter of the width away on either side of the handle.
    rig.set ("gr_position", 0.5f);
    rig.show (0.5f, 0.0f);

    // The test stands in for the audio thread and publishes a picture of its own.
    auto& view = rig.processor.grainView.back();
    view.count = 2;
    // Hue sets the height: 0 belongs near the top of the wave (0.06 of its height) and 1 near the
    // bottom (0.94). The amplitude sits exactly on the limit, where there must still be no glow.
    view.position[0] = 0.25f, view.amplitude[0] = 0.2f, view.hue[0] = 0.0f;
    view.position[1] = 0.75f, view.amplitude[1] = 0.25f, view.hue[1] = 1.0f;
    rig.processor.grainView.publish();
    rig.hero.update ({});

    constexpr float scale = 4.0f;
    const auto image = rig.render (scale);
    vd::test::saveEditorImage (image, "granular-grain-glow");
    const auto wave = rig.hero.getLayout().wave;
    const auto at = [&] (float x, float y) { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };

    // Amplitude 0.2: a dot of radius 2.36 at alpha 0.44, and no glow around it.
    const juce::Point<float> quiet (wave.getX() + 0.25f * wave.getWidth(), wave.getY() + 0.06f * wave.getHeight());
    EXPECT_TRUE (coloursNear (at (quiet.x, quiet.y), screenColour.overlaidWith (colours::accent.withAlpha (0.44f)), 3));
    // The dot's edge lies between these two probes: 2.1 px is inside the radius of 2.36 and 2.7 px
    // is outside, where the plain screen must show again. The probe 6 px above looks for a glow in
    // another direction.
    EXPECT_TRUE (coloursNear (at (quiet.x + 2.1f, quiet.y), screenColour.overlaidWith (colours::accent.withAlpha (0.44f)), 3));
    EXPECT_TRUE (coloursNear (at (quiet.x + 2.7f, quiet.y), screenColour, 1));
    EXPECT_TRUE (coloursNear (at (quiet.x, quiet.y - 6.0f), screenColour, 1));

    // Amplitude 0.25, at the bottom of the band: a glow beyond the dot.
    const juce::Point<float> loud (wave.getX() + 0.75f * wave.getWidth(), wave.getY() + 0.94f * wave.getHeight());
    // Just past the dot the screen must be tinted, and 11.5 px out the glow must have ended, so
    // its reach is bounded from both sides.
    EXPECT_GT (vd::test::colourDistance (at (loud.x + 3.2f, loud.y), screenColour), 6);
    EXPECT_TRUE (coloursNear (at (loud.x + 11.5f, loud.y), screenColour, 1));

    // On the screen's own pixels, where every glow is copied from one picture, the same.
    const auto onScreen = rig.render();
    // Offsets are in view pixels, as this render is not enlarged. Probing left and right of the
    // centre also shows a glow that was copied off to one side.
    const auto pixel = [&] (juce::Point<float> p, float dx) { return onScreen.getPixelAt ((int) (p.x + dx), (int) p.y); };
    EXPECT_TRUE (coloursNear (pixel (quiet, 4.0f), screenColour, 1));
    EXPECT_TRUE (coloursNear (pixel (quiet, -4.0f), screenColour, 1));
    EXPECT_GT (vd::test::colourDistance (pixel (loud, 4.0f), screenColour), 5);
    EXPECT_GT (vd::test::colourDistance (pixel (loud, -4.0f), screenColour), 5);
    EXPECT_TRUE (coloursNear (pixel (loud, 12.0f), screenColour, 1));
}

//==============================================================================
// Spray window, marker and handle

TEST (GranularHeroSpray, WindowClampedAtTheEndAndItsEdgesLightUnderThePointer)
{
    GranularHeroRig rig;
    ASSERT_TRUE (rig.load (vd::test::silentSample()));
    rig.set ("gr_position", 0.95f);
    rig.show (0.95f, 0.2f);

    const auto layout = rig.hero.getLayout();
    const auto wave = layout.wave;
    // Thirty pixels down is clear of the knob near the top and of the silent sample's thin band in
    // the middle. It is a whole number, so multiplying by the scale stays exact.
    const auto y = (int) layout.screen.getY() + 30;
    // A spray of 0.2 reaches 0.1 to either side: from 0.95 - 0.1 = 0.85 up to 1.05, which has to
    // be cut at 1.0, the wave's right edge.
    const auto xLow = wave.getX() + 0.85f * wave.getWidth();
    const auto window = screenColour.overlaidWith (colours::accent.withAlpha (0.05f));
    // Edges are painted over the window's own tint, so the expected colour is layered in that
    // order: screen, window, edge.
    const auto restingEdge = window.overlaidWith (colours::accent.withAlpha (0.22f));
    const auto hotEdge = window.overlaidWith (colours::accent.withAlpha (0.6f));

    constexpr float scale = 4.0f;
    auto image = rig.render (scale);
    // Holds the image by reference, so after a new render is assigned the same lambda reads the
    // new picture.
    const auto at = [&] (float x) { return image.getPixelAt ((int) (x * scale), y * (int) scale); };

    EXPECT_TRUE (coloursNear (at (xLow - 3.0f), screenColour, 1)) << "outside the window";
    EXPECT_TRUE (coloursNear (at (xLow + 3.0f), window, 1)) << "inside the window";
    EXPECT_TRUE (coloursNear (at (wave.getRight() - 3.0f), window, 1)) << "the window runs to the wave's end";
    EXPECT_TRUE (coloursNear (at (wave.getRight() + 3.0f), screenColour, 1)) << "and stops there";
    // A fifth of a pixel right of the edge falls on the thin edge line itself, which at scale 4 is
    // wide enough to be hit.
    EXPECT_TRUE (coloursNear (at (xLow + 0.2f), restingEdge, 2));

    // Three pixels off the line is near enough to light it. Moving away afterwards has to bring
    // the resting colour back, so the highlight may not stick.
    rig.move ({ xLow + 3.0f, (float) y });
    image = rig.render (scale);
    EXPECT_TRUE (coloursNear (at (xLow + 0.2f), hotEdge, 2)) << "the pointer near an edge";

    rig.move ({ 10.0f, 10.0f });
    image = rig.render (scale);
    EXPECT_TRUE (coloursNear (at (xLow + 0.2f), restingEdge, 2));
}

TEST (GranularHeroHandle, MarkerShowsTheSettingWhileModulationMovesTheHandle)
{
    GranularHeroRig rig;
    ASSERT_TRUE (rig.load (vd::test::silentSample()));
    const auto layout = rig.hero.getLayout();
    const auto marker = colours::textSecondary.withAlpha (0.45f);

    // The two middle cases straddle the smallest difference that brings the marker out: on a wave
    // of 696 px, 0.0045 is 3.1 px and shows, 0.0035 is 2.4 px and does not. The others put the
    // handle well to the right and to the left of the setting.
    for (const auto& [shown, setting, markerShows] : { std::tuple { 0.6f, 0.3f, true },
                                                      std::tuple { 0.3045f, 0.3f, true },
                                                      std::tuple { 0.3035f, 0.3f, false },
                                                      std::tuple { 0.2f, 0.7f, true } })
    {
        rig.set ("gr_position", setting);
        // One millisecond of this one-second sample is 0.7 px, below the three pixels a size
        // window needs.
        rig.show (shown, 0.0f, 1.0f);     // no spray window, no size window

        constexpr float scale = 4.0f;
        const auto image = rig.render (scale);
        // The marker is looked for at the parameter's value, not at the modulated one that the
        // handle shows.
        const auto x = layout.wave.getX() + setting * layout.wave.getWidth();
        const auto top = image.getPixelAt ((int) (x * scale), (int) ((layout.screen.getY() + 10.0f) * scale));
        const auto bottom = image.getPixelAt ((int) (x * scale), (int) ((layout.screen.getBottom() - 10.0f) * scale));
        const auto expected = markerShows ? screenColour.overlaidWith (marker) : screenColour;
        EXPECT_TRUE (coloursNear (bottom, expected, 2)) << shown;

        // Close to the handle, the knob covers the upper mark.
        if (std::abs (shown - setting) > 0.01f)
        {
            EXPECT_TRUE (coloursNear (top, expected, 2)) << shown;
        }

        // The handle stands where the sound reads.
        const auto handle = layout.wave.getX() + shown * layout.wave.getWidth();
        const auto line = image.getPixelAt ((int) (handle * scale), (int) (layout.screen.getCentreY() * scale));
        // A distance this large asks for a bright line; the faint marker at alpha 0.45 or a tint
        // is not what is meant here.
        EXPECT_GT (vd::test::colourDistance (line, screenColour), 100) << shown;
    }
}

TEST (GranularHeroHandle, KnobGrowsAndGlowsWhenTheScreenIsUnderThePointer)
{
    GranularHeroRig rig;
    ASSERT_TRUE (rig.load (vd::test::silentSample()));
    rig.show (0.5f, 0.0f);
    const auto layout = rig.hero.getLayout();
    const juce::Point<float> knob (layout.wave.getCentreX(), layout.screen.getY() + 12.0f);

    constexpr float scale = 4.0f;
    // Probes to the left of the knob's centre, `radius` view pixels away. A ring of diameter d is
    // met at d / 2, hence 4.5 at rest and 5.5 when grown.
    const auto ringAt = [&] (const juce::Image& image, float radius)
    {
        return image.getPixelAt ((int) ((knob.x - radius) * scale), (int) (knob.y * scale));
    };

    const auto resting = rig.render (scale);
    EXPECT_GT (vd::test::colourDistance (ringAt (resting, 4.5f), screenColour), 150) << "the ring of a 9 px knob";
    // Eight pixels out is beyond both knob sizes, so the same point tells whether there is a glow
    // before and after the pointer arrives.
    EXPECT_TRUE (coloursNear (ringAt (resting, 8.0f), screenColour, 1)) << "no glow";

    // A hundred pixels beside the handle: being over the screen is enough, the pointer need not
    // touch the knob.
    rig.move (layout.screen.getCentre().translated (-100.0f, 0.0f));
    const auto hot = rig.render (scale);
    vd::test::saveEditorImage (hot, "granular-knob-hot");
    EXPECT_GT (vd::test::colourDistance (ringAt (hot, 5.5f), screenColour), 150) << "the ring of an 11 px knob";
    EXPECT_GT (vd::test::colourDistance (ringAt (hot, 8.0f), screenColour), 8) << "the glow";
}

//==============================================================================
// Picture

struct PictureCase
{
    const char* name;
    std::function<juce::File()> video;
    // The full height of 108 is used where the shape allows it: 4:3 gives 108 * 4 / 3 = 144 px,
    // 16:9 gives the whole 192.
    float imageWidth;       // in the 192 × 108 box
};

void PrintTo (const PictureCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroPicture : public testing::TestWithParam<PictureCase> {};

TEST_P (GranularHeroPicture, FrameFitsTheBoxWithItsShape)
{
    const auto& c = GetParam();
    GranularHeroRig rig;
    juce::String error;
    ASSERT_TRUE (rig.processor.loadVideo (c.video(), error)) << error;
    // loadVideo returns before a frame has to be there, so the test waits for the decoder to
    // deliver one and updates the view after that.
    ASSERT_TRUE (vd::test::waitUntil ([&] { return rig.processor.decoder.getLatestFrame() != nullptr; }));
    rig.hero.update ({});

    const auto box = rig.hero.getLayout().thumbnail;
    const auto image = rig.render();
    // The empty margin on either side: (192 - 144) / 2 = 24 px for 4:3 and 0 for 16:9, where the
    // margin checks are passed over.
    const auto side = (box.getWidth() - c.imageWidth) / 2.0f;

    // Several rows down the box, staying 10 px away from its top and bottom so that its border and
    // corners do not count.
    for (int y = (int) box.getY() + 10; y < (int) box.getBottom() - 10; y += 7)
    {
        if (side >= 2.0f)
        {
            EXPECT_TRUE (coloursNear (image.getPixelAt ((int) (box.getX() + side - 2.0f), y), colours::stage, 1)) << y;
            EXPECT_TRUE (coloursNear (image.getPixelAt ((int) (box.getRight() - side + 1.0f), y), colours::stage, 1)) << y;
        }

        // Two pixels inside the picture's edge the stage colour must be gone, otherwise the frame
        // is narrower than expected.
        EXPECT_FALSE (coloursNear (image.getPixelAt ((int) (box.getX() + side + 2.0f), y), colours::stage, 1)) << y;
    }
}

INSTANTIATE_TEST_SUITE_P (Shapes, GranularHeroPicture, testing::Values (
    PictureCase { "SixteenByNine", [] { return vd::test::fullHdVideo(); }, 192.0f },
    PictureCase { "FourByThree", [] { return vd::test::smallVideo(); }, 144.0f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (GranularHeroPictureText, NoVideoAndTheHoverInvitation)
{
    GranularHeroRig rig;
    const auto box = rig.hero.getLayout().thumbnail;

    rig.update();
    EXPECT_TRUE (anyShows (runsIn (rig.text(), box), capsFont (8.25f), "NO VIDEO"));

    rig.move (box.getCentre());
    EXPECT_TRUE (anyShows (runsIn (rig.text(), box), capsFont (8.25f), "NO VIDEO")) << "no invitation without a picture";

    juce::String error;
    ASSERT_TRUE (rig.processor.loadVideo (vd::test::smallVideo(), error)) << error;
    ASSERT_TRUE (vd::test::waitUntil ([&] { return rig.processor.decoder.getLatestFrame() != nullptr; }));
    rig.update();
    const auto text = runsIn (rig.text(), box);
    // The invitation has a slightly larger font than the "no video" text, and anyShows compares
    // both font and words.
    EXPECT_TRUE (anyShows (text, capsFont (8.5f), "OPEN VIDEO VIEW"));
    EXPECT_FALSE (anyShows (text, capsFont (8.25f), "NO VIDEO"));

    // Calls the handler directly, as no real mouse exists. With a picture present and the pointer
    // gone, no text at all may remain over the box.
    rig.hero.mouseExit (rig.mouseAt (box.getCentre()));
    EXPECT_TRUE (runsIn (rig.text(), box).empty());
}

TEST (GranularHeroPictureBars, EnabledBarsAndTheirLitSegments)
{
    GranularHeroRig rig;
    juce::String error;
    ASSERT_TRUE (rig.processor.loadVideo (vd::test::numberedFramesVideo(), error)) << error;
    ASSERT_TRUE (vd::test::waitUntil ([&] { return rig.processor.decoder.getLatestFrame() != nullptr; }));

    // A horizontal bar across the middle with its second of four segments lit, and a
    // switched-off bar that must not show.
    vd::ScanSnapshot snapshot;
    snapshot.hasFrame = true;
    auto& bar = snapshot.bars[0];
    bar.enabled = bar.valid = true;
    // Along this bar from 0.1 to 0.9, four segments are 0.2 wide each, so the second one, index 1,
    // has its middle at 0.1 + 0.8 * 1.5 / 4 = 0.4.
    bar.segmentCount = 4;
    bar.x0 = 0.1f, bar.y0 = 0.5f, bar.x1 = 0.9f, bar.y1 = 0.5f;
    bar.segments[1].on = true;
    auto& hidden = snapshot.bars[1];
    hidden.x0 = 0.5f, hidden.y0 = 0.1f, hidden.x1 = 0.5f, hidden.y1 = 0.9f;
    rig.hero.update (snapshot);

    constexpr float scale = 4.0f;
    const auto image = rig.render (scale);
    const auto box = rig.hero.getLayout().thumbnail;
    // The part of the box a 4:3 frame covers. Bar coordinates are shares of the picture and not of
    // the box, so the probes have to be mapped through this rectangle.
    const auto r = juce::Rectangle<float> (144.0f, 108.0f).withCentre (box.getCentre());
    const auto at = [&] (float u, float v) { return image.getPixelAt ((int) ((r.getX() + u * r.getWidth()) * scale), (int) ((r.getY() + v * r.getHeight()) * scale)); };
    const auto picture = at (0.5f, 0.3f);

    EXPECT_GT (vd::test::colourDistance (at (0.2f, 0.5f), picture), 40) << "the bar's line";
    EXPECT_TRUE (coloursNear (at (0.1f + 0.8f * 1.5f / 4.0f, 0.5f), colours::accent, 2)) << "the lit segment's dot";
    EXPECT_TRUE (coloursNear (at (0.5f, 0.8f), picture, 2)) << "the switched-off bar";
}

//==============================================================================
// Routes

struct LinkRowsCase
{
    const char* name;
    // In all four cases the routes panel gets the view's height less 174 px: 400 leaves 226 and
    // 195 leaves 21.
    int viewHeight;
    float linkHeight;
    juce::StringArray rows;
};

void PrintTo (const LinkRowsCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroLinkRows : public testing::TestWithParam<LinkRowsCase> {};

TEST_P (GranularHeroLinkRows, RowsThatFitTheirPanel)
{
    const auto& c = GetParam();
    GranularHeroRig rig (1000, c.viewHeight);
    const auto link = rig.hero.getLayout().link;
    // Checked first, because which rows are expected depends on exactly this height.
    ASSERT_EQ (link.getHeight(), c.linkHeight);

    // Rectangle::contains leaves out the bottom edge; the extra pixel lets in a baseline that lies
    // right on it.
    const auto text = runsIn (rig.text(), link.withHeight (link.getHeight() + 1.0f));
    const auto arrow = juce::String::fromUTF8 ("\xe2\x86\x92");
    EXPECT_TRUE (anyShows (text, capsFont (9.0f), "VIDEO " + arrow + " SOUND"));

    const juce::StringArray features { "Activity", "Centroid", "Hue", "Saturation" };
    const juce::StringArray targets { "density  size", "position  pan", "cutoff", "resonance" };

    for (int i = 0; i < features.size(); ++i)
    {
        // A row is there entirely or not at all: the feature's name and its targets are both
        // expected, or both expected to be missing.
        const auto shown = c.rows.contains (features[i]);
        EXPECT_EQ (anyShows (text, capsFont (7.75f), features[i].toUpperCase()), shown) << features[i];
        EXPECT_EQ (anyShows (text, capsFont (7.5f), (arrow + " " + targets[i]).toUpperCase()), shown) << targets[i];
    }
}

// The heights fit a heading of 36 px followed by rows of 32: 80 px hold one row (68) but not two
// (100), and 151 px hold three (132) but not four (164). At 21 px the title is still drawn,
// without rows.
INSTANTIATE_TEST_SUITE_P (Heights, GranularHeroLinkRows, testing::Values (
    LinkRowsCase { "AllFour", 400, 226.0f, { "Activity", "Centroid", "Hue", "Saturation" } },
    LinkRowsCase { "OnlyTheFirst", 254, 80.0f, { "Activity" } },
    LinkRowsCase { "Three", 325, 151.0f, { "Activity", "Centroid", "Hue" } },
    LinkRowsCase { "None", 195, 21.0f, {} }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

struct RouteFillCase
{
    const char* name;
    bool hasFrame;
    // Chooses whose features drive the routes: 0 and 1 are single bars, 4 is all of them together.
    float modBar;
    std::array<float, 4> fills;     // of the four tracks, as a share of their width
};

void PrintTo (const RouteFillCase& c, std::ostream* os)    { *os << c.name; }

class GranularHeroRouteFills : public testing::TestWithParam<RouteFillCase> {};

TEST_P (GranularHeroRouteFills, EachTrackShowsItsFeatureTimesTheDeeperRoute)
{
    const auto& c = GetParam();
    GranularHeroRig rig;
    rig.set ("mod_bar", c.modBar);
    rig.set ("mod_density", 0.5f);
    // Depth counts by its size, not its sign: 0.9 beats the density route's 0.5, so the track must
    // fill to the right although the route is inverted.
    rig.set ("mod_size", -0.9f);        // the deeper of Activity's two routes, inverted
    rig.set ("mod_position", 0.3f);
    rig.set ("mod_pan", 0.5f);
    rig.set ("mod_cutoff", 0.4f);
    rig.set ("mod_reso", 0.0f);

    // All bars together: Activity 0.5, Centroid 0.8, Hue 0.25, Saturation 1. Bar 1 is
    // valid with other values; bar 2 is invalid.
    vd::ScanSnapshot snapshot;
    // With false here the overall values are still filled in, so that case proves they are
    // disregarded without a frame.
    snapshot.hasFrame = c.hasFrame;
    snapshot.overall[vd::kActivity] = 0.5f;
    snapshot.overall[vd::kCentroid] = 0.8f;
    snapshot.overall[vd::kHue] = 0.25f;
    snapshot.overall[vd::kSaturation] = 1.0f;
    snapshot.bars[0].enabled = snapshot.bars[0].valid = true;
    snapshot.bars[0].features[vd::kActivity] = 1.0f;
    snapshot.bars[0].features[vd::kCentroid] = 0.1f;
    snapshot.bars[0].features[vd::kHue] = 1.0f;
    snapshot.bars[1] = {};
    // An invalid bar leaves the neutral values: the expected fills show 0 for Activity and Hue,
    // and 0.5 for Centroid, whose route depth of 0.5 makes 0.25.
    snapshot.bars[1].features = vd::neutralFeatures();
    rig.hero.update (snapshot);

    const auto image = rig.render();
    vd::test::saveEditorImage (image.getClippedImage (rig.hero.getLayout().link.expanded (4.0f).toNearestInt()),
                     juce::String ("granular-routes-") + c.name);
    const auto link = rig.hero.getLayout().link;
    const auto filled = colours::track.overlaidWith (colours::accent.withAlpha (0.8f));

    for (int row = 0; row < 4; ++row)
    {
        // The panel's padding and heading (12 + 24), the row's own 32 px steps, then 17 px down to
        // the track: for the first row 53 px below the panel's top. It has to move along with the
        // spacing used by the view.
        const auto y = (int) (link.getY() + 12.0f + 24.0f + 32.0f * (float) row + 12.0f + 5.0f);
        const auto fill = c.fills[(size_t) row];

        // Probes 3% of the width short of the fill's end, so a fill of 5% or less is too narrow
        // for it; there the probe beyond the end has to do.
        if (fill > 0.05f)
        {
            EXPECT_TRUE (coloursNear (image.getPixelAt ((int) (link.getX() + (fill - 0.03f) * link.getWidth()), y), filled, 2)) << row;
        }

        EXPECT_TRUE (coloursNear (image.getPixelAt ((int) (link.getX() + (fill + 0.03f) * link.getWidth()), y), colours::track, 2)) << row;
        // Three pixels lower the card must show again, which a thicker track would cover.
        EXPECT_TRUE (coloursNear (image.getPixelAt ((int) (link.getCentreX()), y + 3), colours::card, 1)) << "2 px high";
    }
}

// Fill is feature * depth. All bars: 0.5 * 0.9 = 0.45, 0.8 * 0.5 = 0.4, 0.25 * 0.4 = 0.1. First
// bar: 1 * 0.9, 0.1 * 0.5 = 0.05, 1 * 0.4. Saturation stays at 0 even with a full feature, as its
// route has no depth.
INSTANTIATE_TEST_SUITE_P (Sources, GranularHeroRouteFills, testing::Values (
    RouteFillCase { "AllBars", true, 4.0f, { 0.45f, 0.4f, 0.1f, 0.0f } },
    RouteFillCase { "FirstBar", true, 0.0f, { 0.9f, 0.05f, 0.4f, 0.0f } },
    RouteFillCase { "InvalidBar", true, 1.0f, { 0.0f, 0.25f, 0.0f, 0.0f } },
    RouteFillCase { "NoFrame", false, 4.0f, { 0.0f, 0.25f, 0.0f, 0.0f } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

} // namespace

namespace
{

//==============================================================================
// Any size

TEST (GranularHeroSizes, PaintsAtEverySize)
{
    GranularHeroRig rig;
    ASSERT_TRUE (rig.load (vd::test::texturedSample (30)));
    // Audio has run and the view has been updated before the sizes change, so painting starts from
    // a view in use and not from an empty one.
    rig.play (GranularHeroRig::blockSize * 20, {}, { 60 });
    rig.update();

    // Down to nothing at all: areas shrink to zero, and the card still covers the view.
    for (const auto& [w, h] : { std::pair { 0, 0 }, std::pair { 1, 1 }, std::pair { 30, 30 }, std::pair { 60, 400 },
                                std::pair { 250, 100 }, std::pair { 1000, 100 }, std::pair { 2400, 60 }, std::pair { 300, 900 } })
    {
        // One view goes through all the sizes in turn, shrinking and growing, so anything it keeps
        // from the size before is tested as well.
        rig.hero.setSize (w, h);
        const auto image = rig.render();

        // Below this there is no dependable pixel to read, and at 0 x 0 none at all; for those
        // sizes the test is that painting gets through.
        if (w > 20 && h > 20)
        {
            EXPECT_TRUE (vd::test::coloursNear (image.getPixelAt (w / 2, 3), colours::card, 1)) << w << " x " << h;
        }
    }
}

} // namespace
