#pragma once

#include "video/ScanSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vd::ui
{

/** The page of the 8 controller slots, in two columns of four: for each slot a switch,
    the bar (or all bars) it reads, the feature it sends, its controller number, and a
    meter of the value its controller carries. The widgets edit the slots' parameters
    through attachments; the messages themselves come from the MIDI generator. */
class CcMapPanel : public juce::Component
{
public:
    explicit CcMapPanel (juce::AudioProcessorValueTreeState& state);
    ~CcMapPanel() override;

    /** Sets every meter from the snapshot: the value the MIDI generator works out for
        the slot from this same snapshot, lit while the slot is on and reads a valid bar
        (for all bars, while any bar is valid). A slot that reads nothing now (its bar not
        valid, or no frame) keeps the value shown, as its controller keeps the value last
        sent. */
    void update (const ScanSnapshot& snapshot);

    /** Stores what meter `slot` (0..7) shows: `value` as a fraction of 127 and whether it
        is lit; repaints the meter when either changes. */
    void setMeter (int slot, float value, bool active);

    /** Where meter `slot` is drawn, as the last layout placed it; empty for other slots. */
    juce::Rectangle<int> getMeterBounds (int slot) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** One slot's widgets, bound to its four parameters, and its meter. Attachments go
        before the widgets they hold. */
    struct Row
    {
        juce::ToggleButton toggle;
        juce::ComboBox bar;
        juce::ComboBox feature;
        juce::Slider number;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> onAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> barAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> srcAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> numAttachment;
        juce::Rectangle<int> meter;
        float value = 0.0f;
        bool active = false;
    };

    juce::AudioProcessorValueTreeState& state;
    std::vector<std::unique_ptr<Row>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CcMapPanel)
};

} // namespace vd::ui
