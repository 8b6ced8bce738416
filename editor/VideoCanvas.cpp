#include "editor/VideoCanvas.h"

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "editor/FileDrops.h"
#include "editor/FrameImage.h"

#include <cmath>

namespace vd::ui
{

namespace
{
    // Without a frame the stage keeps the shape most videos have.
    constexpr float defaultAspect = 16.0f / 9.0f;

    // Reach of the mouse, in pixels: end points are easier to grab than the line.
    constexpr float endPointReach = 11.0f;
    constexpr float bodyReach = 8.0f;

    // Shift turns a dragged end in these steps, in degrees.
    constexpr float snapDegrees = 15.0f;

    // Bar length while an end is dragged: the length parameter's range.
    constexpr float shortestBar = 0.05f;
    constexpr float longestBar = 1.5f;

    // Bar menu item ids: a choice's index is added to its list's base.
    constexpr int centreItem = 1;
    constexpr int removeItem = 2;
    constexpr int detectionBase = 100;
    constexpr int sweepBase = 200;

    void addChoices (juce::PopupMenu& menu, juce::RangedAudioParameter* parameter, int base)
    {
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            for (int i = 0; i < choice->choices.size(); ++i)
                menu.addItem (base + i, choice->choices[i], true, i == choice->getIndex());
    }
}

//==============================================================================
void PositionHistory::push (const Entry& entry) noexcept
{
    head = (head + 1) % size;
    entries[(size_t) head] = entry;
    count = juce::jmin (count + 1, size);
}

const PositionHistory::Entry& PositionHistory::fromOldest (int32_t k) const noexcept
{
    return entries[(size_t) ((head + size + 1 - count + k) % size)];
}

//==============================================================================
VideoCanvas::VideoCanvas (juce::AudioProcessorValueTreeState& parameters, VideoDecoder& videoDecoder)
    : apvts (parameters), decoder (videoDecoder),
      selectedDotGlow (makeDotGlow (true)),
      restingDotGlow (makeDotGlow (false))
{
}

VideoCanvas::~VideoCanvas()
{
    // A host that saw a drag begin must see it end, even when the window closes mid-drag.
    endGesture();

    // The bar menu, drawn in the editor's look, goes with the editor.
    if (barMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

void VideoCanvas::update (const ScanSnapshot& newSnapshot)
{
    snapshot = newSnapshot;

    for (int bar = 0; bar < kNumBars; ++bar)
    {
        const auto& data = snapshot.bars[(size_t) bar];
        history[(size_t) bar].push ({ data.x0, data.y0, data.x1, data.y1 });
    }

    refreshFrame();
    refreshShownFrame();
    repaint();
}

void VideoCanvas::setSelectedBar (int bar)
{
    selectedBar = juce::jlimit (0, kNumBars - 1, bar);
    repaint();
}

//==============================================================================
void VideoCanvas::refreshFrame()
{
    refreshFrameImage (decoder, frameImage, frameSerial);
}

//==============================================================================
juce::Rectangle<float> VideoCanvas::getVideoArea() const
{
    const auto aspect = frameImage.isValid() ? (float) frameImage.getWidth() / (float) frameImage.getHeight()
                                             : defaultAspect;
    const auto bounds = getLocalBounds().toFloat();
    const auto fitsHeight = bounds.getWidth() / aspect > bounds.getHeight();
    const auto width = fitsHeight ? aspect * bounds.getHeight() : bounds.getWidth();
    const auto height = fitsHeight ? bounds.getHeight() : bounds.getWidth() / aspect;

    return { bounds.getX() + bounds.getWidth() / 2.0f - width / 2.0f,
             bounds.getY() + bounds.getHeight() / 2.0f - height / 2.0f,
             width, height };
}

juce::Point<float> VideoCanvas::toScreen (float x, float y) const
{
    const auto area = getVideoArea();
    return { area.getX() + x * area.getWidth(), area.getY() + y * area.getHeight() };
}

juce::Point<float> VideoCanvas::toNormalised (juce::Point<float> point) const
{
    const auto area = getVideoArea();
    return { (point.x - area.getX()) / area.getWidth(), (point.y - area.getY()) / area.getHeight() };
}

BarHit VideoCanvas::hitTest (juce::Point<float> point) const
{
    // The selected bar is tested first, so it stays grabbable where bars overlap.
    std::array<int, kNumBars> order {};
    order[0] = selectedBar;

    for (int bar = 0, next = 1; bar < kNumBars; ++bar)
        if (bar != selectedBar)
            order[(size_t) next++] = bar;

    for (const auto bar : order)
    {
        const auto& data = snapshot.bars[(size_t) bar];

        if (! data.enabled)
            continue;

        const auto p0 = toScreen (data.x0, data.y0);
        const auto p1 = toScreen (data.x1, data.y1);

        if (point.getDistanceFrom (p1) < endPointReach)
            return { bar, secondEnd };

        if (point.getDistanceFrom (p0) < endPointReach)
            return { bar, firstEnd };

        const auto dx = (double) p1.x - (double) p0.x;
        const auto dy = (double) p1.y - (double) p0.y;
        const auto lengthSquared = dx * dx + dy * dy;

        if (lengthSquared > 0.0)
        {
            const auto t = (((double) point.x - p0.x) * dx + ((double) point.y - p0.y) * dy) / lengthSquared;

            if (t >= 0.0 && t <= 1.0)
            {
                const auto nearestX = (double) p0.x + t * dx;
                const auto nearestY = (double) p0.y + t * dy;

                if (std::hypot ((double) point.x - nearestX, (double) point.y - nearestY) < (double) bodyReach)
                    return { bar, body };
            }
        }
    }

    return {};
}

//==============================================================================
float VideoCanvas::getParam (int bar, const char* suffix) const
{
    if (const auto* value = apvts.getRawParameterValue (pid::barId (bar, suffix)))
        return value->load();

    return 0.0f;
}

void VideoCanvas::setParam (int bar, const char* suffix, float value)
{
    if (auto* parameter = apvts.getParameter (pid::barId (bar, suffix)))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void VideoCanvas::beginGesture (int bar, std::initializer_list<const char*> suffixes)
{
    endGesture();

    for (const auto* suffix : suffixes)
    {
        if (auto* parameter = apvts.getParameter (pid::barId (bar, suffix)))
        {
            parameter->beginChangeGesture();
            gestures.push_back (parameter);
        }
    }
}

void VideoCanvas::endGesture()
{
    for (auto* parameter : gestures)
        parameter->endChangeGesture();

    gestures.clear();
}

//==============================================================================
void VideoCanvas::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = hitTest (e.position);

    setMouseCursor (hit.part == body ? juce::MouseCursor::DraggingHandCursor
                  : hit.part == noPart ? juce::MouseCursor::NormalCursor
                                       : juce::MouseCursor::CrosshairCursor);

    if (hit.bar != hoverBar || hit.part != hoverPart)
    {
        hoverBar = hit.bar;
        hoverPart = hit.part;
        repaint();
    }
}

void VideoCanvas::mouseExit (const juce::MouseEvent&)
{
    hoverBar = -1;
    hoverPart = noPart;
    repaint();
}

void VideoCanvas::mouseDown (const juce::MouseEvent& e)
{
    const auto hit = hitTest (e.position);

    if (hit.bar < 0)
        return;

    selectFromCanvas (hit.bar);

    // Ctrl-click opens the menu on every platform, as it does on the Mac, not only where
    // the framework counts it as a pop-up click.
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
    {
        showBarMenu (hit.bar);
        return;
    }

    const auto& data = snapshot.bars[(size_t) hit.bar];
    dragPart = hit.part;
    dragBar = hit.bar;
    dragStart = toNormalised (e.position);
    dragCentre = { (data.x0 + data.x1) / 2.0f, (data.y0 + data.y1) / 2.0f };
    dragStartX = getParam (hit.bar, "x");
    dragStartY = getParam (hit.bar, "y");

    if (hit.part == body)
        beginGesture (hit.bar, { "x", "y" });
    else
        beginGesture (hit.bar, { "angle", "length" });
}

void VideoCanvas::mouseDrag (const juce::MouseEvent& e)
{
    if (dragPart == noPart || dragBar < 0)
        return;

    const auto mouse = toNormalised (e.position);

    if (dragPart == body)
    {
        // Relative to the parameters at the press, not to the drawn (perhaps sweeping) bar.
        setParam (dragBar, "x", juce::jlimit (0.0f, 1.0f, dragStartX + (mouse.x - dragStart.x)));
        setParam (dragBar, "y", juce::jlimit (0.0f, 1.0f, dragStartY + (mouse.y - dragStart.y)));
        return;
    }

    dragEndPoint (mouse, dragPart == firstEnd, e.mods.isShiftDown());
}

void VideoCanvas::dragEndPoint (juce::Point<float> mouse, bool firstEndPoint, bool snap)
{
    // The bar's second end lies at centre + length/2 along its angle, the first opposite:
    // dragging the first end turns the bar so that the second points away from the mouse.
    auto d = mouse - dragCentre;

    if (firstEndPoint)
        d = -d;

    auto angle = juce::radiansToDegrees (std::atan2 (d.y, d.x));

    if (snap)
        angle = std::round (angle / snapDegrees) * snapDegrees;

    setParam (dragBar, "angle", juce::jlimit (-180.0f, 180.0f, angle));
    setParam (dragBar, "length", juce::jlimit (shortestBar, longestBar, 2.0f * d.getDistanceFromOrigin()));
}

void VideoCanvas::mouseUp (const juce::MouseEvent&)
{
    endGesture();
    dragPart = noPart;
    dragBar = -1;
}

void VideoCanvas::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (hitTest (e.position).bar >= 0)
        return;

    switchOnAt (e.position);
}

void VideoCanvas::switchOnAt (juce::Point<float> point)
{
    // Bar 1 first, as the first bar a user meets; once it is on, a double-click on empty
    // space brings in the next bar that is off, so every bar can be placed by hand.
    // With all four on there is nothing to switch on.
    int bar = 0;

    while (bar < kNumBars && getParam (bar, "on") >= 0.5f)
        ++bar;

    if (bar == kNumBars)
        return;

    const auto area = getVideoArea();

    beginGesture (bar, { "on", "x", "y" });
    setParam (bar, "on", 1.0f);
    setParam (bar, "x", juce::jlimit (0.0f, 1.0f, (point.x - area.getX()) / area.getWidth()));
    setParam (bar, "y", juce::jlimit (0.0f, 1.0f, (point.y - area.getY()) / area.getHeight()));
    endGesture();

    selectFromCanvas (bar);
}

void VideoCanvas::selectFromCanvas (int bar)
{
    selectedBar = bar;
    repaint();

    if (onBarSelected)
        onBarSelected (bar);
}

//==============================================================================
juce::PopupMenu VideoCanvas::makeBarMenu (int bar) const
{
    juce::PopupMenu detection, sweep, menu;
    addChoices (detection, apvts.getParameter (pid::barId (bar, "mode")), detectionBase);
    addChoices (sweep, apvts.getParameter (pid::barId (bar, "sweep")), sweepBase);

    menu.addSectionHeader ("Bar " + juce::String (bar + 1));
    menu.addSubMenu ("Detection", detection);
    menu.addSubMenu ("Sweep", sweep);
    menu.addSeparator();
    menu.addItem (centreItem, "Centre");
    menu.addItem (removeItem, "Remove");
    return menu;
}

void VideoCanvas::showBarMenu (int bar)
{
    auto menu = makeBarMenu (bar);

    // The menu opens on the desktop, outside the editor: give it the editor's look.
    menu.setLookAndFeel (&getLookAndFeel());

    barMenuOpen = true;
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition().withDeletionCheck (*this),
                        [canvas = juce::Component::SafePointer<VideoCanvas> (this), bar] (int result)
                        {
                            if (canvas == nullptr)
                                return;

                            canvas->barMenuOpen = false;
                            canvas->applyMenuResult (bar, result);
                        });
}

void VideoCanvas::applyMenuResult (int bar, int result)
{
    struct Write
    {
        const char* suffix;
        float value;
    };

    std::array<Write, 2> writes {};
    size_t count = 0;

    if (result >= sweepBase)
        writes[count++] = { "sweep", (float) (result - sweepBase) };
    else if (result >= detectionBase)
        writes[count++] = { "mode", (float) (result - detectionBase) };
    else if (result == removeItem)
        writes[count++] = { "on", 0.0f };
    else if (result == centreItem)
    {
        writes[count++] = { "x", 0.5f };
        writes[count++] = { "y", 0.5f };
    }

    // One gesture per write: each is its own step in a host's undo history.
    for (size_t i = 0; i < count; ++i)
    {
        const auto& write = writes[i];
        beginGesture (bar, { write.suffix });
        setParam (bar, write.suffix, write.value);
        endGesture();
    }
}

//==============================================================================
bool VideoCanvas::isInterestedInFileDrag (const juce::StringArray& files)
{
    return holdsLoadableFile (files);
}

void VideoCanvas::fileDragEnter (const juce::StringArray&, int, int)
{
    fileHover = true;
    repaint();
}

void VideoCanvas::fileDragExit (const juce::StringArray&)
{
    fileHover = false;
    repaint();
}

void VideoCanvas::filesDropped (const juce::StringArray& files, int, int)
{
    fileHover = false;
    repaint();
    handOverDroppedFiles (files, onFileDropped);
}

} // namespace vd::ui
