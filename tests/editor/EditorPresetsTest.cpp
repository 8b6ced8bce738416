/*
 * Runs the preset menu, saving and loading against files on disk. The fixture flattens the popup
 * menu, built from the folder's files and the processor's current name, into plain lines that are
 * compared as a whole. Saving and choosing go straight to the editor's methods, so no dialog or
 * open menu is needed. A menu result is an offset into the same file array the menu was built
 * from, so the two must be kept together. The tests change parameters between saving and loading,
 * so that a load which did nothing would show.
 */
#include "editor/PresetMenu.h"
#include "support/EditorRig.h"
#include "support/SetParameter.h"

// The presets chip: its menu lists the presets in the preset folder with the current one
// ticked, saving goes through the processor as the save dialog's result would, and a
// choice from the menu loads that preset. Every test keeps its presets in a home folder
// of its own.

namespace
{

using vd::test::Access;
using vd::test::EditorRig;

/** One line of a menu as people read it. */
struct Line
{
    juce::String text;
    bool enabled = true;
    bool ticked = false;
    bool separator = false;

    // All four fields count: a line with the right text but a missing tick is a mismatch.
    bool operator== (const Line& other) const
    {
        return text == other.text && enabled == other.enabled && ticked == other.ticked && separator == other.separator;
    }
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside Line; failures
// then print readable menu lines.
void PrintTo (const Line& line, std::ostream* os)
{
    *os << (line.separator ? "----" : line.text) << (line.enabled ? "" : " (disabled)") << (line.ticked ? " (ticked)" : "");
}

std::vector<Line> linesOf (const juce::PopupMenu& menu)
{
    std::vector<Line> lines;

    // The iterator starts before the first item, so next() has to run before getItem(). It stays
    // on the top level and does not enter submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.text, item.isEnabled, item.isTicked, item.isSeparator });
    }

    return lines;
}

// The three escaped bytes are the UTF-8 form of the ellipsis, U+2026; fromUTF8 is needed because a
// plain juce::String literal is taken as ASCII.
const juce::String saveLine = juce::String::fromUTF8 ("Save preset\xe2\x80\xa6");
// A separator has no text but still counts as enabled, as JUCE items do by default.
const Line separator { {}, true, false, true };

class EditorPresets : public testing::Test
{
protected:
    juce::File folder() const       { return VandrelProcessor::getPresetFolder(); }

    /** The menu the chip opens now. */
    std::vector<Line> menu() const
    {
        // The folder is read again on each call, so files written since the last call appear.
        return linesOf (vd::ui::makePresetMenu (vd::ui::findPresetFiles (folder()), rig.processor.currentPresetName));
    }

    // The value is in the parameter's own units, such as 300 for gr_size, not 0 to 1. The id must
    // exist, since an unknown one gives a null pointer here.
    float value (const char* id) const      { return rig.processor.apvts.getRawParameterValue (id)->load(); }
    void set (const char* id, float v)      { vd::test::setParameter (rig.processor.apvts, id, v); }

    // Declared before the rig so that the home is in place when the processor and editor are
    // built, and is still there while they are destroyed.
    vd::test::ScopedHome home;
    EditorRig rig;
};

TEST_F (EditorPresets, TheFolderLivesInTheHomeOfTheTest)
{
    // The other tests rely on this: if it fails, they write presets outside their own home.
    EXPECT_TRUE (folder().isAChildOf (home.get())) << folder().getFullPathName();
}

TEST_F (EditorPresets, WithoutPresetsTheMenuOffersSavingAndSaysThereAreNone)
{
    const std::vector<Line> expected { { saveLine }, separator, { "No presets yet", false } };

    // A missing folder and an empty one must give the same menu, so it is checked before and after
    // the folder is created.
    EXPECT_FALSE (folder().exists());
    EXPECT_EQ (menu(), expected);

    folder().createDirectory();
    EXPECT_EQ (menu(), expected);
}

TEST_F (EditorPresets, TheMenuListsTheFoldersPresetsInReadingOrderTheCurrentOneTicked)
{
    folder().createDirectory();

    // Comparing character by character would put "Pad 10" before "pad 2", both for its capital and
    // for 1 before 2. Reading order ignores case and compares 2 with 10 as numbers. The dot file
    // and the text file must drop out.
    for (const auto* name : { "Pad 10.vdpreset", "pad 2.vdpreset", "Bass.vdpreset", ".hidden.vdpreset", "notes.txt" })
        folder().getChildFile (name).replaceWithText ("<VandrelPreset/>");

    // A preset one folder down must not be listed.
    folder().getChildFile ("More").createDirectory();
    folder().getChildFile ("More/Deep.vdpreset").replaceWithText ("<VandrelPreset/>");

    EXPECT_EQ (menu(), (std::vector<Line> { { saveLine }, separator, { "Bass" }, { "pad 2" }, { "Pad 10" } }));

    // Setting the name alone moves the tick; nothing has to be loaded for it.
    rig.processor.currentPresetName = "pad 2";
    EXPECT_EQ (menu(), (std::vector<Line> { { saveLine }, separator, { "Bass" }, { "pad 2", true, true }, { "Pad 10" } }));
}

//==============================================================================
struct SaveCase
{
    const char* typed;
    const char* written;
};

void PrintTo (const SaveCase& c, std::ostream* os)    { *os << c.typed; }

// The base fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EditorPresetSaving : public EditorPresets,
                           public testing::WithParamInterface<SaveCase> {};

TEST_P (EditorPresetSaving, WritesThePresetExtension)
{
    folder().createDirectory();
    set ("gr_size", 300.0f);

    // What the save dialog's callback does with the dialog's result.
    rig.editor->savePreset (folder().getChildFile (GetParam().typed));

    const auto written = folder().getChildFile (GetParam().written);
    EXPECT_EQ (vd::ui::findPresetFiles (folder()), juce::Array<juce::File> { written });
    // This counts files of every kind, so a stray "Take.txt", which the preset search would pass
    // over, is caught too.
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), 1) << "nothing under the name as typed";

    EXPECT_EQ (rig.processor.currentPresetName, "Take");
    EXPECT_EQ (rig.presetChip().getCaption(), "Take");

    // It is a preset of the sound as it was.
    set ("gr_size", 50.0f);
    juce::String error;
    ASSERT_TRUE (rig.processor.loadPreset (written, error)) << error;
    EXPECT_NEAR (value ("gr_size"), 300.0f, 0.01f);
}

// Test names may not contain dots, so "Take.txt" becomes "Take_txt"; the three names stay
// distinct.
INSTANTIATE_TEST_SUITE_P (Names, EditorPresetSaving, testing::Values (
    SaveCase { "Take", "Take.vdpreset" },
    SaveCase { "Take.txt", "Take.vdpreset" },
    SaveCase { "Take.vdpreset", "Take.vdpreset" }),
    [] (const auto& testCase) { return juce::String (testCase.param.typed).replaceCharacter ('.', '_').toStdString(); });

//==============================================================================
TEST_F (EditorPresets, AChoiceFromTheMenuLoadsThatPreset)
{
    folder().createDirectory();
    set ("gr_size", 300.0f);
    set ("rev_mix", 0.7f);
    rig.editor->savePreset (folder().getChildFile ("Warm"));

    set ("gr_size", 50.0f);
    rig.editor->savePreset (folder().getChildFile ("Cold"));
    // Warm now holds 300 and 0.7, Cold holds 50 and 0.7, and the live sound is 50 and 0.1. Loading
    // Warm must therefore change both parameters.
    set ("rev_mix", 0.1f);

    const auto presets = vd::ui::findPresetFiles (folder());
    ASSERT_EQ (presets.size(), 2);
    // The offsets below depend on this order: Cold is 0 and Warm is 1.
    ASSERT_EQ (presets[1].getFileName(), "Warm.vdpreset");

    // Dismissing the menu changes nothing.
    rig.editor->applyPresetMenuResult (0, presets);
    EXPECT_NEAR (value ("gr_size"), 50.0f, 0.01f);
    EXPECT_EQ (rig.processor.currentPresetName, "Cold");

    // Item ids are firstPresetItem plus the array index, so + 1 means Warm. JUCE reports a
    // dismissed menu as 0, which therefore cannot be a preset's id.
    rig.editor->applyPresetMenuResult (vd::ui::firstPresetItem + 1, presets);
    EXPECT_NEAR (value ("gr_size"), 300.0f, 0.01f);
    EXPECT_NEAR (value ("rev_mix"), 0.7f, 0.001f);
    EXPECT_EQ (rig.processor.currentPresetName, "Warm");
    EXPECT_EQ (rig.presetChip().getCaption(), "Warm");
    EXPECT_EQ (menu(), (std::vector<Line> { { saveLine }, separator, { "Cold" }, { "Warm", true, true } }));

    // A result past the list the menu was made from loads nothing.
    rig.editor->applyPresetMenuResult (vd::ui::firstPresetItem + 2, presets);
    // With two presets the valid offsets are 0 and 1, so + 2 is the first one past the end.
    EXPECT_EQ (rig.processor.currentPresetName, "Warm");
}

TEST_F (EditorPresets, ALongPresetNameIsShortenedOnTheChip)
{
    folder().createDirectory();
    const auto before = rig.presetChip().getBounds();

    rig.editor->savePreset (folder().getChildFile ("Night drive through the rain, third version"));

    const auto caption = rig.presetChip().getCaption();
    // The first 21 characters are kept and the ellipsis makes 22.
    EXPECT_EQ (caption, "Night drive through t" + juce::String::charToString ((juce::juce_wchar) 0x2026));
    EXPECT_EQ (rig.processor.currentPresetName, "Night drive through the rain, third version") << "the name itself stays whole";

    // The wider chip is laid out again, still ending before the status.
    EXPECT_NE (rig.presetChip().getBounds(), before);
    // The right edge is held at 994, so a longer caption moves the left edge.
    EXPECT_EQ (rig.presetChip().getRight(), 1200 - 14 - 192);
    EXPECT_EQ (rig.presetChip().getWidth(), rig.presetChip().getIdealWidth());
}

} // namespace
