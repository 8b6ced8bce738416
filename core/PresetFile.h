#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vd
{

/** A preset is a sound, not a project: a small XML file holding every parameter's
    value by id (no file paths). Root tag "VandrelPreset", one PARAM element per
    parameter with the attributes "id" and "value" (the plain value, not normalised). */
namespace presets
{
    constexpr const char* kFileExtension = ".vdpreset";

    /** Writes all parameter values to `file`, atomically: a failed save leaves any
        existing file as it was. */
    bool write (juce::AudioProcessorValueTreeState& state, const juce::File& file, juce::String& error);

    /** Applies a preset through the parameter objects, so hosts see every change.
        Parameters the file does not name return to their defaults; unknown ids are
        ignored. A file that is not a preset changes nothing. */
    bool read (juce::AudioProcessorValueTreeState& state, const juce::File& file, juce::String& error);
}

} // namespace vd
