#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vd::ui
{

/** The weight of an editor font. Only `bold` picks the bold cut; any other value
    picks the regular one. */
enum class Weight
{
    regular = 0,
    bold = 1
};

/** The two embedded cuts of the product typeface, parsed once and shared by every
    font of the editor through juce::SharedResourcePointer<Typefaces>. Either pointer
    is null when its data could not be made into a typeface. */
class Typefaces
{
public:
    /** Loads the regular cut, then the bold one, from the embedded resources. */
    Typefaces();

    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;

    /** The cut for a weight: `bold` for Weight::bold, `regular` for anything else. */
    juce::Typeface::Ptr cutFor (Weight weight) const;

    /** A font `size` px high in `cut` with `tracking` as its kerning factor. Without a
        cut, the framework's default typeface of that height stands in, bold when
        Weight::bold was asked for, so text still shows in the intended size. */
    static juce::Font makeFont (const juce::Typeface::Ptr& cut, float size, Weight weight, float tracking);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Typefaces)
};

} // namespace vd::ui
