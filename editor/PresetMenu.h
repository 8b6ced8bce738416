#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vd::ui
{

/** The preset files (".vdpreset") directly inside `folder`, hidden ones left out, in the
    order people read names: case ignored, numbers by their value. Empty when the folder
    does not exist. */
juce::Array<juce::File> findPresetFiles (const juce::File& folder);

/** What the presets chip offers: saving the sound as a preset, then every preset found,
    named without its extension, the one named `currentName` ticked. With no preset found,
    a disabled line says so instead of leaving the list empty. */
juce::PopupMenu makePresetMenu (const juce::Array<juce::File>& presets, const juce::String& currentName);

/** The results of that menu: saving, and preset i of the list at firstPresetItem + i. */
constexpr int savePresetItem = 1;
constexpr int noPresetsItem = 2;
constexpr int firstPresetItem = 100;

/** The preset a result of the menu made for `presets` stands for, or the empty file. */
juce::File presetForMenuResult (const juce::Array<juce::File>& presets, int result);

} // namespace vd::ui
