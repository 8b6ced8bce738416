#pragma once

#include "core/PluginProcessor.h"
#include "editor/BarInspector.h"
#include "editor/CcMapPanel.h"
#include "editor/ChipButton.h"
#include "editor/GranularHero.h"
#include "editor/LookAndFeel.h"
#include "editor/ParameterPage.h"
#include "editor/VideoCanvas.h"
#include "editor/ViewSwitch.h"
#include "video/ScanSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

/** The instrument's window: a header with the product's mark, the view switch, the file
    and preset chips and the playback status; below it the Video view (video canvas and
    bar inspector, with the scan and controller-map pages) or the Granular view (the
    granular picture, with the grain, modulation and effect pages).

    It owns every component of the window, refreshes them 30 times a second from one copy
    of the analyser's snapshot, and turns the user's file actions (chips, dialogs, drops)
    into calls of the processor. The MIDI effect has no Granular view, no view switch and
    no sample chip. Message thread only. */
class VandrelEditor : public juce::AudioProcessorEditor,
                      private juce::Timer
{
public:
    explicit VandrelEditor (VandrelProcessor& processorToEdit);
    ~VandrelEditor() override;

    /** Shows the Video view (0) or the Granular view (1); other values are limited to the
        views there are. The processor remembers the choice for the next editor. */
    void setView (int v);

    /** Updates the chips and the status texts from the processor, the decoder and the last
        snapshot; lays the header out again only when a chip's width changed, and repaints
        the status only when something it shows changed. */
    void refreshHeader();

    /** Where the playback status is drawn: the header's right end. */
    juce::Rectangle<int> getStatusArea() const;

    /** The rounded card at the bottom that holds the view's tab set. */
    juce::Rectangle<int> getBottomCard() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows bar `bar` (0..3) on the canvas and in the inspector. */
    void selectBar (int bar);

    /** Loads a chosen or dropped file by its type: as the granular source when `asSource`
        (a video gives its soundtrack), else a video as the video and an audio file as the
        sample. Other files are ignored. A failure is shown in a message box. */
    void loadFile (const juce::File& file, bool asSource);

    /** Whether `loadFile` does anything with a file of this type in this build. */
    static bool canLoad (const juce::File& file);

    /** Shows `message` in a message box titled with the product's name, in the editor's
        look and centred over it; the editor goes on running behind it. */
    void showError (const juce::String& message);

    /** Told every message `showError` shows, before the box opens; for tests. */
    using ErrorObserver = void (*) (const juce::String& message);
    static ErrorObserver errorObserver;

    /** The dialogs, each opened asynchronously; a result that arrives after the editor
        has gone is dropped. */
    void chooseVideo();
    void chooseSample();
    void savePresetAs();

    /** What the save dialog does with its result: saves the sound as `chosen` with the
        preset extension, asking first when that replaces another file than the one the
        dialog already warned about. */
    void savePreset (const juce::File& chosen);

    /** Applies the preset in `file`; a failure is shown in a message box. */
    void loadPreset (const juce::File& file);

    /** Opens the presets chip's menu: saving, and the presets in the preset folder. */
    void showPresetMenu();

    /** Carries out the presets menu's `result` for the list the menu was made from. */
    void applyPresetMenuResult (int result, const juce::Array<juce::File>& presets);

private:
    friend struct VandrelEditorTestAccess;

    void timerCallback() override;

    /** Opens the open dialog in the folder of `current`; a file it picks goes to `loadFile`. */
    void chooseFileToLoad (const juce::String& title, const juce::File& current,
                           const juce::String& patterns, bool asSource);
    void writePreset (const juce::File& file);
    juce::String presetCaption() const;

    /** Opens a message box over the editor, in the editor's look; it closes and is hidden
        when the editor goes. */
    void showMessageBox (const juce::MessageBoxOptions& options, std::function<void (int)> onResult = {});

    VandrelProcessor& processor;
    vd::ui::LookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow;
    vd::ui::ViewSwitch viewSwitch;
    vd::ui::ChipButton videoChip { vd::ui::Icon::video };
    vd::ui::ChipButton removeVideoChip { vd::ui::Icon::close };
    vd::ui::ChipButton sampleChip { vd::ui::Icon::waveform };
    vd::ui::ChipButton presetChip { vd::ui::Icon::stack };
    vd::ui::VideoCanvas canvas;
    vd::ui::BarInspector inspector;
    juce::TabbedComponent scanTabs { juce::TabbedButtonBar::TabsAtTop };
    std::unique_ptr<vd::ui::ParameterPage> scanPage;
    std::unique_ptr<vd::ui::CcMapPanel> ccPage;
    std::unique_ptr<vd::ui::GranularHero> hero;
    juce::TabbedComponent granularTabs { juce::TabbedButtonBar::TabsAtTop };
    std::unique_ptr<vd::ui::ParameterPage> grainsPage, modulationPage, effectsPage;
    int view = 0;
    std::unique_ptr<juce::FileChooser> chooser;
    vd::ScanSnapshot guiSnapshot {};
    juce::Image iconImage;
    juce::String timeText, durationText, syncText;
    bool hasVideo = false;
    bool statusPlaying = false;
    std::map<int, juce::ScopedMessageBox> messageBoxes;   // open boxes, by the number each was opened as
    int messageBoxesOpened = 0;
    bool presetMenuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelEditor)
};
