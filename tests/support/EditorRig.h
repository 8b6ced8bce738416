#pragma once

#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "support/EditorImages.h"
#include "support/VandrelEditorTestAccess.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace vd::test
{

using Access = VandrelEditorTestAccess;

/** A real processor and the editor it makes, as a host asks for it. */
struct EditorRig
{
    EditorRig()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        editor.reset (dynamic_cast<VandrelEditor*> (processor.createEditorIfNeeded()));
    }

    ~EditorRig()
    {
        editor.reset();
    }

    bool loadVideo (const juce::File& file)
    {
        juce::String error;
        const auto loaded = processor.loadVideo (file, error);
        EXPECT_TRUE (loaded) << error;
        return loaded;
    }

    bool loadSample (const juce::File& file)
    {
        juce::String error;
        const auto loaded = processor.loadSample (file, error);
        EXPECT_TRUE (loaded) << error;
        return loaded;
    }

    /** Stands in for the sample loaded last, as far as its name goes. */
    void nameSample (const juce::String& name)
    {
        const std::lock_guard lock (processor.fileLock);
        processor.sampleName = name;
    }

    /** Waits for the first decoded frame, then for a tick of the editor that saw it. */
    bool waitForFrame()
    {
        return waitUntil ([this]
        {
            Access::tick (*editor);
            return processor.decoder.getLatestFrame() != nullptr && Access::snapshot (*editor).hasFrame;
        });
    }

    /** Every run of text the whole editor draws, in drawing order. */
    std::vector<TextRun> text()     { return textOf (*editor); }

    juce::Image render()    { return renderComponent (*editor, ui::colours::window); }

    ui::ChipButton& videoChip()       { return Access::videoChip (*editor); }
    ui::ChipButton& removeChip()      { return Access::removeVideoChip (*editor); }
    ui::ChipButton& sampleChip()      { return Access::sampleChip (*editor); }
    ui::ChipButton& presetChip()      { return Access::presetChip (*editor); }

    VandrelProcessor processor;
    std::unique_ptr<VandrelEditor> editor;
};

/** The run among `runs` that shows `text` in a font of `font`'s height, or null. */
inline const TextRun* findRun (const std::vector<TextRun>& runs, const juce::Font& font, const juce::String& text)
{
    for (const auto& run : runs)
        if (std::abs (run.font.getHeight() - font.getHeight()) < 0.01f && run.glyphs == glyphsOf (font, text))
            return &run;

    return nullptr;
}

/** Gives the process a home folder of its own, made for the purpose and removed after,
    so that what the program keeps in the user's folders (presets) stays out of the
    real one. */
class ScopedHome
{
public:
    ScopedHome()
        : hadHome (std::getenv ("HOME") != nullptr),
          previous (hadHome ? std::getenv ("HOME") : ""),
          folder (juce::File::createTempFile ("home"))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        if (hadHome)
            setenv ("HOME", previous.c_str(), 1);
        else
            unsetenv ("HOME");

        folder.deleteRecursively();
    }

    const juce::File& get() const noexcept    { return folder; }

private:
    const bool hadHome;
    const std::string previous;
    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScopedHome)
};

} // namespace vd::test
