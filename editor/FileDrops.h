#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vd::ui
{

/** Whether a drag holds at least one video or audio file the instrument can load; the
    paths are tested in order and the first match decides. */
bool holdsLoadableFile (const juce::StringArray& paths);

/** Hands every dropped path, in the order given, to `onFileDropped` when it is set: the
    editor decides per file what it becomes, so a view filters nothing. */
void handOverDroppedFiles (const juce::StringArray& paths, const std::function<void (const juce::File&)>& onFileDropped);

} // namespace vd::ui
