/*
 * Makes both typefaces from embedded font data at construction; a caller picks a cut by weight,
 * then passes it to makeFont, which reads the weight only when that cut is null.
 */
#include "editor/Typefaces.h"

#include <VandrelAssets.h>

namespace vd::ui
{

namespace
{
    juce::Typeface::Ptr loadTypeface (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }
}

Typefaces::Typefaces()
    : regular (loadTypeface (VandrelAssets::OutfitRegular_ttf, VandrelAssets::OutfitRegular_ttfSize)),
      bold (loadTypeface (VandrelAssets::OutfitBold_ttf, VandrelAssets::OutfitBold_ttfSize))
{
}

juce::Typeface::Ptr Typefaces::cutFor (Weight weight) const
{
    return weight == Weight::bold ? bold : regular;
}

juce::Font Typefaces::makeFont (const juce::Typeface::Ptr& cut, float size, Weight weight, float tracking)
{
    const auto options = cut != nullptr
        ? juce::FontOptions (cut).withHeight (size)
        : juce::FontOptions (size, weight == Weight::bold ? juce::Font::bold : juce::Font::plain);

    // Tracking is a proportion of the height: 0.05 at size 20 adds 1 px per character.
    return juce::Font (options.withKerningFactor (tracking));
}

} // namespace vd::ui
