/*
 * Lets tests look inside a live editor and drive it without waiting for real time. The struct has
 * no state of its own: each function takes the editor and forwards to one member, so references
 * and pointers stay valid only as long as that editor and the part they name. Members the editor
 * keeps private are reachable only while it names this struct, in the global namespace, as a
 * friend.
 */
#pragma once

#include "editor/PluginEditor.h"

/** What the editor keeps to itself, opened for tests: its components, the view, the
    snapshot its header reads, the status it last stored, and one tick of its timer. */
struct VandrelEditorTestAccess
{
    static int view (const VandrelEditor& e)                                { return e.view; }

    static vd::ui::ViewSwitch& viewSwitch (VandrelEditor& e)                { return e.viewSwitch; }
    static vd::ui::ChipButton& videoChip (VandrelEditor& e)                 { return e.videoChip; }
    static vd::ui::ChipButton& removeVideoChip (VandrelEditor& e)           { return e.removeVideoChip; }
    static vd::ui::ChipButton& sampleChip (VandrelEditor& e)                { return e.sampleChip; }
    static vd::ui::ChipButton& presetChip (VandrelEditor& e)                { return e.presetChip; }
    static vd::ui::VideoCanvas& canvas (VandrelEditor& e)                   { return e.canvas; }
    static vd::ui::BarInspector& inspector (VandrelEditor& e)               { return e.inspector; }
    static juce::TabbedComponent& scanTabs (VandrelEditor& e)               { return e.scanTabs; }
    static juce::TabbedComponent& granularTabs (VandrelEditor& e)           { return e.granularTabs; }
    /* The pages come back as raw pointers from owning members: the editor keeps ownership, and a
       page it does not hold gives null, so check before use. */
    static vd::ui::ParameterPage* scanPage (VandrelEditor& e)               { return e.scanPage.get(); }
    static vd::ui::CcMapPanel* ccPage (VandrelEditor& e)                    { return e.ccPage.get(); }
    static vd::ui::GranularHero* hero (VandrelEditor& e)                    { return e.hero.get(); }
    static vd::ui::ParameterPage* grainsPage (VandrelEditor& e)             { return e.grainsPage.get(); }
    static vd::ui::ParameterPage* modulationPage (VandrelEditor& e)         { return e.modulationPage.get(); }
    static vd::ui::ParameterPage* effectsPage (VandrelEditor& e)            { return e.effectsPage.get(); }
    static const juce::Image& iconImage (const VandrelEditor& e)            { return e.iconImage; }

    /* Returned by mutable reference, so a test can write values into the snapshot and then call
       tick to run the editor's timer code. */
    static vd::ScanSnapshot& snapshot (VandrelEditor& e)                    { return e.guiSnapshot; }
    static const juce::String& timeText (const VandrelEditor& e)            { return e.timeText; }
    static const juce::String& durationText (const VandrelEditor& e)        { return e.durationText; }
    static const juce::String& syncText (const VandrelEditor& e)            { return e.syncText; }
    static bool hasVideo (const VandrelEditor& e)                           { return e.hasVideo; }
    static bool statusPlaying (const VandrelEditor& e)                      { return e.statusPlaying; }

    /* Runs the callback at once on the calling thread, whether or not the timer is running. */
    static void tick (VandrelEditor& e)                                     { e.timerCallback(); }
    static bool isTicking (const VandrelEditor& e)                          { return e.isTimerRunning(); }
    /* Keeps the real timer from adding ticks between a test's own calls to tick while messages are
       dispatched. */
    static void stopTicking (VandrelEditor& e)                              { e.stopTimer(); }
    /* In milliseconds, and 0 while the timer is stopped. */
    static int tickInterval (const VandrelEditor& e)                        { return e.getTimerInterval(); }
};
