/*
 * Builds the preset popup from a sorted file list and maps the chosen id back to a file purely by
 * position, so the menu and its result must be given the same, unchanged list.
 */
#include "editor/PresetMenu.h"

#include "core/PresetFile.h"

#include <algorithm>

namespace vd::ui
{

juce::Array<juce::File> findPresetFiles (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                        juce::String ("*") + presets::kFileExtension);

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareNatural (b.getFileName(), false) < 0;
    });

    return files;
}

juce::PopupMenu makePresetMenu (const juce::Array<juce::File>& presets, const juce::String& currentName)
{
    juce::PopupMenu menu;
    menu.addItem (savePresetItem, juce::String (juce::CharPointer_UTF8 ("Save preset\xe2\x80\xa6")));
    menu.addSeparator();

    if (presets.isEmpty())
        menu.addItem (noPresetsItem, "No presets yet", false);

    for (int i = 0; i < presets.size(); ++i)
    {
        const auto name = presets[i].getFileNameWithoutExtension();
        menu.addItem (firstPresetItem + i, name, true, currentName.isNotEmpty() && name == currentName);
    }

    return menu;
}

juce::File presetForMenuResult (const juce::Array<juce::File>& presets, int result)
{
    // Catches 0, which a menu dismissed without a choice returns, and the fixed items' ids.
    if (result < firstPresetItem)
        return {};

    // Result 102 gives index 2; an index past the end yields an empty file, because juce::Array
    // checks its bounds here.
    return presets[result - firstPresetItem];
}

} // namespace vd::ui
