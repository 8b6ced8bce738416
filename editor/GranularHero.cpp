/*
 * Takes in new data for the granular view, works out its layout, and turns mouse, wheel and
 * file-drop events into parameter changes and callbacks. update fetches the analysis, the grain
 * picture and the video frame first, because the cached pictures it then prepares depend on them,
 * and repaints last. Hit tests use the same getLayout as the drawing, so what is grabbed matches
 * what is seen. A press picks a drag mode and opens a change gesture, mouseDrag writes the value
 * and mouseUp closes the gesture; gestureParameter holds the one gesture that may be open.
 */
#include "editor/GranularHero.h"

#include "core/PluginProcessor.h"
#include "editor/FileDrops.h"
#include "editor/FrameImage.h"

#include <optional>

namespace vd::ui
{

namespace
{
    // Layout, in pixels
    constexpr float sideInset = 24.0f;
    constexpr float topInset = 20.0f;
    constexpr float columnWidth = 192.0f;
    constexpr float thumbnailHeight = 108.0f;
    constexpr float thumbnailGap = 26.0f;
    constexpr float columnGap = 28.0f;
    constexpr float headerHeight = 20.0f;
    constexpr float headerGap = 14.0f;
    constexpr float rulerHeight = 14.0f;
    constexpr float rulerGap = 8.0f;
    constexpr float waveSideInset = 18.0f;
    constexpr float waveTopInset = 22.0f;

    // Mouse
    constexpr float sprayEdgeReach = 7.0f;      // px either side of a spray window edge
    constexpr float wheelSprayStep = 0.15f;     // spray per unit of wheel travel

    const char* const positionId = "gr_position";
    const char* const sprayId = "gr_spray";

    /** The source position (0..1) under an x, or nothing when the wave area has no width. */
    std::optional<float> sourcePositionAt (juce::Rectangle<float> wave, float x)
    {
        // The width is the divisor below, so a view squeezed to nothing has to stop here.
        if (wave.getWidth() <= 0.0f)
            return {};

        // A drag past either end holds at 0 or 1: with the wave at x 42 and 400 px wide, x 142
        // gives 0.25 and x 20 gives 0.
        return juce::jlimit (0.0f, 1.0f, (x - wave.getX()) / wave.getWidth());
    }
}

//==============================================================================
GranularHero::GranularHero (VandrelProcessor& processorToShow)
    : processor (processorToShow),
      grains (&processor.grainView.take().value)
{
}

GranularHero::~GranularHero()
{
    // A view destroyed in mid-drag still ends the gesture it began, so the host is not left
    // waiting for the end.
    endGesture();
}

void GranularHero::update (const ScanSnapshot& newSnapshot)
{
    snapshot = newSnapshot;
    // This take gives up the slot held before, which the audio thread may then write again, so the
    // old pointer must be replaced in the same step.
    grains = &processor.grainView.take().value;
    refreshFrame();

    const auto layout = getLayout();
    prepareWaveformBands (layout);
    prepareScaledFrame (layout);
    repaint();
}

void GranularHero::refreshFrame()
{
    refreshFrameImage (processor.decoder, frameImage, frameSerial);
}

//==============================================================================
GranularHero::Layout GranularHero::getLayout() const
{
    const auto bounds = getLocalBounds().toFloat();
    auto content = juce::Rectangle<float> (bounds.getX() + sideInset, bounds.getY() + topInset,
                                           juce::jmax (bounds.getWidth() - 2.0f * sideInset, 0.0f),
                                           juce::jmax (bounds.getHeight() - 2.0f * topInset, 0.0f));
    Layout layout;

    // Every piece is cut from what is left, so nothing gets a negative size.
    auto column = content.removeFromRight (columnWidth);
    layout.thumbnail = column.removeFromTop (thumbnailHeight);
    column.removeFromTop (thumbnailGap);
    layout.link = column;

    // In a view 800 px wide the content is 752 px; the column and this gap leave a screen of 532
    // px and a wave area of 496 px.
    content.removeFromRight (columnGap);
    layout.header = content.removeFromTop (headerHeight);
    content.removeFromTop (headerGap);
    // The ruler is cut from the bottom before the screen is set, so the screen takes whatever
    // height remains: 304 px in a view 400 px high.
    layout.ruler = content.removeFromBottom (rulerHeight);
    content.removeFromBottom (rulerGap);
    layout.screen = content;

    layout.wave = { layout.screen.getX() + waveSideInset, layout.screen.getY() + waveTopInset,
                    juce::jmax (layout.screen.getWidth() - 2.0f * waveSideInset, 0.0f),
                    juce::jmax (layout.screen.getHeight() - 2.0f * waveTopInset, 0.0f) };
    return layout;
}

//==============================================================================
bool GranularHero::isLive() const
{
    return readInt (processor.refs.gr_source) == 1;
}

double GranularHero::getSourceSeconds() const
{
    // The count of filled columns sets the length, so it grows with the input: half the columns
    // filled gives half of kLiveSeconds.
    if (isLive())
        return processor.granular.overviewCount.load() * (double) GranularEngine::kLiveSeconds
               / (double) GranularEngine::kOverviewColumns;

    return processor.sampleSeconds;
}

bool GranularHero::hasSource() const
{
    // One column makes no outline: makeWaveformPath also needs at least two.
    if (isLive())
        return processor.granular.overviewCount.load() >= 2;

    return ! processor.waveformPeaks.empty();
}

juce::Range<float> GranularHero::getSprayWindow (const GrainDisplay& shown)
{
    // Spray is the window's full width, so half goes to each side. Position 0.9 with spray 0.4
    // gives 0.7 to 1.0, the upper end held back from 1.1.
    const auto halfSpray = shown.spray / 2.0f;
    return { juce::jlimit (0.0f, 1.0f, shown.position - halfSpray), juce::jlimit (0.0f, 1.0f, shown.position + halfSpray) };
}

bool GranularHero::isNearSprayEdge (juce::Point<float> point, const GrainDisplay& shown) const
{
    const auto layout = getLayout();

    if (shown.spray < sprayEdgesFrom || ! layout.screen.contains (point))
        return false;

    // On a wave 496 px wide, spray 0.1 puts the edges 24.8 px either side of the position, each
    // with its own reach.
    const auto window = getSprayWindow (shown);
    const auto xLow = layout.wave.getX() + layout.wave.getWidth() * window.getStart();
    const auto xHigh = layout.wave.getX() + layout.wave.getWidth() * window.getEnd();
    return std::abs (point.x - xLow) < sprayEdgeReach || std::abs (point.x - xHigh) < sprayEdgeReach;
}

//==============================================================================
void GranularHero::beginGesture (const char* parameterId)
{
    // Ending an open gesture first keeps begin and end calls paired, even if the last one never
    // saw its mouseUp.
    endGesture();
    gestureParameter = processor.apvts.getParameter (parameterId);

    if (gestureParameter != nullptr)
        gestureParameter->beginChangeGesture();
}

void GranularHero::endGesture()
{
    // Callers need not know whether a gesture is open; after a click on the picture, for instance,
    // there is none and nothing happens.
    if (gestureParameter != nullptr)
        gestureParameter->endChangeGesture();

    gestureParameter = nullptr;
}

void GranularHero::setParam (const char* parameterId, float value)
{
    // The value comes in the parameter's own units, while the host is told the normalised one. An
    // unknown id changes nothing.
    if (auto* parameter = processor.apvts.getParameter (parameterId))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

//==============================================================================
void GranularHero::mouseDown (const juce::MouseEvent& e)
{
    const auto layout = getLayout();
    const auto point = e.position;

    if (layout.thumbnail.contains (point))
    {
        if (onOpenVideoView)
            onOpenVideoView();

        return;
    }

    if (! layout.screen.contains (point) || ! hasSource())
        return;

    // Read once, so the edge test and the grab offset below work from the same displayed position.
    const auto shown = processor.getGrainDisplay();

    if (isNearSprayEdge (point, shown))
    {
        // The press alone leaves the spray as it is; it changes with the first drag.
        dragMode = DragMode::spray;
        beginGesture (sprayId);
    }
    else
    {
        // The pointer takes the handle where modulation shows it; the parameter keeps
        // its distance from there, so the handle stays under the pointer.
        dragMode = DragMode::position;
        // With the setting at 0.4 and the handle shown at 0.5 the offset is 0.1, so a pointer at
        // 0.6 writes 0.5. The offset stays fixed for the whole drag.
        grabOffset = shown.position - readFloat (processor.refs.gr_position);
        beginGesture (positionId);
        // Runs the drag once for the press itself, so a plain click already moves the handle. The
        // gesture has to be open by now.
        mouseDrag (e);
    }

    repaint();
}

void GranularHero::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == DragMode::none)
        return;

    const auto u = sourcePositionAt (getLayout().wave, e.position.x);

    if (! u.has_value())
        return;

    if (dragMode == DragMode::position)
    {
        setParam (positionId, juce::jlimit (0.0f, 1.0f, *u - grabOffset));
    }
    else
    {
        // One edge of a window centred on the displayed position follows the pointer.
        const auto centre = processor.getGrainDisplay().position;
        // The distance to one edge is half the spray, hence the doubling: centre 0.5 and pointer
        // 0.65 give spray 0.3.
        setParam (sprayId, juce::jlimit (0.0f, 1.0f, 2.0f * std::abs (*u - centre)));
    }
}

void GranularHero::mouseUp (const juce::MouseEvent&)
{
    endGesture();
    dragMode = DragMode::none;
    repaint();
}

void GranularHero::mouseMove (const juce::MouseEvent& e)
{
    const auto layout = getLayout();
    const auto point = e.position;
    const auto overThumbnail = layout.thumbnail.contains (point);
    const auto overScreen = layout.screen.contains (point) && hasSource();
    const auto nearEdge = overScreen && isNearSprayEdge (point, processor.getGrainDisplay());

    if (overThumbnail)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else if (nearEdge)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (overScreen)
        setMouseCursor (juce::MouseCursor::CrosshairCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);

    // Move events come in quick succession, so a repaint is asked for only when a highlight
    // changes.
    if (overThumbnail != hoverThumbnail || overScreen != hoverScreen || nearEdge != hoverSprayEdge)
    {
        hoverThumbnail = overThumbnail;
        hoverScreen = overScreen;
        hoverSprayEdge = nearEdge;
        repaint();
    }
}

void GranularHero::mouseExit (const juce::MouseEvent&)
{
    hoverThumbnail = false;
    hoverScreen = false;
    hoverSprayEdge = false;
    repaint();
}

void GranularHero::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! getLayout().screen.contains (e.position) || ! hasSource())
        return;

    // Every wheel event is one whole gesture, so a host records each step on its own.
    const auto start = readFloat (processor.refs.gr_spray);
    beginGesture (sprayId);
    // A deltaY of 0.2 from spray 0.3 gives 0.33. The step starts from the parameter's own value,
    // not the displayed one, so modulation is not written into the setting.
    setParam (sprayId, juce::jlimit (0.0f, 1.0f, start + wheel.deltaY * wheelSprayStep));
    endGesture();
}

//==============================================================================
bool GranularHero::isInterestedInFileDrag (const juce::StringArray& files)
{
    return holdsLoadableFile (files);
}

void GranularHero::fileDragEnter (const juce::StringArray&, int, int)
{
    fileHover = true;
    repaint();
}

void GranularHero::fileDragExit (const juce::StringArray&)
{
    fileHover = false;
    repaint();
}

void GranularHero::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared before the files are handed over, so the drop outline goes whatever the receiver
    // does with them.
    fileHover = false;
    repaint();
    handOverDroppedFiles (files, onFileDropped);
}

} // namespace vd::ui
