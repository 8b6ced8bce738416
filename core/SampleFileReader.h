#pragma once

#include "core/SampleData.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vd
{

/** Decodes at most `maxSeconds` of an audio file into 1 or 2 channels at its own rate,
    through the format that claims the file's extension. It loads only the audio the file
    really holds: never silence in place of missing data, never noise decoded from bytes
    that are not audio, nothing a damaged header could make too large to allocate. On
    failure it returns false with a message for the user; `sample` is then to be dropped.
    May throw std::bad_alloc when a file is larger than the memory left. */
bool readSampleFile (juce::AudioFormatManager& formats, const juce::File& file, double maxSeconds,
                     SampleData& sample, juce::String& error);

} // namespace vd
