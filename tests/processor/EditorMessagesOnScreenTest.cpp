#include "support/EditorRig.h"
#include "support/Fixtures.h"
#include "support/VideoFixtures.h"

// What the editor tells the user when a file fails: a message box titled "Vandrel" with
// a first line that says what was tried, then the processor's own reason. The boxes open
// on the display, so these suites take their turn on it ("OnScreen").

namespace
{

using vd::test::Access;
using vd::test::EditorRig;

constexpr auto midiEffect = VandrelProcessor::isMidiEffectBuild;

std::vector<juce::AlertWindow*> messageBoxes()
{
    std::vector<juce::AlertWindow*> found;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            found.push_back (box);

    return found;
}

/** Hears every message the editor shows, and closes the boxes it leaves open. */
class ShownMessages
{
public:
    ShownMessages()
    {
        messages().clear();
        VandrelEditor::errorObserver = [] (const juce::String& message) { messages().push_back (message); };
    }

    ~ShownMessages()
    {
        VandrelEditor::errorObserver = nullptr;
        closeAll();
    }

    static std::vector<juce::String>& messages()
    {
        static std::vector<juce::String> shown;
        return shown;
    }

    /** Waits for the one box there should be and checks its frame: titled with the
        product's name, one button with JUCE's own caption. */
    static testing::AssertionResult oneBoxIsOpen()
    {
        if (! vd::test::waitUntil ([] { return ! messageBoxes().empty(); }, 5000))
            return testing::AssertionFailure() << "no message box opened";

        const auto boxes = messageBoxes();

        if (boxes.size() != 1)
            return testing::AssertionFailure() << boxes.size() << " message boxes";

        auto* box = boxes.front();

        if (box->getName() != "Vandrel" || box->getNumButtons() != 1 || box->getButton (0)->getButtonText() != "OK")
            return testing::AssertionFailure() << "a box titled " << box->getName() << " with " << box->getNumButtons() << " buttons";

        return testing::AssertionSuccess();
    }

    static void closeAll()
    {
        for (auto* box : messageBoxes())
            box->exitModalState (0);

        vd::test::waitUntil ([] { return messageBoxes().empty(); }, 5000);
    }
};

juce::File fixture (const juce::String& name)
{
    return vd::test::fixturesFolder().getChildFile (name);
}

/** A file named as a wave that holds text. */
juce::File brokenWave()
{
    const auto file = fixture ("editor-broken.wav");

    if (! file.existsAsFile())
        file.replaceWithText ("this is no sound\n");

    return file;
}

juce::File missingVideo()   { return fixture ("editor-gone.mp4"); }
juce::File missingWave()    { return fixture ("editor-gone.wav"); }

//==============================================================================
struct MessageCase
{
    const char* name;
    juce::File (*file)();
    bool asSource;
    const char* firstLine;
    const char* midiFirstLine;     // null: the MIDI effect shows nothing (it ignores the file, or opens it as a video)
};

void PrintTo (const MessageCase& c, std::ostream* os)    { *os << c.name; }

/** What the processor itself says about the file, asked the way the editor asks it. */
juce::String reasonFor (const juce::File& file, bool asVideo)
{
    VandrelProcessor other;
    juce::String error;

    if (asVideo)
        other.loadVideo (file, error);
    else
        other.loadSample (file, error);

    return error;
}

class EditorMessagesOnScreen : public testing::TestWithParam<MessageCase> {};

TEST_P (EditorMessagesOnScreen, NameWhatFailedThenWhy)
{
    const auto& c = GetParam();
    EditorRig rig;
    ShownMessages shown;
    const auto file = c.file();

    rig.editor->loadFile (file, c.asSource);
    const juce::String firstLine (midiEffect ? c.midiFirstLine : c.firstLine);

    if (firstLine.isEmpty())
    {
        vd::test::pumpMessagesFor (200);
        EXPECT_TRUE (ShownMessages::messages().empty());
        EXPECT_TRUE (messageBoxes().empty());
        return;
    }

    const auto asVideo = firstLine == "Could not load the video.";
    const auto reason = reasonFor (file, asVideo);
    ASSERT_TRUE (reason.isNotEmpty());

    EXPECT_EQ (ShownMessages::messages(), std::vector<juce::String> { firstLine + "\n" + reason });
    EXPECT_TRUE (ShownMessages::oneBoxIsOpen());

    // The editor goes on behind the box, and its header tells what came of the file.
    if (asVideo)
    {
        EXPECT_EQ (rig.videoChip().getTitle(), file.getFileNameWithoutExtension());
        EXPECT_EQ (rig.videoChip().getCaption(), file.existsAsFile() ? "Cannot be read" : "File not found");
        EXPECT_TRUE (rig.removeChip().isVisible());
        EXPECT_FALSE (Access::hasVideo (*rig.editor));
    }
    else
    {
        EXPECT_EQ (rig.sampleChip().getTitle(), "Load sample") << "no sample came of it";
    }

    EXPECT_TRUE (Access::isTicking (*rig.editor));
}

INSTANTIATE_TEST_SUITE_P (Failures, EditorMessagesOnScreen, testing::ValuesIn (std::vector<MessageCase> {
    { "MissingVideo", missingVideo, false, "Could not load the video.", "Could not load the video." },
    { "TextNamedAsVideo", vd::test::textFileNamedAsVideo, false, "Could not load the video.", "Could not load the video." },
    { "BrokenWave", brokenWave, false, "Could not load the sample.", nullptr },
    { "MissingWave", missingWave, false, "Could not load the sample.", nullptr },
    { "SilentVideoAsSource", vd::test::silentVideo, true, "Could not use this file as granular source.", nullptr },
    { "BrokenWaveAsSource", brokenWave, true, "Could not use this file as granular source.", nullptr },
    { "MissingVideoAsSource", missingVideo, true, "Could not use this file as granular source.", "Could not load the video." } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// The box is the editor's: drawn in its look (the card colour, its text colour and
// fonts, its buttons) and centred over its window, wherever that window stands.
TEST (EditorMessageBoxOnScreen, WearsTheEditorsLookCentredOverIt)
{
    using vd::ui::LookAndFeel;
    namespace colours = vd::ui::colours;

    EditorRig rig;
    ShownMessages shown;
    rig.editor->setTopLeftPosition (40, 170);
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);

    rig.editor->loadFile (vd::test::textFileNamedAsVideo(), false);
    ASSERT_TRUE (ShownMessages::oneBoxIsOpen());
    auto* box = messageBoxes().front();

    EXPECT_EQ (&box->getLookAndFeel(), &rig.editor->getLookAndFeel());
    const auto centre = rig.editor->getScreenBounds().getCentre();
    EXPECT_NEAR (box->getScreenBounds().getCentreX(), centre.x, 1);
    EXPECT_NEAR (box->getScreenBounds().getCentreY(), centre.y, 1);

    const auto image = box->createComponentSnapshot (box->getLocalBounds());
    EXPECT_TRUE (vd::test::coloursNear (image.getPixelAt (6, box->getHeight() / 2), colours::card, 1)) << "the card behind the text";

    const auto runs = vd::test::textOf (*box);
    const auto* title = vd::test::findRun (runs, LookAndFeel::font (16.0f, vd::ui::Weight::bold), "Vandrel");
    const auto* firstLine = vd::test::findRun (runs, LookAndFeel::font (13.0f), "Could not load the video.");
    const auto* button = vd::test::findRun (runs, vd::test::captionFont (9.0f), "OK");
    ASSERT_NE (title, nullptr) << "the title in the look's title font";
    ASSERT_NE (firstLine, nullptr) << "the message in the look's message font";
    ASSERT_NE (button, nullptr) << "the button in the look's capitals";
    EXPECT_TRUE (vd::test::coloursNear (title->colour, colours::textPrimary, 0));
    EXPECT_TRUE (vd::test::coloursNear (firstLine->colour, colours::textPrimary, 0));

    // The button sits inside the box, under the text.
    auto* ok = box->getButton (0);
    EXPECT_TRUE (box->getLocalBounds().contains (ok->getBounds()));
    EXPECT_GT (ok->getY(), (int) firstLine->positions.front().y);
}

//==============================================================================
class EditorPresetMessagesOnScreen : public testing::Test
{
protected:
    vd::test::ScopedHome home;
    EditorRig rig;
    ShownMessages shown;
};

TEST_F (EditorPresetMessagesOnScreen, APresetThatCannotBeLoaded)
{
    const auto notAPreset = home.get().getChildFile ("Not a preset.vdpreset");
    notAPreset.replaceWithText ("<Something/>");
    const auto missing = home.get().getChildFile ("Missing.vdpreset");

    for (const auto& file : { notAPreset, missing })
    {
        juce::String reason;
        VandrelProcessor().loadPreset (file, reason);

        ShownMessages::messages().clear();
        rig.editor->loadPreset (file);
        EXPECT_EQ (ShownMessages::messages(), std::vector<juce::String> { "Could not load the preset.\n" + reason });
        EXPECT_TRUE (ShownMessages::oneBoxIsOpen());
        ShownMessages::closeAll();
    }

    EXPECT_TRUE (rig.processor.currentPresetName.isEmpty());
}

TEST_F (EditorPresetMessagesOnScreen, APresetThatCannotBeSaved)
{
    // A file stands where the preset's folder would have to be made.
    const auto blocked = home.get().getChildFile ("blocked");
    blocked.replaceWithText ("in the way");
    const auto target = blocked.getChildFile ("Take.vdpreset");

    juce::String reason;
    VandrelProcessor().savePreset (target, reason);

    rig.editor->savePreset (target);
    EXPECT_EQ (ShownMessages::messages(), std::vector<juce::String> { "Could not save the preset.\n" + reason });
    EXPECT_TRUE (ShownMessages::oneBoxIsOpen());
    EXPECT_TRUE (rig.processor.currentPresetName.isEmpty());
    EXPECT_EQ (rig.presetChip().getCaption(), juce::String::fromUTF8 ("Save  \xc2\xb7  Load"));
}

//==============================================================================
// Every kind of box the editor opens: an error, and the question asked before a preset
// is replaced.
struct BoxCase
{
    const char* name;
    const char* picture;
    void (*open) (VandrelEditor&);
};

void PrintTo (const BoxCase& c, std::ostream* os)    { *os << c.name; }

void failToLoadAVideo (VandrelEditor& editor)
{
    editor.loadFile (vd::test::textFileNamedAsVideo(), false);
}

void replaceAPreset (VandrelEditor& editor)
{
    const auto folder = VandrelProcessor::getPresetFolder();
    folder.createDirectory();
    editor.savePreset (folder.getChildFile ("Take.vdpreset"));
    editor.savePreset (folder.getChildFile ("Take"));
}

class EditorMessageBoxesOnScreen : public testing::TestWithParam<BoxCase>
{
protected:
    EditorMessageBoxesOnScreen()
    {
        rig.editor->setTopLeftPosition (40, 170);
        rig.editor->addToDesktop (0);
        rig.editor->setVisible (true);
    }

    /** Opens the case's box and waits until it shows on the desktop; null if it does not. */
    juce::AlertWindow* openBox()
    {
        GetParam().open (*rig.editor);

        const auto shownBox = []
        {
            const auto boxes = messageBoxes();
            return boxes.size() == 1 && boxes.front()->isShowing() ? boxes.front() : nullptr;
        };

        vd::test::waitUntil ([&] { return shownBox() != nullptr; }, 5000);
        return shownBox();
    }

    vd::test::ScopedHome home;
    EditorRig rig;
    ShownMessages shown;
};

// A host may close the editor while a box of it is open: the box, dressed in the editor's
// look, is hidden at once and lets go of that look, not at some later message.
TEST_P (EditorMessageBoxesOnScreen, GoWithTheirEditor)
{
    const juce::Component::SafePointer<juce::AlertWindow> box (openBox());
    ASSERT_NE (box, nullptr);
    const auto* editorsLook = &rig.editor->getLookAndFeel();
    ASSERT_EQ (&box->getLookAndFeel(), editorsLook);

    rig.editor.reset();

    // No message has run since: a box still on the desktop waits to be deleted.
    for (auto* left : messageBoxes())
    {
        EXPECT_FALSE (left->isVisible());
        EXPECT_NE (&left->getLookAndFeel(), editorsLook);
    }

    EXPECT_TRUE (vd::test::waitUntil ([] { return messageBoxes().empty(); }, 2000));
}

// Drawn in the palette alone, with no icon of the framework's and its text centred, no
// room kept for one.
TEST_P (EditorMessageBoxesOnScreen, ShowNoIconOnlyThePalette)
{
    namespace colours = vd::ui::colours;
    auto* box = openBox();
    ASSERT_NE (box, nullptr);

    const auto image = box->createComponentSnapshot (box->getLocalBounds());
    vd::test::saveEditorImage (image, GetParam().picture);

    // Inside the rounded corners, which stay transparent, only blends of the card and the
    // text: no colour of an icon.
    const auto stray = vd::test::boundsOfPixels (image, [] (juce::Colour pixel)
    {
        return pixel.isOpaque() && vd::test::distanceFromBlend (pixel, colours::card, colours::textPrimary) > 12;
    });
    EXPECT_TRUE (stray.isEmpty()) << "pixels out of the palette within " << stray.toString();

    const auto titleFont = vd::ui::LookAndFeel::font (16.0f, vd::ui::Weight::bold);
    const auto runs = vd::test::textOf (*box);
    const auto* title = vd::test::findRun (runs, titleFont, "Vandrel");
    ASSERT_NE (title, nullptr);
    const auto titleCentre = title->positions.front().x + juce::GlyphArrangement::getStringWidth (titleFont, "Vandrel") / 2.0f;
    EXPECT_NEAR (titleCentre, (float) box->getWidth() / 2.0f, 2.0f);
}

INSTANTIATE_TEST_SUITE_P (Boxes, EditorMessageBoxesOnScreen, testing::Values (
    BoxCase { "Error", "message-box-failed-load", failToLoadAVideo },
    BoxCase { "Question", "message-box-replace-preset", replaceAPreset }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

} // namespace
