#pragma once

#include "video/ScanSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vd::ui
{

/** A bar's 11 live features as a 3 × 4 grid of captioned tracks, filled column by
    column in feature order: a level for most, a dot along the track for Hue and
    Centroid, and a swatch of the bar's colour in the twelfth cell. An invalid bar
    shows empty tracks, no dots and a swatch in the track colour. */
class FeatureReadout : public juce::Component
{
public:
    FeatureReadout();
    ~FeatureReadout() override;

    /** Copies the values (in feature order) and whether they are valid, then repaints. */
    void setFeatures (const Features& values, bool isValid);

    /** Where cell `index` (0..11) draws its caption and its track, for the current size.
        The track is the 2 px line the level, dot or swatch sits on. */
    struct Cell
    {
        juce::Rectangle<float> label;
        juce::Rectangle<float> track;
    };

    Cell cellBounds (int index) const;

    void paint (juce::Graphics&) override;

private:
    Features features {};
    bool valid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeatureReadout)
};

} // namespace vd::ui
