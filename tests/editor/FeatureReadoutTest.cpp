#include "editor/FeatureReadout.h"
#include "editor/LookAndFeel.h"
#include "support/EditorImages.h"

// The readout of a bar's features: where its twelve cells lie, what each draws for a
// valid and for an invalid bar, and a picture of it as the inspector shows it.

namespace
{

using vd::test::captionFont;
namespace colours = vd::ui::colours;
using vd::test::coloursNear;
using vd::ui::FeatureReadout;
using vd::ui::LookAndFeel;

/** Pixel checks read images drawn at four times the size. */
constexpr float scale = 4.0f;

/** The readout at its size in the inspector of the default window. */
struct Readout
{
    explicit Readout (int width = 368, int height = 72)   { readout.setSize (width, height); }

    void show (const vd::Features& features, bool valid = true)   { readout.setFeatures (features, valid); }

    juce::Image render()    { return vd::test::renderComponent (readout, colours::card, scale); }

    /** The pixel of the scaled image under the readout's point (x, y). */
    static juce::Colour at (const juce::Image& image, float x, float y)
    {
        return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
    }

    FeatureReadout readout;
};

/** Within `area` (readout coordinates), the bounds of the pixels near `colour`, in readout coordinates. */
juce::Rectangle<float> boundsOfColour (const juce::Image& image, juce::Rectangle<float> area, juce::Colour colour, int tolerance = 12)
{
    const auto scaled = (area * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    juce::Rectangle<int> found;

    for (int y = scaled.getY(); y < scaled.getBottom(); ++y)
        for (int x = scaled.getX(); x < scaled.getRight(); ++x)
            if (vd::test::colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
                found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });

    return found.toFloat() / scale;
}

vd::Features allAt (float value)
{
    vd::Features features;
    features.fill (value);
    return features;
}

//==============================================================================
// Geometry

struct CellCase
{
    int width, height, index;
    juce::Rectangle<float> label, track;
};

void PrintTo (const CellCase& c, std::ostream* os)  { *os << c.width << " x " << c.height << ", cell " << c.index; }

class FeatureReadoutCells : public testing::TestWithParam<CellCase> {};

TEST_P (FeatureReadoutCells, FillTheColumnsTopToBottom)
{
    const auto& c = GetParam();
    Readout r (c.width, c.height);
    const auto cell = r.readout.cellBounds (c.index);

    for (const auto& [actual, expected] : { std::pair { cell.label, c.label }, std::pair { cell.track, c.track } })
    {
        EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f) << actual.toString();
        EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f) << actual.toString();
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f) << actual.toString();
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f) << actual.toString();
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, FeatureReadoutCells, testing::Values (
    // 368 wide: cells (368 - 32) / 3 = 112 wide, 62.72 for the caption and a 49.28 px
    // track; rows (72 - 12 - 10) / 4 = 12.5 high from y = 22; columns 128 apart.
    CellCase { 368, 72, 0, { 0.0f, 22.0f, 62.72f, 12.5f }, { 62.72f, 27.25f, 49.28f, 2.0f } },
    CellCase { 368, 72, 3, { 0.0f, 59.5f, 62.72f, 12.5f }, { 62.72f, 64.75f, 49.28f, 2.0f } },
    CellCase { 368, 72, 4, { 128.0f, 22.0f, 62.72f, 12.5f }, { 190.72f, 27.25f, 49.28f, 2.0f } },     // Hue
    CellCase { 368, 72, 9, { 256.0f, 34.5f, 62.72f, 12.5f }, { 318.72f, 39.75f, 49.28f, 2.0f } },     // Centroid
    CellCase { 368, 72, 11, { 256.0f, 59.5f, 62.72f, 12.5f }, { 318.72f, 64.75f, 49.28f, 2.0f } },    // the swatch, to the right edge
    CellCase { 200, 40, 5, { 72.0f, 26.5f, 31.36f, 4.5f }, { 103.36f, 27.75f, 24.64f, 2.0f } },
    // Shorter than the title: the title takes what there is, the rows nothing.
    CellCase { 368, 8, 2, { 0.0f, 8.0f, 62.72f, 0.0f }, { 62.72f, 7.0f, 49.28f, 2.0f } },
    // Narrower than the gaps between the columns: cells of no width, not negative ones.
    CellCase { 20, 72, 10, { 32.0f, 47.0f, 0.0f, 12.5f }, { 32.0f, 52.25f, 0.0f, 2.0f } }));

//==============================================================================
// Levels and dots

struct LevelCase
{
    int feature;
    float value;
    float filled;   // the share of the track the level covers
};

void PrintTo (const LevelCase& c, std::ostream* os)  { *os << "feature " << c.feature << " = " << c.value; }

class FeatureReadoutLevels : public testing::TestWithParam<LevelCase> {};

TEST_P (FeatureReadoutLevels, CoverTheirShareOfTheTrack)
{
    const auto& c = GetParam();
    Readout r;
    auto features = allAt (0.0f);
    features[(size_t) c.feature] = c.value;
    r.show (features);
    const auto image = r.render();

    const auto track = r.readout.cellBounds (c.feature).track;
    const auto level = colours::track.overlaidWith (colours::value.withAlpha (0.85f));
    const auto end = track.getX() + c.filled * track.getWidth();
    const auto y = track.getCentreY();

    if (c.filled > 0.0f)
    {
        EXPECT_TRUE (coloursNear (Readout::at (image, end - 0.75f, y), level, 4));
    }

    if (c.filled < 1.0f)
    {
        EXPECT_TRUE (coloursNear (Readout::at (image, end + 0.75f, y), colours::track, 4));
    }

    // The level ends with the track, however high the value: in the last column, at the
    // readout's edge; elsewhere in the gap before the next column.
    if (track.getRight() < (float) r.readout.getWidth())
    {
        EXPECT_TRUE (coloursNear (Readout::at (image, track.getRight() + 0.75f, y), colours::card, 4));
    }
    else
    {
        EXPECT_TRUE (coloursNear (Readout::at (image, track.getRight() - 0.25f, y), level, 40));
    }
}

INSTANTIATE_TEST_SUITE_P (Values, FeatureReadoutLevels, testing::Values (
    LevelCase { vd::kBrightness, 0.25f, 0.25f },
    LevelCase { vd::kBlue, 0.5f, 0.5f },
    LevelCase { vd::kContrast, 1.0f, 1.0f },
    LevelCase { vd::kActivity, 1.7f, 1.0f },    // limited for the drawing
    LevelCase { vd::kSaturation, 1.7f, 1.0f },
    LevelCase { vd::kMotion, -0.3f, 0.0f }));

struct DotCase
{
    int feature;
    float value;
    float along;    // where along the track the dot's centre lies, as a share
};

void PrintTo (const DotCase& c, std::ostream* os)  { *os << "feature " << c.feature << " = " << c.value; }

class FeatureReadoutDots : public testing::TestWithParam<DotCase> {};

TEST_P (FeatureReadoutDots, SitWhereTheValueLiesAlongTheTrack)
{
    const auto& c = GetParam();
    Readout r;
    auto features = allAt (0.0f);
    features[(size_t) c.feature] = c.value;
    r.show (features);
    const auto image = r.render();

    const auto track = r.readout.cellBounds (c.feature).track;
    const auto v = juce::jlimit (0.0f, 1.0f, c.value);
    const auto colour = c.feature == vd::kHue ? juce::Colour::fromHSV (v, 0.45f, 0.88f, 1.0f) : colours::value;
    const auto dot = boundsOfColour (image, track.expanded (5.0f), colour);

    ASSERT_FALSE (dot.isEmpty());
    EXPECT_NEAR (dot.getCentreX(), track.getX() + c.along * track.getWidth(), 0.3f);
    EXPECT_NEAR (dot.getCentreY(), track.getCentreY(), 0.3f);
    EXPECT_NEAR (dot.getWidth(), 5.0f, 1.0f) << "a dot 5 px across";

    // No level of its own.
    EXPECT_TRUE (coloursNear (Readout::at (image, track.getX() + 0.5f, track.getCentreY()),
                              c.along > 0.2f ? colours::track : colour, 12));
}

INSTANTIATE_TEST_SUITE_P (Values, FeatureReadoutDots, testing::Values (
    DotCase { vd::kHue, 0.0f, 0.0f },         // at the left end
    DotCase { vd::kHue, 1.0f, 1.0f },         // at the right end: no wrap back to red's start
    DotCase { vd::kHue, 0.33f, 0.33f },
    DotCase { vd::kHue, 1.4f, 1.0f },
    DotCase { vd::kCentroid, 0.5f, 0.5f },
    DotCase { vd::kCentroid, 0.9f, 0.9f }));

TEST (FeatureReadoutPainting, AHueOfAThirdIsAPaleGreenDot)
{
    Readout r;
    auto features = allAt (0.0f);
    features[vd::kHue] = 0.33f;
    r.show (features);
    const auto image = r.render();
    const auto track = r.readout.cellBounds (vd::kHue).track;
    const auto centre = Readout::at (image, track.getX() + 0.33f * track.getWidth(), track.getCentreY());

    EXPECT_TRUE (coloursNear (centre, juce::Colour::fromHSV (0.33f, 0.45f, 0.88f, 1.0f), 3));
    EXPECT_GT (centre.getGreen(), centre.getRed() + 80);
    EXPECT_GT (centre.getGreen(), centre.getBlue() + 80);
    EXPECT_GT (centre.getRed(), 100) << "pale, not a full green";
}

TEST (FeatureReadoutPainting, TheSwatchShowsTheBarsColour)
{
    Readout r;
    auto features = allAt (0.0f);
    features[vd::kRed] = 1.0f;
    features[vd::kGreen] = 0.5f;
    features[vd::kBlue] = 0.0f;
    r.show (features);
    const auto image = r.render();
    const auto cell = r.readout.cellBounds (11);

    // 6 px high around the middle of the cell, as wide as the tracks.
    const auto swatch = boundsOfColour (image, cell.track.expanded (0.0f, 6.0f), juce::Colour::fromFloatRGBA (1.0f, 0.5f, 0.0f, 1.0f), 6);
    EXPECT_NEAR (swatch.getX(), cell.track.getX(), 0.5f);
    EXPECT_NEAR (swatch.getRight(), cell.track.getRight(), 0.5f);
    EXPECT_NEAR (swatch.getHeight(), 6.0f, 0.3f);
    EXPECT_NEAR (swatch.getCentreY(), cell.label.getCentreY(), 0.3f);
}

TEST (FeatureReadoutPainting, AnInvalidBarShowsEmptyTracksNoDotsAndATrackColouredSwatch)
{
    // Whatever values come with it.
    Readout r;
    r.show (allAt (0.8f), false);
    const auto image = r.render();

    for (int i = 0; i < 12; ++i)
    {
        const auto track = r.readout.cellBounds (i).track;
        EXPECT_EQ (boundsOfColour (image, track.expanded (4.0f), colours::value, 30), juce::Rectangle<float>()) << i;

        for (const auto along : { 0.1f, 0.5f, 0.9f })
            EXPECT_TRUE (coloursNear (Readout::at (image, track.getX() + along * track.getWidth(), track.getCentreY()),
                                      colours::track, 2)) << i << " at " << along;
    }

    EXPECT_EQ (boundsOfColour (image, r.readout.cellBounds (vd::kHue).track.expanded (4.0f),
                               juce::Colour::fromHSV (0.8f, 0.45f, 0.88f, 1.0f)), juce::Rectangle<float>());

    // The same values, valid, light everything up.
    r.show (allAt (0.8f), true);
    const auto lit = r.render();
    EXPECT_FALSE (boundsOfColour (lit, r.readout.cellBounds (vd::kBrightness).track, colours::track.overlaidWith (colours::value.withAlpha (0.85f)), 4).isEmpty());
}

TEST (FeatureReadoutPainting, CaptionsInCapitalsBesideTheirTracks)
{
    Readout r;
    r.show (allAt (0.5f));
    const juce::Image image (juce::Image::ARGB, 368, 72, true);
    vd::test::TextRecorder recorder (image);
    r.readout.paintEntireComponent (recorder.graphics(), true);
    const auto& runs = recorder.runs();
    ASSERT_EQ (runs.size(), 13u);

    EXPECT_EQ (runs[0].glyphs, vd::test::glyphsOf (captionFont (9.0f), "READOUT"));
    EXPECT_EQ (runs[0].colour, colours::textSecondary.withMultipliedAlpha (0.7f));
    EXPECT_NEAR (runs[0].positions.front().x, 0.0f, 0.5f);

    auto names = vd::choices::featureNames();
    names.add ("Colour");

    for (int i = 0; i < names.size(); ++i)
    {
        const auto& run = runs[(size_t) i + 1];
        const auto label = r.readout.cellBounds (i).label;
        EXPECT_EQ (run.glyphs, vd::test::glyphsOf (captionFont (7.75f), names[i].toUpperCase())) << names[i] << ": whole, in capitals";
        EXPECT_FLOAT_EQ (run.font.getHeight(), 7.75f);
        EXPECT_EQ (run.colour, colours::textTertiary) << names[i];
        EXPECT_NEAR (run.positions.front().x, label.getX(), 0.5f) << names[i];
        EXPECT_GT (run.positions.front().y, label.getY()) << names[i];
        EXPECT_LT (run.positions.front().y, label.getBottom()) << names[i];
    }
}

//==============================================================================
TEST (FeatureReadoutPainting, ReferencePictures)
{
    // A bar over a warm, moving picture, and the same bar switched off.
    Readout r;
    vd::Features features { 0.62f, 0.81f, 0.55f, 0.31f, 0.08f, 0.47f, 0.36f, 0.22f, 0.58f, 0.71f, 0.4f };
    r.show (features);
    vd::test::saveEditorImage (vd::test::renderComponent (r.readout, colours::card, 2.0f), "feature-readout");

    r.show (features, false);
    vd::test::saveEditorImage (vd::test::renderComponent (r.readout, colours::card, 2.0f), "feature-readout-invalid");
}

} // namespace
