/*
 * Checks how parameter names are shortened for display, first on fixed strings and then on the
 * names a real parameter set reports. The table pins exact results, including names that must pass
 * through unchanged. The host test then compares each listed bar or slot control with its
 * counterpart at index 0.
 */
#include "core/Parameters.h"
#include "editor/ParameterLabel.h"
#include "support/ParameterHost.h"

#include <gtest/gtest.h>

namespace
{

const juce::String arrow = juce::String::charToString ((juce::juce_wchar) 0x2192);

struct LabelCase
{
    juce::String name;
    juce::String label;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LabelCase.
void PrintTo (const LabelCase& c, std::ostream* os)    { *os << c.name << " -> " << c.label; }

class ShortParameterLabel : public testing::TestWithParam<LabelCase> {};

TEST_P (ShortParameterLabel, DropsBarAndSlotPrefixesAndDrawsArrows)
{
    EXPECT_EQ (vd::ui::shortParameterLabel (GetParam().name), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P (Names, ShortParameterLabel, testing::Values (
    LabelCase { "Bar 1 On", "On" },
    LabelCase { "Bar 2 Threshold", "Threshold" },
    LabelCase { "Bar 12", "" },                     // a number with nothing after it
    LabelCase { "Bar 3 ", "" },
    LabelCase { "Barrier 1", "Barrier 1" },         // no space after "Bar"
    LabelCase { "Bar X", "Bar X" },                 // no number
    LabelCase { "Bar ", "Bar " },
    LabelCase { "CC 7 Number", "Number" },
    LabelCase { "CC 10 Source", "Source" },
    LabelCase { "CC Map", "CC Map" },
    LabelCase { "Hue > Cutoff", "Hue " + arrow + " Cutoff" },
    LabelCase { "Activity > Density", "Activity " + arrow + " Density" },
    LabelCase { "A > B > C", "A " + arrow + " B " + arrow + " C" },
    LabelCase { "A>B", "A>B" },                     // only the spaced sign is an arrow
    LabelCase { "Video Sync", "Video Sync" },
    LabelCase { "", "" }));

// The suite name differs from the fixture's because GoogleTest does not let TEST share a suite
// with TEST_P.
TEST (ShortParameterLabels, EveryBarAndSlotShowsTheSameLabels)
{
    // The inspector and the controller map show one bar or slot at a time: whichever
    // it is, its controls read alike, and every parameter has something to read.
    vd::test::ParameterHost host;

    for (auto* parameter : host.getParameters())
    {
        const auto name = parameter->getName (64);
        EXPECT_TRUE (vd::ui::shortParameterLabel (name).isNotEmpty()) << name;
        // An unspaced sign is kept, as in "A>B", so a parameter named that way fails here.
        EXPECT_FALSE (vd::ui::shortParameterLabel (name).contains (">")) << name;
    }

    const auto labelOf = [&] (const juce::String& id) { return vd::ui::shortParameterLabel (host.state.getParameter (id)->getName (64)); };

    // Index 0 is the reference, so the loops start at 1.
    for (const auto* suffix : { "on", "mode", "x", "segments", "channel", "octave" })
        for (int bar = 1; bar < vd::kNumBars; ++bar)
            EXPECT_EQ (labelOf (vd::pid::barId (bar, suffix)), labelOf (vd::pid::barId (0, suffix))) << suffix;

    for (const auto* suffix : { "on", "bar", "src", "num" })
        for (int slot = 1; slot < vd::kNumCcSlots; ++slot)
            EXPECT_EQ (labelOf (vd::pid::ccId (slot, suffix)), labelOf (vd::pid::ccId (0, suffix))) << suffix;

    // Equal labels could all be equally wrong; this ties one of them to its exact text.
    EXPECT_EQ (labelOf (vd::pid::ccId (7, "num")), "Number");
}

} // namespace
