#pragma once

#include "video/ScanSnapshot.h"
#include "video/VideoDecoder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace vd::ui
{

/** The last few end points of one bar, newest at `head`: the canvas draws a bar's motion
    trail back to where the bar recently stood. */
struct PositionHistory
{
    static constexpr int32_t size = 12;   // 0.4 s at the editor's 30 Hz

    struct Entry
    {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    std::array<Entry, size> entries {};
    int32_t head = 0;
    int32_t count = 0;

    /** Advances `head`, then stores `entry` there; the oldest entry drops out once all are filled. */
    void push (const Entry& entry) noexcept;

    /** Entry k counted from the oldest filled one (k < count). */
    const Entry& fromOldest (int32_t k) const noexcept;
};

/** What lies under a point of the canvas. */
struct BarHit
{
    int32_t bar = -1;    // -1: nothing
    int32_t part = 0;    // one of VideoCanvas::Part
};

/** The stage of the video view: the newest decoded frame with the four scan bars drawn
    where the analyser last measured them. The user selects, moves, turns and stretches
    bars with the mouse, sets them up from a context menu, switches bars on by
    double-clicking empty space and drops video or audio files here.

    Bars are read only from the snapshot given to `update` and changed only through their
    parameters, each change inside a host gesture: the analyser's next pass brings an edit
    back to the drawing. Message thread only. */
class VideoCanvas : public juce::Component,
                    public juce::FileDragAndDropTarget
{
public:
    /** Parts of a bar under the mouse or being dragged. */
    enum Part : int32_t
    {
        noPart = 0,
        body = 1,
        firstEnd = 2,    // (x0, y0)
        secondEnd = 3    // (x1, y1)
    };

    VideoCanvas (juce::AudioProcessorValueTreeState& parameters, VideoDecoder& videoDecoder);
    ~VideoCanvas() override;

    /** Takes the editor's copy of the newest snapshot, remembers where each bar stands,
        follows the decoder's newest frame and repaints. Called at 30 Hz while shown. */
    void update (const ScanSnapshot& newSnapshot);

    /** Highlights a bar chosen elsewhere (clamped to 0..3). Does not call onBarSelected. */
    void setSelectedBar (int bar);

    /** The user selected a bar here (index 0..3), or switched one on by double-click. */
    std::function<void (int)> onBarSelected;

    /** One dropped file; called once per file, in the order dropped. */
    std::function<void (const juce::File&)> onFileDropped;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    void paint (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;

    // The component's own hit test stays as it is: every event inside reaches the canvas.
    using juce::Component::hitTest;

private:
    friend struct VideoCanvasTestAccess;

    void refreshFrame();
    void refreshShownFrame();

    juce::Rectangle<float> getVideoArea() const;
    juce::Point<float> toScreen (float x, float y) const;
    juce::Point<float> toNormalised (juce::Point<float> point) const;
    BarHit hitTest (juce::Point<float> point) const;

    float getParam (int bar, const char* suffix) const;
    void setParam (int bar, const char* suffix, float value);
    void beginGesture (int bar, std::initializer_list<const char*> suffixes);
    void endGesture();

    void selectFromCanvas (int bar);
    void dragEndPoint (juce::Point<float> mouse, bool firstEndPoint, bool snap);
    void switchOnAt (juce::Point<float> point);

    juce::PopupMenu makeBarMenu (int bar) const;
    void showBarMenu (int bar);
    void applyMenuResult (int bar, int result);

    // Drawing
    void drawEmptyState (juce::Graphics& g, juce::Rectangle<float> area) const;
    void drawBar (juce::Graphics& g, int bar) const;
    void drawTrail (juce::Graphics& g, juce::Line<float> from, juce::Line<float> to, float emphasis) const;
    bool findTrail (int bar, juce::Line<float> now, juce::Line<float>& from) const;
    juce::Rectangle<float> getBarReach (int bar) const;
    float emphasisOf (int bar) const;
    static juce::Image makeDotGlow (bool forSelectedBar);

    juce::AudioProcessorValueTreeState& apvts;
    VideoDecoder& decoder;
    ScanSnapshot snapshot {};
    juce::Image frameImage;
    uint64_t frameSerial = 0;
    int32_t selectedBar = 0;
    bool fileHover = false;
    bool barMenuOpen = false;
    std::array<PositionHistory, kNumBars> history {};
    int32_t dragPart = noPart;
    int32_t dragBar = -1;
    juce::Point<float> dragStart;
    juce::Point<float> dragCentre;
    float dragStartX = 0.0f;
    float dragStartY = 0.0f;
    std::vector<juce::RangedAudioParameter*> gestures;
    int32_t hoverBar = -1;
    int32_t hoverPart = noPart;

    // The frame as it appears on the stage (scaled to the picture's whole pixels, shaded),
    // made when it arrives so that painting only copies it; the serial of the frame it
    // shows, 0 for none.
    juce::Image shownFrame;
    uint64_t shownSerial = 0;

    // The glow of a lit segment dot, drawn once for the selected bar and once for the
    // others: painting at the screen's own scale copies these instead of filling up to
    // 256 gradients.
    const juce::Image selectedDotGlow, restingDotGlow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoCanvas)
};

} // namespace vd::ui
