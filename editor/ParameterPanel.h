#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vd::ui
{

/** Titled sections of controls for parameters of a tree: a knob, a combo box or a
    toggle per parameter, chosen by its kind and bound to it by an attachment, with a
    short caption and the full name as tooltip. Sections sit side by side as columns
    (for a given height: the parameter pages) or one under another (for a given width:
    the bar inspector). Widgets are drawn by the look-and-feel installed above it. */
class ParameterPanel : public juce::Component
{
public:
    enum class Orientation
    {
        sideBySide = 0,
        stacked = 1
    };

    /** Sizes of cells and rows, in pixels. */
    struct Metrics
    {
        int knobCell;     // smallest cell of a knob, smallest column
        int comboWidth;   // cell of a combo box
        int rowHeight;    // one row of controls with its caption
        int knobSize;     // knob square; band in which combo boxes and toggles are centred
    };

    static constexpr Metrics normalMetrics { 62, 116, 66, 48 };
    static constexpr Metrics compactMetrics { 54, 98, 62, 44 };

    /** An empty panel on `state`, with compact metrics when `compact`. */
    ParameterPanel (juce::AudioProcessorValueTreeState& state, Orientation orientation, bool compact);
    ~ParameterPanel() override;

    /** Appends a section titled `title` with one control per id that names a parameter
        of the tree, in the order given; other ids are skipped. Lays out and repaints. */
    void addSection (const juce::String& title, const juce::StringArray& parameterIds);

    /** Removes every section with its widgets and attachments. */
    void clearSections();

    /** Stacked: the height the sections need at width `size`. Side by side: the width
        they need at height `size`. 0 without sections. */
    int getIdealSize (int size) const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct Control
    {
        enum class Kind
        {
            knob = 0,
            combo = 1,
            toggle = 2
        };

        Kind kind = Kind::knob;
        juce::String label;

        // Declared so that attachments go before their widgets.
        std::unique_ptr<juce::Slider> slider;
        std::unique_ptr<juce::ComboBox> comboBox;
        std::unique_ptr<juce::ToggleButton> toggle;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboBoxAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachment;

        juce::Rectangle<int> cell;
    };

    struct Section
    {
        juce::String title;
        std::vector<std::unique_ptr<Control>> controls;
        juce::Rectangle<int> bounds;
    };

    /** Where everything goes at one size: section bounds and control cells in panel
        order, and the extent along the free axis. */
    struct Placement
    {
        std::vector<juce::Rectangle<int>> sectionBounds;
        std::vector<juce::Rectangle<int>> cells;
        int extent = 0;
    };

    std::unique_ptr<Control> createControl (const juce::String& parameterId);

    /** Places the sections in `width` (stacked) or `height` (side by side) and returns
        the extent along the other axis; with `apply`, stores the cells and bounds and
        moves the widgets into them. */
    int layout (int width, int height, bool apply);
    Placement place (int width, int height) const;
    Placement placeStacked (int width) const;
    Placement placeSideBySide (int height) const;

    int widthOf (const Control&) const;

    juce::AudioProcessorValueTreeState& state;
    const Orientation orientation;
    const Metrics metrics;
    const int headerHeight;
    std::vector<std::unique_ptr<Section>> sections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterPanel)
};

} // namespace vd::ui
