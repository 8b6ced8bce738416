/*
 * Clicks through the editor in a real window and then looks at the editor, the processor and the
 * desktop. Menus, message boxes and file dialogs are windows of their own, so they are searched
 * for among the desktop's components and not inside the editor. They come and go asynchronously,
 * which is why their opening and closing are waited for. EditorOnScreen holds the rig and the
 * pointer for the suites built on it, and closes leftover windows before those members go. The
 * last test does without it and records the editor's paint calls.
 */
#include "editor/PresetMenu.h"
#include "support/ComponentLookup.h"
#include "support/EditorRig.h"
#include "support/Fixtures.h"
#include "support/ScreenPointer.h"
#include "support/SetParameter.h"
#include "support/VideoCanvasTestAccess.h"
#include "support/VideoFixtures.h"

// The editor in a window of its own on the (virtual) display, worked by the pointer
// through JUCE's whole mouse path: the view switch, the bar tabs and bars, the chips and
// the dialogs they open. Suites named "OnScreen" take turns with each other.

namespace
{

using vd::test::Access;
using vd::test::EditorRig;
using CanvasAccess = vd::ui::VideoCanvasTestAccess;

// Looks at top-level components only. The pointers are not owned and hold only as long as the
// windows do, so callers ask again after messages have run.
template <typename Type>
std::vector<Type*> onDesktop()
{
    std::vector<Type*> found;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = dynamic_cast<Type*> (desktop.getComponent (i)))
            found.push_back (c);

    return found;
}

// Searches depth first: a child, then everything inside it, then its next sibling. The parent
// itself is not considered, and null means that there is no such component.
template <typename Type>
Type* findInside (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;

        if (auto* found = findInside<Type> (*child))
            return found;
    }

    return nullptr;
}

/** The button showing `text` anywhere inside `parent`, or null. */
juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        // The cast gives null for a child that is no button, so the text is read only from real
        // ones. It has to match exactly, including case.
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* found = findButton (*child, text))
            return found;
    }

    return nullptr;
}

/** Closes whatever a test left open on the desktop: menus, boxes, dialogs. */
void closeEverything()
{
    // None of these calls waits for its windows to go; the loop at the end of the function does
    // that for the boxes and dialogs.
    juce::PopupMenu::dismissAllActiveMenus();

    // onDesktop() returns a list of its own, so a box that leaves the desktop meanwhile does not
    // disturb the loop. The result 0 is the one for a cancelled box.
    for (auto* box : onDesktop<juce::AlertWindow>())
        box->exitModalState (0);

    for (auto* dialog : onDesktop<juce::FileChooserDialogBox>())
        dialog->exitModalState (0);

    // Ending a modal state takes effect through the message loop, so messages have to run until
    // the windows are gone. The wait is bounded and its result ignored, as this is cleanup and not
    // a check.
    vd::test::waitUntil ([] { return onDesktop<juce::AlertWindow>().empty() && onDesktop<juce::FileChooserDialogBox>().empty(); }, 5000);
}

class EditorOnScreen : public testing::Test
{
protected:
    // The members are already built at this point; a skip here keeps the test body from running.
    void SetUp() override
    {
        if (VandrelProcessor::isMidiEffectBuild)
            GTEST_SKIP();
    }

    // The body of a destructor runs before the members are destroyed, so the windows are closed
    // while the editor they belong to still exists. It also runs after a failed ASSERT or a skip.
    ~EditorOnScreen() override
    {
        closeEverything();
    }

    VandrelEditor& editor()     { return *rig.editor; }

    // The order of these members matters. The home is set up before the processor and the editor
    // are built, and the pointer, which is given the editor, is built last and destroyed first.
    vd::test::ScopedHome home;
    EditorRig rig;
    vd::test::ScreenPointer pointer { *rig.editor, { 20, 20 } };
};

TEST_F (EditorOnScreen, HandSwitchesToTheGranularViewAndBackByThePicture)
{
    auto& viewSwitch = Access::viewSwitch (editor());

    // Segment 1 is the granular view and segment 0 the Video view, the same numbers that setView()
    // and editorView use.
    pointer.click (viewSwitch, viewSwitch.segmentBounds (1).getCentre());
    EXPECT_EQ (Access::view (editor()), 1);
    // The processor has to learn of the choice too, not only the editor.
    EXPECT_EQ (rig.processor.editorView, 1);
    EXPECT_TRUE (Access::hero (editor())->isShowing());
    EXPECT_FALSE (Access::canvas (editor()).isShowing());

    // A click on the small video picture of the granular view brings the Video view back.
    auto& hero = *Access::hero (editor());
    pointer.click (hero, hero.getLayout().thumbnail.getCentre());
    EXPECT_EQ (Access::view (editor()), 0);
    EXPECT_EQ (viewSwitch.getSelected(), 0);
    EXPECT_TRUE (Access::canvas (editor()).isShowing());
    // Leaving the view hides the hero without deleting it, so the reference taken above can still
    // be asked.
    EXPECT_FALSE (hero.isShowing());
}

TEST_F (EditorOnScreen, HandPicksABarOnEitherPanelAndBothShowIt)
{
    auto& canvas = Access::canvas (editor());
    auto& inspector = Access::inspector (editor());
    const auto tabs = vd::test::childrenOf<vd::ui::BarInspector::BarTab> (inspector);

    // The tabs are indexed by bar below, counted from zero, so tabs[2] has to select bar 2.
    ASSERT_EQ (tabs.size(), 4u);

    pointer.click (*tabs[2], tabs[2]->getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (CanvasAccess::selectedBar (canvas), 2);
    EXPECT_TRUE (tabs[2]->getToggleState());

    // Bar 1 where the analyser last measured it: pressed in its middle, it is chosen.
    ASSERT_TRUE (vd::test::waitUntil ([&]
    {
        // The tick is called by hand on each pass, so the wait ends as soon as the first bar is
        // reported as enabled in the snapshot.
        Access::tick (editor());
        return Access::snapshot (editor()).bars[0].enabled;
    }));
    const auto& bar = Access::snapshot (editor()).bars[0];
    const auto middle = CanvasAccess::toScreen (canvas, (bar.x0 + bar.x1) * 0.5f, (bar.y0 + bar.y1) * 0.5f);
    // Makes sure that the point really lies on bar 0. If it did not, the test stops here and does
    // not go on to report a wrong selection.
    ASSERT_EQ (CanvasAccess::hitTest (canvas, middle).bar, 0);

    // Choosing the bar on the canvas has to move the inspector's tabs as well: tab 0 goes on and
    // tab 2, set by the click before, goes off.
    pointer.press (canvas, middle);
    pointer.release();
    EXPECT_EQ (CanvasAccess::selectedBar (canvas), 0);
    EXPECT_TRUE (tabs[0]->getToggleState());
    EXPECT_FALSE (tabs[2]->getToggleState());
}

TEST_F (EditorOnScreen, HandRemovesTheVideo)
{
    ASSERT_TRUE (rig.loadVideo (vd::test::smallVideo()));
    rig.editor->refreshHeader();
    ASSERT_TRUE (rig.removeChip().isShowing());

    pointer.click (rig.removeChip(), rig.removeChip().getLocalBounds().getCentre().toFloat());

    // The video has to be gone from the decoder and from the processor's own record; a decoder
    // left open would keep its info valid.
    EXPECT_FALSE (rig.processor.decoder.getInfo().valid);
    EXPECT_EQ (rig.processor.getVideoFile(), juce::File());
    EXPECT_EQ (rig.videoChip().getTitle(), "Load video");
    EXPECT_FALSE (rig.removeChip().isVisible());
}

TEST_F (EditorOnScreen, HandOpensThePresetsMenuUnderItsChip)
{
    // Counted before the click, because the menu is recognised only as one more component on the
    // desktop.
    const auto before = juce::Desktop::getInstance().getNumComponents();
    pointer.click (rig.presetChip(), rig.presetChip().getLocalBounds().getCentre().toFloat());

    ASSERT_TRUE (vd::test::waitUntil ([&] { return juce::Desktop::getInstance().getNumComponents() > before; }));
    // The newly opened menu is taken to be the last component in the desktop's list.
    auto* menu = juce::Desktop::getInstance().getComponent (juce::Desktop::getInstance().getNumComponents() - 1);
    // The menu may overlap the chip's lower edge by one pixel.
    EXPECT_GE (menu->getScreenY(), rig.presetChip().getScreenBounds().getBottom() - 1) << "it opens below the chip";
    EXPECT_EQ (&menu->getLookAndFeel(), &editor().getLookAndFeel()) << "in the editor's look";
    // The call returns true only if a menu was active, so this closes the menu and also confirms
    // that it was still open.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

// A host may close the editor's window while one of its menus is open: the menu, drawn
// in the editor's look, must not stay behind on the desktop.
std::vector<juce::Component*> visibleMenus()
{
    std::vector<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();

    // JUCE gives the window of a PopupMenu the component name menu. The name is used because the
    // window's class is private to the library.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
            found.push_back (c);

    return found;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in testing::Test a second
// time, beside the one from EditorOnScreen.
class EditorMenusOnScreen : public EditorOnScreen,
                            public testing::WithParamInterface<const char*> {};

TEST_P (EditorMenusOnScreen, GoWithTheirEditor)
{
    // A second editor on the same processor, in a window of its own, as a host may open one.
    auto other = std::make_unique<VandrelEditor> (rig.processor);
    // This window stands apart from the fixture's own editor, which stays open on the same
    // processor throughout the test.
    other->setTopLeftPosition (60, 60);
    other->addToDesktop (0);
    other->setVisible (true);

    if (juce::String (GetParam()) == "presets")
        other->showPresetMenu();
    else
        CanvasAccess::showBarMenu (Access::canvas (*other), 0);

    ASSERT_TRUE (vd::test::waitUntil ([] { return ! visibleMenus().empty(); }, 5000));
    // A look other than this editor's would mean that the menu does not depend on the object about
    // to be destroyed, and the test would prove nothing.
    EXPECT_EQ (&visibleMenus().front()->getLookAndFeel(), &other->getLookAndFeel());

    // Only the second editor goes, with its menu still open; the processor and the first editor
    // live on.
    other.reset();
    EXPECT_TRUE (vd::test::waitUntil ([] { return visibleMenus().empty(); }, 2000));
    // Lets messages that are still queued run, so that a callback reaching for the deleted editor
    // would do so within this test.
    vd::test::pumpMessagesFor (100);
}

INSTANTIATE_TEST_SUITE_P (Menus, EditorMenusOnScreen, testing::Values ("presets", "bar"),
                          [] (const auto& info) { return std::string (info.param); });

//==============================================================================
/** The dialog that is open, and what it offers. */
struct OpenDialog
{
    // Neither pointer is owned. Both stay null when no dialog appeared, and browser also stays
    // null when the box holds none.
    juce::FileChooserDialogBox* box = nullptr;
    juce::FileBrowserComponent* browser = nullptr;
};

OpenDialog waitForDialog()
{
    OpenDialog dialog;

    // The result of the wait is dropped; callers check box against null to learn whether a dialog
    // came.
    vd::test::waitUntil ([&]
    {
        const auto boxes = onDesktop<juce::FileChooserDialogBox>();
        dialog.box = boxes.empty() ? nullptr : boxes.front();
        return dialog.box != nullptr;
    }, 5000);

    if (dialog.box != nullptr)
        dialog.browser = findInside<juce::FileBrowserComponent> (*dialog.box);

    return dialog;
}

class EditorDialogsOnScreen : public EditorOnScreen
{
protected:
    void SetUp() override
    {
        // A skip in the base only returns from that function, so the check below still runs.
        // Either skip is enough to keep the test body from running.
        EditorOnScreen::SetUp();

        // Where the system has a dialog program of its own, the dialogs are not windows
        // of this process.
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP();
    }
};

TEST_F (EditorDialogsOnScreen, TheVideoChipOpensTheVideoDialogBesideTheVideo)
{
    ASSERT_TRUE (rig.loadVideo (vd::test::smallVideo()));
    rig.editor->refreshHeader();

    pointer.click (rig.videoChip(), rig.videoChip().getLocalBounds().getCentre().toFloat());
    const auto dialog = waitForDialog();
    ASSERT_NE (dialog.box, nullptr);
    ASSERT_NE (dialog.browser, nullptr);
    EXPECT_EQ (dialog.box->getName(), "Load a video");
    // The dialog has to start in the folder of the video that is loaded.
    EXPECT_EQ (dialog.browser->getRoot(), vd::test::smallVideo().getParentDirectory());
    EXPECT_FALSE (dialog.browser->isSaveMode());

    // Cancelled, it changes nothing.
    dialog.box->exitModalState (0);
    // The dialog closes only once messages have run, and only then is it certain that cancelling
    // left the file alone.
    ASSERT_TRUE (vd::test::waitUntil ([] { return onDesktop<juce::FileChooserDialogBox>().empty(); }));
    EXPECT_EQ (rig.processor.getVideoFile(), vd::test::smallVideo());
}

TEST_F (EditorDialogsOnScreen, TheSampleChipOpensTheSampleDialogBesideTheSample)
{
    const auto sample = vd::test::makeFixture ("editor-tone.wav", "-f lavfi -i sine=frequency=330:sample_rate=22050:duration=0.3 -c:a pcm_s16le");
    ASSERT_TRUE (rig.loadSample (sample));

    pointer.click (rig.sampleChip(), rig.sampleChip().getLocalBounds().getCentre().toFloat());
    const auto dialog = waitForDialog();
    ASSERT_NE (dialog.box, nullptr);
    EXPECT_EQ (dialog.box->getName(), "Load an audio sample");
    // The sample's dialog follows the sample's folder in the same way as the video's follows the
    // video.
    EXPECT_EQ (dialog.browser->getRoot(), sample.getParentDirectory());
}

TEST_F (EditorDialogsOnScreen, SavingFromTheMenuSuggestsANameInTheNewPresetFolder)
{
    // The folder must not exist yet, or finding it later would not show that the menu entry made
    // it.
    const auto folder = VandrelProcessor::getPresetFolder();
    ASSERT_FALSE (folder.exists());

    rig.editor->applyPresetMenuResult (vd::ui::savePresetItem, {});
    auto dialog = waitForDialog();
    ASSERT_NE (dialog.box, nullptr);
    EXPECT_EQ (dialog.box->getName(), "Save preset");
    EXPECT_TRUE (dialog.browser->isSaveMode());
    EXPECT_TRUE (folder.isDirectory()) << "made before the dialog opens";
    // The suggested name already carries the extension and lies in the folder that was just made.
    EXPECT_EQ (dialog.browser->getSelectedFile (0), folder.getChildFile ("My preset.vdpreset"));

    // Cancelled: no preset.
    dialog.box->exitModalState (0);
    ASSERT_TRUE (vd::test::waitUntil ([] { return onDesktop<juce::FileChooserDialogBox>().empty(); }));
    // Opening the dialog may make the folder but must not write a preset into it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);

    // Once a preset has a name, the dialog suggests that name.
    rig.editor->savePreset (folder.getChildFile ("Take"));
    rig.editor->savePresetAs();
    dialog = waitForDialog();
    ASSERT_NE (dialog.box, nullptr);
    // savePreset() was given Take without an extension; the suggestion shows the name with the
    // extension added.
    EXPECT_EQ (dialog.browser->getSelectedFile (0), folder.getChildFile ("Take.vdpreset"));
}

TEST_F (EditorDialogsOnScreen, ADialogLeftOpenGoesWithTheEditor)
{
    // A second editor on the same processor, as a host may open one, closed while its
    // dialog is open.
    auto other = std::make_unique<VandrelEditor> (rig.processor);
    other->chooseSample();
    ASSERT_NE (waitForDialog().box, nullptr);

    other.reset();
    // Nobody answered the dialog, so its going can only come from the destruction of the editor
    // that opened it.
    EXPECT_TRUE (vd::test::waitUntil ([] { return onDesktop<juce::FileChooserDialogBox>().empty(); }));
    vd::test::pumpMessagesFor (100);
}

// A dialog takes any name typed into it: a file that is neither a video nor a sound
// gets a message, where a drop of it would simply be refused.
struct ChosenFileCase
{
    const char* name;
    // A pointer to the member function that opens the dialog, so one test body serves both the
    // video and the sample.
    void (VandrelEditor::*open)();
};

void PrintTo (const ChosenFileCase& c, std::ostream* os)    { *os << c.name; }

class EditorChosenFileOnScreen : public EditorDialogsOnScreen,
                                 public testing::WithParamInterface<ChosenFileCase> {};

TEST_P (EditorChosenFileOnScreen, OfAnotherTypeIsNamedUnsupported)
{
    // Static, so the lambda can reach it without a capture. It therefore outlives one case and is
    // cleared at the start of the next.
    static std::vector<juce::String> shown;
    shown.clear();
    VandrelEditor::errorObserver = [] (const juce::String& message) { shown.push_back (message); };

    const auto notes = home.get().getChildFile ("notes.txt");
    // The file really exists, so the refusal has to come from its type and not from a missing
    // file.
    notes.replaceWithText ("take the second verse slower\n");

    (editor().*GetParam().open)();
    const auto dialog = waitForDialog();
    ASSERT_NE (dialog.box, nullptr);

    // Typed in, then the dialog's own button, as a hand would do it.
    dialog.browser->setRoot (home.get());
    // The name is resolved against the root set just before, so the order of these two calls
    // matters.
    dialog.browser->setFileName ("notes.txt");
    auto* confirm = findButton (*dialog.box, "Open");
    ASSERT_NE (confirm, nullptr);
    // triggerClick() posts the click and returns at once, which is why the message is waited for
    // below.
    confirm->triggerClick();

    EXPECT_TRUE (vd::test::waitUntil ([&] { return ! shown.empty(); }, 5000));
    // The observer belongs to the class and not to one editor, so it would go on catching the
    // messages of later tests.
    VandrelEditor::errorObserver = nullptr;
    EXPECT_EQ (shown, std::vector<juce::String> { "Could not load the file.\nThis file type is not supported." });
    // The box is left open here; the fixture's destructor closes it.
    EXPECT_TRUE (vd::test::waitUntil ([] { return onDesktop<juce::AlertWindow>().size() == 1; }, 5000));
    // A refused file must leave no trace, neither as the video nor as the sample.
    EXPECT_EQ (rig.processor.getVideoFile(), juce::File());
    EXPECT_TRUE (rig.processor.getSampleName().isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Dialogs, EditorChosenFileOnScreen, testing::Values (
    ChosenFileCase { "Video", &VandrelEditor::chooseVideo },
    ChosenFileCase { "Sample", &VandrelEditor::chooseSample }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
class EditorPresetReplaceOnScreen : public EditorOnScreen {};

TEST_F (EditorPresetReplaceOnScreen, ANameTypedWithoutTheExtensionAsksBeforeReplacing)
{
    const auto folder = VandrelProcessor::getPresetFolder();
    folder.createDirectory();
    const auto take = folder.getChildFile ("Take.vdpreset");

    // The value 300 goes to disk and is then replaced by 50 in the processor alone, so a later
    // write has to change the file's contents.
    vd::test::setParameter (rig.processor.apvts, "gr_size", 300.0f);
    rig.editor->savePreset (take);
    const auto saved = take.loadFileAsString();
    vd::test::setParameter (rig.processor.apvts, "gr_size", 50.0f);

    // Saves under the name without its extension, which has to meet the existing Take.vdpreset,
    // and waits for the one question this raises. The file is compared before the button is
    // pressed, so a write ahead of the answer is caught.
    const auto answer = [&] (const juce::String& button)
    {
        rig.editor->savePreset (folder.getChildFile ("Take"));
        EXPECT_TRUE (vd::test::waitUntil ([] { return onDesktop<juce::AlertWindow>().size() == 1; }));

        auto* box = onDesktop<juce::AlertWindow>().front();
        EXPECT_EQ (box->getName(), "Vandrel");
        EXPECT_EQ (take.loadFileAsString(), saved) << "nothing is written before the answer";
        box->triggerButtonClick (button);
        EXPECT_TRUE (vd::test::waitUntil ([] { return onDesktop<juce::AlertWindow>().empty(); }));
    };

    // Cancel has to come first: the lambda expects the file to equal saved, which no longer holds
    // once Replace has written to it.
    answer ("Cancel");
    EXPECT_EQ (take.loadFileAsString(), saved);

    answer ("Replace");
    EXPECT_NE (take.loadFileAsString(), saved);
    // Still a single file, so the new preset went into Take.vdpreset and not into a second file
    // named Take.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    juce::String error;
    // A third value, so that the 50 found after loading can only have come from the file.
    vd::test::setParameter (rig.processor.apvts, "gr_size", 120.0f);
    ASSERT_TRUE (rig.processor.loadPreset (take, error));
    EXPECT_NEAR (rig.processor.apvts.getRawParameterValue ("gr_size")->load(), 50.0f, 0.01f);
}

//==============================================================================
/** The editor, telling which parts of itself it was asked to paint. */
struct WatchedEditor : public VandrelEditor
{
    using VandrelEditor::VandrelEditor;

    // The clip bounds are the rectangle around what has to be redrawn, in the editor's own
    // coordinates. They are noted first, and the editor then paints as usual.
    void paint (juce::Graphics& g) override
    {
        clips.push_back (g.getClipBounds());
        VandrelEditor::paint (g);
    }

    // Any overlap counts, so a repaint of the whole window is also one of the status.
    bool paintedInto (juce::Rectangle<int> area) const
    {
        return std::any_of (clips.begin(), clips.end(), [&] (const auto& clip) { return clip.intersects (area); });
    }

    // One entry for each paint since the list was last cleared; the test empties it before every
    // change it measures.
    std::vector<juce::Rectangle<int>> clips;
};

TEST (EditorRepaintsOnScreen, TheStatusOnlyWhenWhatItShowsChanged)
{
    if (VandrelProcessor::isMidiEffectBuild)
        GTEST_SKIP();

    // Declared before the editor, which refers to it, so that it is destroyed after it.
    VandrelProcessor processor;
    juce::String error;
    ASSERT_TRUE (processor.loadVideo (vd::test::smallVideo(), error)) << error;
    WatchedEditor editor (processor);
    vd::test::ScreenPointer shown (editor);

    // Only the header's own calls from here on.
    Access::stopTicking (editor);
    // Takes the loaded video into the header now. Otherwise the first measured refresh would still
    // have that change to show and could not be quiet.
    editor.refreshHeader();

    const auto status = editor.getStatusArea();

    // The display may still be exposing the new window, and the pages' controls follow a
    // parameter's change asynchronously: wait until nothing more is painted.
    const auto waitForRest = [&]
    {
        EXPECT_TRUE (vd::test::waitUntil ([&]
        {
            // Cleared on each pass, so only a whole pass without any paint counts as rest. The
            // list is then empty when the change under test begins.
            editor.clips.clear();
            vd::test::pumpMessagesFor (150);
            return editor.clips.empty();
        }));
    };

    // A paint that should come is waited for; one that should not is given a few frames'
    // time to show itself.
    const auto repaints = [&] (const std::function<void()>& change)
    {
        waitForRest();
        change();
        return vd::test::waitUntil ([&] { return editor.paintedInto (status); }, 3000);
    };

    const auto staysQuiet = [&] (const std::function<void()>& change)
    {
        // A stray paint from the display can spoil one attempt, so several are allowed. The change
        // may therefore run more than once and has to be harmless when repeated.
        return vd::test::passesOnSomeAttempt ([&]
        {
            waitForRest();
            change();
            vd::test::pumpMessagesFor (200);
            return ! editor.paintedInto (status);
        });
    };

    // With the ticking stopped, the values written here stay as they are until the test itself
    // changes them.
    auto& snapshot = Access::snapshot (editor);
    EXPECT_TRUE (staysQuiet ([&] { editor.refreshHeader(); })) << "nothing changed";
    EXPECT_TRUE (repaints ([&] { snapshot.framePts = 2.0; editor.refreshHeader(); })) << "a new time";
    EXPECT_TRUE (staysQuiet ([&] { editor.refreshHeader(); })) << "the same time again";
    // The flag is flipped and not set to a fixed value, so it differs from what is shown whichever
    // way it started.
    EXPECT_TRUE (repaints ([&] { snapshot.playing = ! snapshot.playing; editor.refreshHeader(); })) << "the dot";
    EXPECT_TRUE (repaints ([&] { vd::test::setParameter (processor.apvts, "video_sync", 1.0f); editor.refreshHeader(); }))
        << "the sync text";

    // Only the status: the repaint reaches no further.
    std::vector<juce::Rectangle<int>> clips;
    const auto onlyTheStatus = vd::test::passesOnSomeAttempt ([&]
    {
        waitForRest();
        // Each attempt needs a time that is not yet shown. A fixed value would repaint on the
        // first attempt only and leave the later ones with nothing to see.
        snapshot.framePts += 1.0;
        editor.refreshHeader();
        vd::test::waitUntil ([&] { return ! editor.clips.empty(); }, 3000);
        // The first paint ends the wait above; this gives any further ones time to arrive before
        // the list is judged.
        vd::test::pumpMessagesFor (100);
        // Copied, because the editor's own list goes on growing with later paints and is cleared
        // at the next attempt.
        clips = editor.clips;
        // An empty list has to fail explicitly, since all_of() is true when there is nothing to
        // check.
        return ! clips.empty() && std::all_of (clips.begin(), clips.end(), [&] (const auto& clip) { return status.contains (clip); });
    });

    EXPECT_TRUE (onlyTheStatus);

    // Repeats the check on the clips of the last attempt, so that a failure names the rectangles
    // that reached too far.
    for (const auto& clip : clips)
        EXPECT_TRUE (status.contains (clip)) << clip.toString();
}

} // namespace
