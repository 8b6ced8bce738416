#include "editor/ParameterLabel.h"

#include <optional>

namespace vd::ui
{

namespace
{
    /** After "Bar " or "CC " and a number: what follows the number's space, or nothing
        when there is no space. Without the prefix and a digit, no result. */
    std::optional<juce::String> afterNumberedPrefix (const juce::String& text, const juce::String& prefix)
    {
        if (! text.startsWith (prefix))
            return std::nullopt;

        const auto rest = text.substring (prefix.length());

        if (rest.isEmpty() || ! juce::CharacterFunctions::isDigit (rest[0]))
            return std::nullopt;

        const auto space = rest.indexOfChar (' ');
        return space < 0 ? juce::String() : rest.substring (space + 1);
    }
}

juce::String shortParameterLabel (const juce::String& name)
{
    const auto arrow = juce::String (" ") + juce::String::charToString ((juce::juce_wchar) 0x2192) + " ";
    const auto text = name.replace (" > ", arrow);

    if (const auto bar = afterNumberedPrefix (text, "Bar "))
        return *bar;

    if (const auto slot = afterNumberedPrefix (text, "CC "))
        return *slot;

    return text;
}

} // namespace vd::ui
