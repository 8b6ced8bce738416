/*
 * Builds the plug-in's window and keeps it in step with the processor: a header of chips, an upper
 * body and a card of tabbed parameter pages below it. The constructor wires the callbacks of the
 * chips and views to methods that change the processor and then refresh the header. From then on a
 * timer copies one analyser snapshot per tick, hands it to the view on show and updates the header
 * from it. File dialogs, message boxes and the preset menu run asynchronously, so their callbacks
 * hold a safe pointer and return at once when the editor has gone. The processor keeps the chosen
 * view, so a new editor can start from it.
 */
#include "editor/PluginEditor.h"

#include "core/PresetFile.h"
#include "editor/PresetMenu.h"

#include <VandrelAssets.h>

#include <cmath>

namespace
{
    namespace colours = vd::ui::colours;
    using vd::ui::LookAndFeel;

    // Window
    constexpr int defaultWidth = 1200, defaultHeight = 800;
    // The smallest height equals the default height, so a new window can shrink in width, by 100
    // pixels, but not in height.
    constexpr int minimumWidth = 1100, minimumHeight = 800;
    constexpr int maximumWidth = 2000, maximumHeight = 1400;
    constexpr int ticksPerSecond = 30;
    constexpr int tooltipDelayMs = 700;

    // Header
    constexpr int headerHeight = 56;
    constexpr int margin = 14;                 // left, right and below the card
    constexpr int titleZoneWidth = 236;
    // Wider than the 180 pixels drawn, which leaves at least 12 pixels between the last chip and
    // the status text.
    constexpr int statusZoneWidth = 192;       // kept free in the layout
    constexpr int statusAreaWidth = 180;       // drawn and repainted
    constexpr int markSize = 40;
    constexpr int markGap = 8;
    constexpr int chipHeight = 38;
    constexpr int viewSwitchHeight = 30;
    constexpr int removeChipSize = 30;
    // Half the difference between the two heights, (38 - 30) / 2 = 4, which centres the small chip
    // on the row. It has to follow any change to chipHeight or removeChipSize.
    constexpr int removeChipDrop = 4;          // below the chip row's top
    constexpr int widestVideoChip = 280;
    constexpr int widestSampleChip = 260;
    constexpr int gapBeforePresets = 16;
    constexpr int gapAfterViewSwitch = 28;
    constexpr int gapBeforeSample = 10;

    // Body
    constexpr int bodyGap = 12;                // above the card, and between canvas and inspector
    constexpr int widestInspector = 404;
    constexpr int highestCard = 292;
    constexpr float cardCorner = 10.0f;
    constexpr int tabInsetSide = 16;
    constexpr int tabInsetTop = 4;
    constexpr int tabInsetBottom = 10;
    constexpr int tabBarDepth = 34;

    // Header text
    constexpr float nameSize = 19.0f;
    constexpr float nameTracking = 0.01f;
    constexpr float subtitleSize = 8.0f;
    constexpr int subtitleHeight = 12;
    // In a header of 56 pixels the middle is 28: the upper row ends at 30, the lower one starts at
    // 32 and ends at 44. Title and status use the same two values, so their lines stay level
    // across the window.
    constexpr int upperRowExtra = 2;           // the upper row reaches this far below the middle
    constexpr int lowerRowGap = 4;             // the lower row starts this far below the middle
    constexpr float timeSize = 16.0f;
    constexpr float timeTracking = 0.02f;
    constexpr float durationSize = 12.5f;
    constexpr float durationRoom = 2.0f;
    constexpr int statusRightInset = 4;
    constexpr float syncSize = 8.0f;
    constexpr float dotGap = 10.0f;            // from the dot's centre to the sync text
    constexpr float dotDrop = 6.0f;            // from the lower row's top to the dot's centre
    constexpr float playingDot = 5.0f;
    constexpr float restingDot = 4.2f;
    constexpr float restingDotLine = 1.0f;

    // Presets chip: longer preset names are shortened in its caption, so that the chip
    // leaves the header room for the others.
    constexpr int longestPresetCaption = 22;

    const juce::String productName { "Vandrel" };
    const juce::String separator { juce::CharPointer_UTF8 ("  \xc2\xb7  ") };     // two spaces, a middle dot, two spaces
    const juce::String times { juce::CharPointer_UTF8 ("\xc3\x97") };             // the multiplication sign
    const juce::String arrow { juce::CharPointer_UTF8 (" \xe2\x86\x92 ") };       // a space, an arrow, a space
    const juce::String ellipsis { juce::CharPointer_UTF8 ("\xe2\x80\xa6") };
    const juce::String defaultPresetName { "My preset" };

    /** Minutes and seconds to the hundredth: "01:15.50". The time is rounded to hundredths
        before it is split, so that 59.999 s reads 01:00.00 rather than 00:60.00. */
    juce::String formatTime (double seconds)
    {
        // A time that is not finite, or is below zero, reads 00:00.00. There is no hours field, so
        // the minutes run on: 3725 s gives "62:05.00".
        const auto t = std::isfinite (seconds) ? std::round (juce::jmax (seconds, 0.0) * 100.0) / 100.0 : 0.0;
        const auto minutes = (int) (t / 60.0);
        return juce::String::formatted ("%02d:%05.2f", minutes, t - 60.0 * minutes);
    }

    /** A sample's title: its name up to the last dot, or the whole name when it holds no
        dot or nothing would be left before it (".wav"). */
    juce::String sampleTitle (const juce::String& name)
    {
        // Just the last extension goes: "loop.v2.wav" becomes "loop.v2".
        const auto stem = name.upToLastOccurrenceOf (".", false, false);
        return stem.isNotEmpty() ? stem : name;
    }

    // The caller owns the page and has to keep it for as long as a tab shows it, because the tabs
    // do not. Sections are added in the order of the list.
    std::unique_ptr<vd::ui::ParameterPage> makePage (juce::AudioProcessorValueTreeState& state,
                                                     std::initializer_list<std::pair<juce::String, juce::StringArray>> sections)
    {
        auto page = std::make_unique<vd::ui::ParameterPage> (state, nullptr, 0);

        for (const auto& [title, ids] : sections)
            page->panel.addSection (title, ids);

        return page;
    }

    void addPage (juce::TabbedComponent& tabs, const juce::String& name, juce::Component& page)
    {
        // The last argument tells the tabs not to delete the page, which a unique_ptr of the
        // editor owns. The transparent background lets the card painted by the editor show through
        // behind the controls.
        tabs.addTab (name, juce::Colours::transparentBlack, &page, false);
    }
}

// Shared by every editor in the process and null until someone sets it. showError calls it with
// the message before the box opens.
VandrelEditor::ErrorObserver VandrelEditor::errorObserver = nullptr;

//==============================================================================
VandrelEditor::VandrelEditor (VandrelProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processor (processorToEdit),
      tooltipWindow (nullptr, tooltipDelayMs),
      viewSwitch ({ "Video", "Granular" }),
      canvas (processorToEdit.apvts, processorToEdit.decoder),
      inspector (processorToEdit.apvts)
{
    constexpr auto midiEffect = VandrelProcessor::isMidiEffectBuild;
    auto& state = processor.apvts;

    // The look first, so that every child, the tooltips among them, is drawn in it.
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);   // paint fills every pixel: nothing behind the editor needs painting
    // The tooltip window was constructed without a parent. As a child of the editor it finds the
    // editor's look through its parent, and it stays hidden until it has a tip to show.
    addChildComponent (tooltipWindow);
    iconImage = juce::ImageCache::getFromMemory (VandrelAssets::iconmark_png, VandrelAssets::iconmark_pngSize);

    viewSwitch.onChange = [this] (int index) { setView (index); };
    videoChip.onClick = [this] { chooseVideo(); };
    // Refreshes the header at once, so that the chips do not show the old video until the next
    // tick.
    removeVideoChip.onClick = [this]
    {
        processor.unloadVideo();
        refreshHeader();
    };
    sampleChip.onClick = [this] { chooseSample(); };
    presetChip.onClick = [this] { showPresetMenu(); };

    videoChip.setTooltip ("Load a video (or drop one on the stage)");
    removeVideoChip.setTooltip ("Remove the video");
    sampleChip.setTooltip ("Load the granular source sample");
    presetChip.setTooltip ("Save the sound as a preset, or load one");
    removeVideoChip.setText ({}, {});

    // In the MIDI effect build these two are never made visible, and resized gives header space to
    // them only when they are visible.
    if (! midiEffect)
    {
        addAndMakeVisible (viewSwitch);
        addAndMakeVisible (sampleChip);
    }

    addAndMakeVisible (videoChip);
    // Starts hidden; refreshHeader shows it as soon as there is a video, or the name of one, to
    // remove.
    addChildComponent (removeVideoChip);
    addAndMakeVisible (presetChip);

    // Canvas and inspector both report a chosen bar to selectBar, which sets it in both, so
    // neither has to know about the other.
    canvas.onBarSelected = [this] (int bar) { selectBar (bar); };
    // The target of a drop decides its use: here a video file becomes the video, while the same
    // file dropped on the granular view goes in as the source sample.
    canvas.onFileDropped = [this] (const juce::File& file) { loadFile (file, false); };
    inspector.onBarSelected = [this] (int bar) { selectBar (bar); };
    addChildComponent (canvas);
    addChildComponent (inspector);

    scanPage = makePage (state, {
        { "Video", { "video_sync", "video_speed", "video_offset", "video_loop", "video_play" } },
        { "Scan", { "scan_width", "scan_smooth", "scan_hysteresis" } },
        { "Pitch", { "midi_on", "midi_root", "midi_scale", "midi_pitch_src", "midi_low", "midi_high" } },
        { "Trigger", { "midi_trigger", "midi_grid", "midi_gate", "midi_maxpoly", "midi_thru" } },
        { "Velocity", { "midi_vel_src", "midi_vel_min", "midi_vel_max" } } });
    ccPage = std::make_unique<vd::ui::CcMapPanel> (state);
    scanTabs.setTabBarDepth (tabBarDepth);
    scanTabs.setOutline (0);
    addPage (scanTabs, "Scan & MIDI", *scanPage);
    addPage (scanTabs, "CC Map", *ccPage);
    addChildComponent (scanTabs);

    // From here on a non-null hero is the sign that the granular view exists; setView,
    // timerCallback and resized test the pointer and not the build flag.
    if (! midiEffect)
    {
        hero = std::make_unique<vd::ui::GranularHero> (processor);
        hero->onFileDropped = [this] (const juce::File& file) { loadFile (file, true); };
        hero->onOpenVideoView = [this] { setView (0); };
        addChildComponent (*hero);

        grainsPage = makePage (state, {
            { "Engine", { "gr_on", "gr_source", "gr_mode", "gr_follow", "gr_gain" } },
            { "Grains", { "gr_size", "gr_density", "gr_position", "gr_spray", "gr_pitch", "gr_pitch_rand",
                          "gr_pan_spread", "gr_reverse" } },
            { "Envelope", { "gr_attack", "gr_release" } },
            { "Output", { "out_gain" } } });
        modulationPage = makePage (state, {
            { "Source", { "mod_bar" } },
            { "Motion" + arrow + "Grains", { "mod_density", "mod_size", "mod_position", "mod_pan", "mod_pitch" } },
            { "Colour" + arrow + "Tone & Space", { "mod_cutoff", "mod_reso", "mod_delay", "mod_reverb" } } });
        effectsPage = makePage (state, {
            { "Filter", { "flt_on", "flt_type", "flt_cutoff", "flt_reso" } },
            { "Delay", { "dly_on", "dly_div", "dly_pingpong", "dly_feedback", "dly_mix" } },
            { "Reverb", { "rev_on", "rev_size", "rev_damp", "rev_mix", "rev_shimmer" } } });
        granularTabs.setTabBarDepth (tabBarDepth);
        granularTabs.setOutline (0);
        addPage (granularTabs, "Grains", *grainsPage);
        addPage (granularTabs, "Modulation", *modulationPage);
        addPage (granularTabs, "Effects", *effectsPage);
        addChildComponent (granularTabs);
    }

    // The limits go in before the first size. setSize runs resized, which reaches into the
    // children and pages, so it has to come after they are created.
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setSize (defaultWidth, defaultHeight);

    // Brings back the view the processor remembers, clamped to what this build offers. The header
    // is filled next, and the timer starts last, so that the first tick finds everything in place.
    setView (processor.editorView);
    refreshHeader();
    startTimerHz (ticksPerSecond);
}

VandrelEditor::~VandrelEditor()
{
    // No tick may reach the children while they are being taken apart.
    stopTimer();

    // What the editor opened on the desktop goes with it: its boxes and its menu. A
    // closed box waits for a later message to be deleted; the look, which goes with the
    // editor, hides it at once and lets go of it.
    messageBoxes.clear();

    // The call closes every active popup menu, whoever opened it, so it is made only while the
    // editor's own preset menu is up.
    if (presetMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();

    // The tabs point to pages that they do not own, so they let go of them before the page
    // pointers are destroyed. In the MIDI effect build granularTabs is empty and clearing it does
    // nothing.
    scanTabs.clearTabs();
    granularTabs.clearTabs();
    // JUCE requires that no component still refers to a look when that look is destroyed, and this
    // one is a member of the editor.
    setLookAndFeel (nullptr);
}

//==============================================================================
void VandrelEditor::setView (int v)
{
    // With a granular view the range is 0 to 1, so 5 becomes 1; without one every value becomes 0.
    // The clamped value goes back to the processor for the next editor.
    view = juce::jlimit (0, hero != nullptr ? 1 : 0, v);
    processor.editorView = view;
    // Sent without notification, because the switch's onChange calls this method and would
    // otherwise start it again.
    viewSwitch.setSelected (view, juce::dontSendNotification);

    canvas.setVisible (view == 0);
    inspector.setVisible (view == 0);
    scanTabs.setVisible (view == 0);

    if (hero != nullptr)
    {
        hero->setVisible (view != 0);
        granularTabs.setVisible (view != 0);
    }

    // The window's size has not changed, so JUCE does not call this by itself. It is needed
    // because resized places the components of the current view only; those of the other view keep
    // the bounds they had when last shown.
    resized();
    repaint();
}

// Runs about 30 times a second on the message thread. The snapshot is copied once per tick, so the
// view and the header's time show the same moment.
void VandrelEditor::timerCallback()
{
    processor.analyzer.copyGuiSnapshot (guiSnapshot);

    if (view != 0 && hero != nullptr)
    {
        hero->update (guiSnapshot);
    }
    else
    {
        canvas.update (guiSnapshot);
        inspector.update (guiSnapshot);

        // The CC page gets snapshots only while its tab is in front; after a switch to that tab it
        // catches up on the next tick.
        if (scanTabs.getCurrentContentComponent() == ccPage.get())
            ccPage->update (guiSnapshot);
    }

    refreshHeader();
}

juce::String VandrelEditor::presetCaption() const
{
    const auto& name = processor.currentPresetName;

    if (name.isEmpty())
        return "Save" + separator + "Load";

    // The ellipsis counts towards the limit of 22: a name of 23 characters keeps its first 21 and
    // gains one. Trimming avoids a space just before the ellipsis when the cut falls after a word.
    if (name.length() > longestPresetCaption)
        return name.substring (0, longestPresetCaption - 1).trimEnd() + ellipsis;

    return name;
}

// Called on every tick and directly after loads, saves and removals. It compares the processor's
// state with what the header shows and touches only what differs, which keeps an idle tick cheap.
void VandrelEditor::refreshHeader()
{
    const auto info = processor.decoder.getInfo();
    const auto file = processor.getVideoFile();
    auto needsLayout = false;

    // Sets a chip's lines and notes whether its width changed with them. Measuring text
    // is the dearest part of a tick, and a chip's width follows from its lines alone: lines
    // that stay as they are need no measuring.
    const auto setChip = [&needsLayout] (vd::ui::ChipButton& chip, const juce::String& title, const juce::String& caption)
    {
        if (chip.getTitle() == title && chip.getCaption() == caption)
            return;

        // The old width has to be taken before setText replaces the lines it follows from. A
        // change that leaves the width alone, as one digit for another may do, causes no new
        // layout.
        const auto before = chip.getIdealWidth();
        chip.setText (title, caption);
        needsLayout = needsLayout || chip.getIdealWidth() != before;
    };

    // Three cases: an open video shows its data, such as "1920×1080  ·  25.00 fps  ·  12.3 s"; a
    // remembered file that is not open shows why, depending on whether it still exists on disk;
    // with neither, the chip invites a load.
    if (info.valid)
        setChip (videoChip, file.getFileNameWithoutExtension(),
                 juce::String (info.sourceWidth) + times + juce::String (info.sourceHeight)
                     + separator + juce::String (info.fps, 2) + " fps"
                     + separator + juce::String (info.duration, 1) + " s");
    else if (file != juce::File())
        setChip (videoChip, file.getFileNameWithoutExtension(), file.existsAsFile() ? "Cannot be read" : "File not found");
    else
        setChip (videoChip, "Load video", "MP4" + separator + "MOV" + separator + "M4V");

    // A file that is missing or cannot be read counts as removable too, so the user can get rid of
    // its name. Showing or hiding the chip shifts the sample chip beside it, hence the new layout.
    if (const auto removable = info.valid || file != juce::File(); removeVideoChip.isVisible() != removable)
    {
        removeVideoChip.setVisible (removable);
        needsLayout = true;
    }

    if (! VandrelProcessor::isMidiEffectBuild)
    {
        const auto name = processor.getSampleName();

        if (name.isNotEmpty())
            setChip (sampleChip, sampleTitle (name), "Granular source");
        else
            setChip (sampleChip, "Load sample", "WAV" + separator + "AIFF" + separator + "FLAC");
    }

    setChip (presetChip, "Presets", presetCaption());

    // One layout serves all the chips changed above, however many there are.
    if (needsLayout)
        resized();

    const auto newTime = formatTime (guiSnapshot.framePts);
    const auto newDuration = formatTime (info.duration);
    // Host sync in the snapshot takes precedence. Without it, the note about the missing host
    // appears only when video_sync reads 0.
    const auto newSync = guiSnapshot.hostSynced ? juce::String ("Host sync")
                       : vd::readInt (processor.refs.video_sync) == 0 ? juce::String ("Free run  (no host)")
                                                                       : juce::String ("Free run");

    // The fields set here are what paint draws from, so they change together with the repaint.
    // Comparing the formatted texts skips changes of the time too small to show. hasVideo is part
    // of the test because the status has to be erased when the video goes.
    if (newTime != timeText || newDuration != durationText || newSync != syncText
        || info.valid != hasVideo || guiSnapshot.playing != statusPlaying)
    {
        timeText = newTime;
        durationText = newDuration;
        syncText = newSync;
        hasVideo = info.valid;
        statusPlaying = guiSnapshot.playing;
        repaint (getStatusArea());
    }
}

//==============================================================================
juce::Rectangle<int> VandrelEditor::getStatusArea() const
{
    // Both the repaint in refreshHeader and the drawing in paint use this area, so whatever is
    // drawn for the status has to stay inside it. At a width of 1200 it runs from x = 1006 to
    // 1186.
    auto strip = getLocalBounds().withHeight (juce::jmin (getHeight(), headerHeight));
    strip = strip.withTrimmedLeft (margin).withWidth (juce::jmax (0, getWidth() - 2 * margin));
    return strip.removeFromRight (juce::jmin (statusAreaWidth, strip.getWidth()));
}

juce::Rectangle<int> VandrelEditor::getBottomCard() const
{
    // At 1200 by 800 the card starts at y = 800 - 14 - 292 = 494 and is 1172 wide. resized works
    // out the same card by cutting strips off the body, and the tabs sit on it, so the two
    // calculations have to change together. The inner jmax keeps the height from going below zero
    // in a window lower than the margin.
    const auto height = juce::jmin (juce::jmax (getHeight(), margin) - margin, highestCard);
    return { margin, getHeight() - margin - height, juce::jmax (0, getWidth() - 2 * margin), height };
}

void VandrelEditor::paint (juce::Graphics& g)
{
    const auto hh = juce::jmin (getHeight(), headerHeight);
    const auto middle = (float) (hh / 2);

    g.fillAll (colours::window);

    // Most repaints are of a view below the header: laying out the header's texts for them
    // would cost more than the rest of this paint, so only what the clip reaches is drawn.
    juce::Rectangle<float> titleZone ((float) margin, 0.0f, (float) titleZoneWidth, (float) hh);

    if (g.clipRegionIntersects (titleZone.getSmallestIntegerContainer()))
    {
        if (iconImage.isValid())
        {
            g.drawImage (iconImage, juce::Rectangle<float> ((float) margin, (float) ((hh - markSize) / 2), (float) markSize, (float) markSize),
                         juce::RectanglePlacement::centred);
            // Only a valid icon takes room: the texts then start at 14 + 40 + 8 = 62, and
            // otherwise at the margin itself.
            titleZone.removeFromLeft ((float) (markSize + markGap));
        }

        g.setColour (colours::textPrimary);
        g.setFont (LookAndFeel::font (nameSize, vd::ui::Weight::regular, nameTracking));
        g.drawText (productName, titleZone.withHeight (middle + upperRowExtra), juce::Justification::bottomLeft, false);

        const auto subtitle = VandrelProcessor::isMidiEffectBuild ? "Video scanner  /  MIDI" : "Video scanner  /  Granular";
        LookAndFeel::drawCaps (g, subtitle, { titleZone.getX(), middle + lowerRowGap, titleZone.getWidth(), (float) subtitleHeight },
                               juce::Justification::topLeft, colours::textTertiary, subtitleSize);
    }

    // Without a video the status stays blank, whatever the cached texts hold.
    if (hasVideo && g.clipRegionIntersects (getStatusArea()))
    {
        const auto status = getStatusArea().withTrimmedRight (statusRightInset).toFloat();
        auto upperRow = status.withHeight (middle + upperRowExtra);

        const auto durationFont = LookAndFeel::font (durationSize);
        const auto durationPiece = "  /  " + durationText;
        // The duration takes its measured width plus a little room off the right end, and the time
        // is set against what remains, so the two read as one line in two sizes. The limit keeps
        // the piece within the row when the text is wider.
        const auto durationArea = upperRow.removeFromRight (juce::jmin (status.getWidth(), juce::GlyphArrangement::getStringWidth (durationFont, durationPiece) + durationRoom));
        g.setColour (colours::textTertiary);
        g.setFont (durationFont);
        g.drawText (durationPiece, durationArea, juce::Justification::bottomRight, true);

        g.setColour (colours::textPrimary);
        g.setFont (LookAndFeel::font (timeSize, vd::ui::Weight::regular, timeTracking));
        g.drawText (timeText, upperRow, juce::Justification::bottomRight, true);

        const juce::Rectangle<float> lowerRow (status.getX(), middle + lowerRowGap, status.getWidth(), (float) subtitleHeight);
        LookAndFeel::drawCaps (g, syncText, lowerRow, juce::Justification::centredRight, colours::textTertiary, syncSize);

        const auto syncWidth = LookAndFeel::capsWidth (syncText, syncSize);
        // The sync text is set against the right edge, so its left end, and with it the dot, moves
        // with the text's width. A text 60 wide in a window of 1200 puts the dot at x = 1182 - 60
        // - 10 = 1112, and at y = 32 + 6 = 38, half way down the lower row.
        const juce::Point<float> dot (status.getRight() - syncWidth - dotGap, lowerRow.getY() + dotDrop);

        if (statusPlaying)
        {
            g.setColour (colours::value);
            g.fillEllipse (juce::Rectangle<float> (playingDot, playingDot).withCentre (dot));
        }
        else
        {
            g.setColour (colours::textTertiary);
            g.drawEllipse (juce::Rectangle<float> (restingDot, restingDot).withCentre (dot), restingDotLine);
        }
    }

    // Painted by the editor itself, beneath the tabs of either view.
    if (const auto card = getBottomCard(); g.clipRegionIntersects (card))
    {
        g.setColour (colours::card);
        g.fillRoundedRectangle (card.toFloat(), cardCorner);
    }
}

// Header space is handed out from a shrinking strip, so the order sets the priority: title and
// status first, then the presets chip at the right, then the switch and the video chips from the
// left. The sample chip gets what is left. At the default width 1172 - 236 - 192 = 744 pixels are
// there to share.
void VandrelEditor::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto hh = juce::jmin (h, headerHeight);
    const auto chipTop = (hh - chipHeight) / 2;

    juce::Rectangle<int> strip (margin, 0, juce::jmax (0, w - 2 * margin), hh);
    strip.removeFromLeft (titleZoneWidth);
    strip.removeFromRight (statusZoneWidth);

    const auto presetWidth = presetChip.getIdealWidth();
    presetChip.setBounds (strip.removeFromRight (presetWidth).withSizeKeepingCentre (presetWidth, chipHeight));
    strip.removeFromRight (gapBeforePresets);

    if (viewSwitch.isVisible())
    {
        const auto switchWidth = viewSwitch.getIdealWidth();
        viewSwitch.setBounds (strip.removeFromLeft (switchWidth).withSizeKeepingCentre (switchWidth, viewSwitchHeight));
        strip.removeFromLeft (gapAfterViewSwitch);
    }

    // A long file name cannot widen the chip past 280 pixels and push out what follows it.
    const auto videoWidth = juce::jmin (videoChip.getIdealWidth(), widestVideoChip);
    videoChip.setBounds (strip.removeFromLeft (videoWidth).withSizeKeepingCentre (videoWidth, chipHeight));

    if (removeVideoChip.isVisible())
        removeVideoChip.setBounds (strip.removeFromLeft (removeChipSize)
                                        .withSizeKeepingCentre (removeChipSize, removeChipSize)
                                        .withY (chipTop + removeChipDrop));

    if (sampleChip.isVisible())
    {
        strip.removeFromLeft (gapBeforeSample);
        // The last chip in the row gives way first: it shrinks to the space that remains, down to
        // nothing, and does not run into the presets chip.
        const auto sampleWidth = juce::jmax (0, juce::jmin (widestSampleChip, sampleChip.getIdealWidth(), strip.getWidth()));
        sampleChip.setBounds (strip.getX(), chipTop, sampleWidth, chipHeight);
    }

    // At a height of 800 the body runs from 56 to 786 once the margin is off; the card takes 494
    // to 786, and the gap leaves 56 to 482 for the view above it.
    auto body = getLocalBounds().withTrimmedTop (hh);
    body.removeFromBottom (margin);
    const auto card = body.removeFromBottom (juce::jmin (highestCard, body.getHeight()));
    body.removeFromBottom (bodyGap);
    auto upper = body.withX (margin).withWidth (juce::jmax (0, w - 2 * margin));

    // Inset from the card, so that its rounded corners stay clear of the tabs. At 1200 by 800 this
    // is x = 30, y = 498, 1140 wide and 278 high, of which the tab bar takes 34.
    const juce::Rectangle<int> tabArea (margin + tabInsetSide, card.getY() + tabInsetTop,
                                        juce::jmax (0, w - 2 * (margin + tabInsetSide)),
                                        juce::jmax (0, card.getHeight() - tabInsetTop - tabInsetBottom));

    if (view != 0 && hero != nullptr)
    {
        hero->setBounds (upper);
        granularTabs.setBounds (tabArea);
    }
    else
    {
        // The inspector is served first with up to 404 pixels and the canvas takes the rest, so
        // widening the window widens the canvas: at 1200 it gets 1172 - 404 - 12 = 756.
        inspector.setBounds (upper.removeFromRight (juce::jmin (widestInspector, upper.getWidth())));
        upper.removeFromRight (bodyGap);
        canvas.setBounds (upper);
        scanTabs.setBounds (tabArea);
    }
}

//==============================================================================
void VandrelEditor::selectBar (int bar)
{
    canvas.setSelectedBar (bar);
    inspector.setSelectedBar (bar);
}

// Accepts just the files for which loadFile has a branch in this build, so the two have to change
// together. The MIDI effect build takes no audio files.
bool VandrelEditor::canLoad (const juce::File& file)
{
    return vd::VideoDecoder::isSupportedFile (file)
           || (! VandrelProcessor::isMidiEffectBuild && VandrelProcessor::isAudioFile (file));
}

void VandrelEditor::loadFile (const juce::File& file, bool asSource)
{
    constexpr auto midiEffect = VandrelProcessor::isMidiEffectBuild;
    const auto isVideo = vd::VideoDecoder::isSupportedFile (file);
    const auto isAudio = VandrelProcessor::isAudioFile (file);

    juce::String error, firstLine;

    // Tested before the plain video case, because a video file chosen as granular source must go
    // to loadSample and leave the loaded video alone. The MIDI effect build ignores asSource, so a
    // video is loaded as a video there.
    if (! midiEffect && asSource && (isVideo || isAudio))
    {
        if (! processor.loadSample (file, error))
            firstLine = "Could not use this file as granular source.";
    }
    else if (isVideo)
    {
        if (! processor.loadVideo (file, error))
            firstLine = "Could not load the video.";
    }
    else if (! midiEffect && isAudio)
    {
        if (! processor.loadSample (file, error))
            firstLine = "Could not load the sample.";
    }

    // firstLine is set only by a load that failed, so it doubles as the failure flag. A file of an
    // unsupported type matches no branch and passes without a message; chooseFileToLoad reports
    // that case itself.
    if (firstLine.isNotEmpty())
        showError (firstLine + "\n" + error);

    refreshHeader();
}

void VandrelEditor::showError (const juce::String& message)
{
    if (errorObserver != nullptr)
        errorObserver (message);

    showMessageBox (juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::NoIcon, productName, message, {}, this));
}

void VandrelEditor::showMessageBox (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
{
    // Each box gets a number of its own, so a callback that arrives late erases its own entry and
    // never that of a newer box. The entry owns the box: erasing it, or clearing the map, closes
    // the box.
    const auto number = ++messageBoxesOpened;

    // A closed box lets go of its entry. The box's own state outlives this call, so
    // forgetting the entry from inside the box's callback is safe.
    messageBoxes[number] = juce::AlertWindow::showScopedAsync (options,
        [editor = juce::Component::SafePointer<VandrelEditor> (this), number, onResult = std::move (onResult)] (int result)
        {
            if (editor == nullptr)
                return;

            // The entry goes before the result is handled, so onResult is free to open another
            // box. Because of the check above it, onResult may also capture the editor as a plain
            // pointer, as savePreset does.
            editor->messageBoxes.erase (number);

            if (onResult)
                onResult (result);
        });
}

//==============================================================================
void VandrelEditor::chooseVideo()
{
    chooseFileToLoad ("Load a video", processor.getVideoFile(), "*.mp4;*.mov;*.m4v", false);
}

void VandrelEditor::chooseSample()
{
    // The video types are in the list because loadFile, with asSource set, hands videos to
    // loadSample as well.
    chooseFileToLoad ("Load an audio sample", processor.getSampleFile(),
                      "*.wav;*.aif;*.aiff;*.flac;*.caf;*.mp3;*.m4a;*.mp4;*.mov;*.m4v", true);
}

void VandrelEditor::chooseFileToLoad (const juce::String& title, const juce::File& current,
                                      const juce::String& patterns, bool asSource)
{
    // The chooser is a member because it has to outlive this call: destroying it closes the
    // dialog. Opening another dialog replaces it.
    chooser = std::make_unique<juce::FileChooser> (title, current.getParentDirectory(), patterns, true, false);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [editor = juce::Component::SafePointer<VandrelEditor> (this), asSource] (const juce::FileChooser& dialog)
                          {
                              // A cancelled dialog yields an empty File, which does not exist as a
                              // file, so cancelling ends here without a message.
                              const auto result = dialog.getResult();

                              if (editor == nullptr || ! result.existsAsFile())
                                  return;

                              // A drop of such a file is refused on the way in; a dialog
                              // takes any name typed into it, so it says why nothing happens.
                              if (canLoad (result))
                                  editor->loadFile (result, asSource);
                              else
                                  editor->showError ("Could not load the file.\nThis file type is not supported.");
                          });
}

void VandrelEditor::savePresetAs()
{
    const auto folder = VandrelProcessor::getPresetFolder();
    // Created before the dialog opens, so that it can start in the preset folder even when nothing
    // has been saved yet.
    folder.createDirectory();

    const auto name = processor.currentPresetName.isNotEmpty() ? processor.currentPresetName : defaultPresetName;

    chooser = std::make_unique<juce::FileChooser> ("Save preset", folder.getChildFile (name + vd::presets::kFileExtension),
                                                   juce::String ("*") + vd::presets::kFileExtension, true, false);

    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [editor = juce::Component::SafePointer<VandrelEditor> (this)] (const juce::FileChooser& dialog)
                          {
                              // Cancelling returns an empty File and saves nothing. The chosen
                              // name still goes through savePreset, which settles the extension
                              // and may ask once more.
                              if (editor != nullptr && dialog.getResult() != juce::File())
                                  editor->savePreset (dialog.getResult());
                          });
}

void VandrelEditor::savePreset (const juce::File& chosen)
{
    const auto file = chosen.withFileExtension (vd::presets::kFileExtension);

    // The dialog warned only about the name as typed: a name typed without the extension
    // (or with another) would otherwise replace an existing preset unasked.
    if (file != chosen && file.exists())
    {
        const auto options = juce::MessageBoxOptions::makeOptionsOkCancel (juce::MessageBoxIconType::NoIcon, productName,
                                                                           "A preset named \"" + file.getFileNameWithoutExtension()
                                                                               + "\" already exists. Replace it?",
                                                                           "Replace", "Cancel", this);

        // "Replace" is the first button and returns 1; any other result leaves the existing preset
        // as it is. The file is captured by value because the answer comes after this method has
        // returned.
        showMessageBox (options, [this, file] (int result)
        {
            if (result == 1)
                writePreset (file);
        });
        return;
    }

    writePreset (file);
}

void VandrelEditor::writePreset (const juce::File& file)
{
    if (juce::String error; ! processor.savePreset (file, error))
        showError ("Could not save the preset.\n" + error);

    // Runs after success and failure alike, so the caption of the presets chip follows whatever
    // name the processor now holds.
    refreshHeader();
}

void VandrelEditor::loadPreset (const juce::File& file)
{
    if (juce::String error; ! processor.loadPreset (file, error))
        showError ("Could not load the preset.\n" + error);

    refreshHeader();
}

void VandrelEditor::showPresetMenu()
{
    // The list is read afresh at each opening, and the callback keeps its own copy. The result is
    // therefore looked up in the list the menu was made from, even if files come or go while it is
    // open.
    const auto presets = vd::ui::findPresetFiles (VandrelProcessor::getPresetFolder());
    auto menu = vd::ui::makePresetMenu (presets, processor.currentPresetName);

    // The menu opens on the desktop, outside the editor: give it the editor's look.
    menu.setLookAndFeel (&lookAndFeel);

    // Set before the menu opens, so that the destructor knows to dismiss it.
    presetMenuOpen = true;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetChip).withDeletionCheck (*this),
                        [editor = juce::Component::SafePointer<VandrelEditor> (this), presets] (int result)
                        {
                            if (editor == nullptr)
                                return;

                            // Cleared before the result is acted on, whether or not an item was
                            // chosen, because the menu has closed by now and the action may open a
                            // dialog.
                            editor->presetMenuOpen = false;
                            editor->applyPresetMenuResult (result, presets);
                        });
}

void VandrelEditor::applyPresetMenuResult (int result, const juce::Array<juce::File>& presets)
{
    // Saving has an item number of its own and is tested first. Any other result is looked up
    // among the presets, and one that gives an empty File does nothing.
    if (result == vd::ui::savePresetItem)
        savePresetAs();
    else if (const auto file = vd::ui::presetForMenuResult (presets, result); file != juce::File())
        loadPreset (file);
}
