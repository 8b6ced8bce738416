#pragma once

#include "core/GrainDisplay.h"
#include "sound/GranularEngine.h"
#include "video/ScanSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class VandrelProcessor;

namespace vd::ui
{

/** A time on the granular ruler: "2.5s" below ten seconds (with `decimals` places),
    "12s" or "10.5s" below a minute, "2:05" from a minute on. */
juce::String formatSeconds (double seconds, int decimals = 1);

/** The main panel of the granular view: the source's waveform with the grain position,
    the spray window, the grain size and the sounding grains, a time ruler, a header with
    the source's name and a live readout, a small picture of the video with its scan bars,
    and the video-to-sound routes.

    It owns no audio state: it draws what the processor published for the last audio
    block (the parameters' own values, and no grains, when no block ran lately), and
    writes only "gr_position" and "gr_spray", inside change gestures. Message thread only. */
class GranularHero : public juce::Component,
                     public juce::FileDragAndDropTarget
{
public:
    explicit GranularHero (VandrelProcessor& processorToShow);
    ~GranularHero() override;

    /** Takes the editor's copy of the analysis, follows the newest video frame and the
        newest grain picture, and repaints. Called by the editor's timer. */
    void update (const ScanSnapshot& newSnapshot);

    /** The view's areas, worked out from the current bounds at every use. */
    struct Layout
    {
        juce::Rectangle<float> header;      // tag, name, length and readout
        juce::Rectangle<float> screen;      // the dark waveform screen
        juce::Rectangle<float> wave;        // inside the screen: source positions 0..1 run across it
        juce::Rectangle<float> ruler;       // the ruler's labels under the screen
        juce::Rectangle<float> thumbnail;   // the video picture
        juce::Rectangle<float> link;        // the video-to-sound routes
    };

    Layout getLayout() const;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;

    /** Filled once by the editor: a file dropped on the view (every file, in order), and
        a click on the video picture. */
    std::function<void (const juce::File&)> onFileDropped;
    std::function<void()> onOpenVideoView;

private:
    enum class DragMode
    {
        none,
        position,
        spray
    };

    /** The spray below which its window has no edges to show or to grab. */
    static constexpr float sprayEdgesFrom = 0.005f;

    VandrelProcessor& processor;
    ScanSnapshot snapshot;
    juce::Image frameImage;
    uint64_t frameSerial = 0;
    DragMode dragMode = DragMode::none;
    float grabOffset = 0.0f;                                    // displayed position minus "gr_position" at the press
    juce::AudioProcessorParameter* gestureParameter = nullptr;  // the parameter whose change gesture is open
    bool hoverThumbnail = false;
    bool hoverScreen = false;
    bool hoverSprayEdge = false;
    bool fileHover = false;

    // The grain picture this view reads: the slot of the processor's triple buffer it
    // took last, which stays whole and untouched by the audio thread until the next take.
    const GranularEngine::GrainView* grains = nullptr;

    // What paint copies onto the screen's own pixels instead of drawing it afresh, made
    // by update only when what it shows changes: a sample's waveform band over the wave
    // area, in its resting colour and in its colour inside the spray window, and the
    // frame scaled into the picture box.
    juce::Image waveformBand, waveformBandInWindow;
    juce::Rectangle<int> waveformBandArea;
    std::vector<float> waveformBandPeaks;
    juce::Image scaledFrame;
    uint64_t scaledFrameSerial = 0;

    void refreshFrame();

    bool isLive() const;
    double getSourceSeconds() const;
    bool hasSource() const;
    bool isNearSprayEdge (juce::Point<float> point, const GrainDisplay& shown) const;

    /** The spray window in source positions (0..1), around the displayed position. */
    static juce::Range<float> getSprayWindow (const GrainDisplay& shown);

    void beginGesture (const char* parameterId);
    void endGesture();
    void setParam (const char* parameterId, float value);

    //==============================================================================
    // Drawing (GranularHeroDrawing.cpp)
    void paintHeader (juce::Graphics&, juce::Rectangle<float> area, const GrainDisplay& shown) const;
    void paintScreen (juce::Graphics&, const Layout&, const GrainDisplay& shown) const;
    void paintSizeWindow (juce::Graphics&, const Layout&, float handleX, float sizeMs) const;
    void paintGrains (juce::Graphics&, juce::Rectangle<float> wave) const;
    void paintHandle (juce::Graphics&, juce::Rectangle<float> screen, float handleX) const;
    void paintRuler (juce::Graphics&, juce::Rectangle<float> area) const;
    void paintThumbnail (juce::Graphics&, juce::Rectangle<float> area) const;
    void paintLink (juce::Graphics&, juce::Rectangle<float> area) const;
    void prepareWaveformBands (const Layout&);
    void prepareScaledFrame (const Layout&);

    /** The frame's place in the picture box: the largest rectangle of its shape, centred. */
    juce::Rectangle<float> getPictureArea (juce::Rectangle<float> thumbnail) const;

    /** The waveform as a band about the area's middle line; with `span`, only the
        columns that reach into that range of x (the rest of the band is left out). */
    juce::Path makeWaveformPath (juce::Rectangle<float> area, juce::Range<float> span = {}) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GranularHero)
};

} // namespace vd::ui
