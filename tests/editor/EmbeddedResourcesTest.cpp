/*
 * Checks the embedded fonts and icon both as a lookup table and as content. The first tests
 * compare the generated name, data, size and file name lookups with a local table, then try names
 * that must not match. The later ones load the fonts and decode the icon from memory, checking its
 * header bytes and its pixels. Each test decodes its own copy, so they can run in any order; the
 * last one also saves two pictures for people to look at.
 */
#include "editor/Colours.h"
#include "editor/Typefaces.h"
#include "support/EditorImages.h"

#include <VandrelAssets.h>

#include <cstring>

namespace
{

namespace colours = vd::ui::colours;
using vd::test::coloursNear;

// One expected entry; the pointers refer to the embedded data and literals, and nothing is copied.
struct ResourceCase
{
    const char* name;
    const char* fileName;
    const char* data;
    int size;
};

// The order matters: entry i is compared with entry i of the generated name lists.
const ResourceCase resources[] = {
    { "OutfitRegular_ttf", "Outfit-Regular.ttf", VandrelAssets::OutfitRegular_ttf, VandrelAssets::OutfitRegular_ttfSize },
    { "OutfitBold_ttf", "Outfit-Bold.ttf", VandrelAssets::OutfitBold_ttf, VandrelAssets::OutfitBold_ttfSize },
    { "iconmark_png", "icon-mark.png", VandrelAssets::iconmark_png, VandrelAssets::iconmark_pngSize },
};

// Data that cannot be decoded gives an invalid image rather than an error, so callers assert
// isValid() before reading pixels.
juce::Image decodeMark()
{
    return juce::ImageFileFormat::loadFrom (VandrelAssets::iconmark_png, (size_t) VandrelAssets::iconmark_pngSize);
}

//==============================================================================
TEST (EmbeddedResources, EachNameGivesItsDataSizeAndFileNameInTableOrder)
{
    // Fatal on a mismatch, because the loop indexes the generated lists up to 2 and a shorter list
    // would be read past its end.
    ASSERT_EQ (VandrelAssets::namedResourceListSize, 3);

    for (int i = 0; i < 3; ++i)
    {
        const auto& r = resources[i];
        SCOPED_TRACE (r.name);

        // Starts at a size no resource can have, so a lookup that leaves it untouched is noticed.
        int size = -1;
        // Compares addresses, not contents: the lookup must return the embedded array itself.
        EXPECT_EQ (VandrelAssets::getNamedResource (r.name, size), r.data);
        EXPECT_EQ (size, r.size);
        EXPECT_STREQ (VandrelAssets::getNamedResourceOriginalFilename (r.name), r.fileName);
        EXPECT_STREQ (VandrelAssets::namedResourceList[i], r.name);
        EXPECT_STREQ (VandrelAssets::originalFilenames[i], r.fileName);
    }

    // The font files are embedded whole.
    EXPECT_EQ (VandrelAssets::OutfitRegular_ttfSize, 54912);
    EXPECT_EQ (VandrelAssets::OutfitBold_ttfSize, 55392);
}

TEST (EmbeddedResources, UnknownNamesGiveNullAndSizeZero)
{
    // Near misses: an empty name, a missing suffix, a trailing space, changed case, original file
    // names and one extra letter. Only an exact resource name may match.
    for (const auto* name : { "", "iconmark", "iconmark_png ", "ICONMARK_PNG", "icon-mark.png", "Outfit-Bold.ttf",
                              "OutfitBold_ttfx", "outfitregular_ttf" })
    {
        SCOPED_TRACE (name);
        // Not zero beforehand, so the check proves that a failed lookup writes the size.
        int size = 99;
        EXPECT_EQ (VandrelAssets::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (VandrelAssets::getNamedResourceOriginalFilename (name), nullptr);
    }

    int size = 99;
    EXPECT_EQ (VandrelAssets::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedResources, FontsAreTheRegularAndBoldOutfitCuts)
{
    const vd::ui::Typefaces typefaces;
    ASSERT_NE (typefaces.regular, nullptr);
    ASSERT_NE (typefaces.bold, nullptr);

    // Family and style are checked separately, since both cuts share the family name and only the
    // style reveals swapped files.
    EXPECT_EQ (typefaces.regular->getName(), "Outfit");
    EXPECT_EQ (typefaces.regular->getStyle(), "Regular");
    EXPECT_EQ (typefaces.bold->getName(), "Outfit");
    EXPECT_EQ (typefaces.bold->getStyle(), "Bold");
}

//==============================================================================
TEST (EmbeddedResources, MarkIsAn8BitRgbaPngOf128Pixels)
{
    // PNG signature, then the IHDR chunk: width, height, bit depth, colour type (6 = RGBA).
    const auto* bytes = reinterpret_cast<const unsigned char*> (VandrelAssets::iconmark_png);
    // The signature takes 8 bytes and the whole IHDR chunk 25 (length 4, type 4, data 13, checksum
    // 4), so the offsets read below all lie inside the data.
    ASSERT_GT (VandrelAssets::iconmark_pngSize, 33);
    EXPECT_EQ (std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8), 0);
    // The chunk's type follows the 8 signature bytes and its 4 length bytes, hence offset 12;
    // width starts at 16 and height at 20.
    EXPECT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
    // PNG stores its integers with the high byte first, whatever the machine's own order.
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 16), 128u);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 20), 128u);
    EXPECT_EQ (bytes[24], 8);
    EXPECT_EQ (bytes[25], 6);

    const auto mark = decodeMark();
    ASSERT_TRUE (mark.isValid());
    EXPECT_EQ (mark.getWidth(), 128);
    EXPECT_EQ (mark.getHeight(), 128);
    EXPECT_TRUE (mark.hasAlphaChannel());
}

TEST (EmbeddedResources, MarkIsARoundedTileInThePalette)
{
    const auto mark = decodeMark();
    ASSERT_TRUE (mark.isValid());

    // Rounded corners let the window show through; the tile's rim, the picture inside
    // it, the scan line and its lit points are palette colours.
    EXPECT_EQ (mark.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (mark.getPixelAt (127, 127).getAlpha(), 0);
    EXPECT_TRUE (coloursNear (mark.getPixelAt (64, 6), colours::raised));
    EXPECT_TRUE (coloursNear (mark.getPixelAt (30, 30), colours::stage));
    EXPECT_TRUE (coloursNear (mark.getPixelAt (64, 64), colours::value));

    const auto whole = mark.getBounds();
    // Lower limits, not exact counts, because smoothed edges blend into neighbouring colours. Out
    // of 16384 pixels, 200 is about 1.2 %.
    EXPECT_GT (vd::test::countPixelsNear (mark, whole, colours::accent), 200);
    EXPECT_GT (vd::test::countPixelsNear (mark, whole, colours::value), 150);

    // As the header shows it: 40 × 40 on the window, and full size beside it.
    const auto header = vd::test::paintImage (200, 136, colours::window, [&] (juce::Graphics& g)
    {
        // The small mark spans y 48 to 88 and the full one 4 to 132, so both are centred on y =
        // 68.
        g.drawImage (mark, juce::Rectangle<float> (8.0f, 48.0f, 40.0f, 40.0f));
        g.drawImageAt (mark, 64, 4);
    });
    vd::test::saveEditorImage (header, "icon-mark");

    const auto enlarged = vd::test::paintImage (240, 240, colours::window, [&] (juce::Graphics& g)
    {
        // Low quality repeats the nearest pixel, so the enlargement shows the small mark's pixels
        // as blocks instead of blurring them.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // The 56 px cut-out leaves 8 px around the small mark, and 56 to 224 is exactly four
        // times, so each pixel becomes a 4 × 4 block.
        g.drawImage (header.getClippedImage ({ 0, 40, 56, 56 }), juce::Rectangle<float> (8.0f, 8.0f, 224.0f, 224.0f));
    });
    vd::test::saveEditorImage (enlarged, "icon-mark-40px-enlarged");
}

} // namespace
