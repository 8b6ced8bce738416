/*
 * Tests a drag's paths for a file type that can be loaded, and passes dropped paths one by one to
 * a callback.
 */
#include "editor/FileDrops.h"

#include "core/PluginProcessor.h"

namespace vd::ui
{

bool holdsLoadableFile (const juce::StringArray& paths)
{
    for (const auto& path : paths)
    {
        const juce::File file (path);

        if (VideoDecoder::isSupportedFile (file) || VandrelProcessor::isAudioFile (file))
            return true;
    }

    // An empty list also ends here.
    return false;
}

void handOverDroppedFiles (const juce::StringArray& paths, const std::function<void (const juce::File&)>& onFileDropped)
{
    if (onFileDropped)
        for (const auto& path : paths)
            onFileDropped (juce::File (path));
}

} // namespace vd::ui
