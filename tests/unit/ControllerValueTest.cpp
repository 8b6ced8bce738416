#include "sound/ControllerValue.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

// The value a controller slot carries for a snapshot, which the MIDI generator sends and
// the controller map shows: which features it reads, which bar's channel it takes, and
// when a slot reads nothing.

namespace
{

using vd::ControllerValue;

/** Bars 1 and 3 valid with known features; bar 2 measured once but no longer valid. */
vd::ScanSnapshot snapshotWithBars()
{
    vd::ScanSnapshot snapshot;
    snapshot.hasFrame = true;

    auto& first = snapshot.bars[0];
    first.valid = first.enabled = true;
    first.features[vd::kBrightness] = 0.5f;
    first.features[vd::kHue] = 0.004f;       // 0.508: rounds up to 1
    first.features[vd::kActivity] = 0.003f;  // 0.381: rounds down to 0

    snapshot.bars[1].features[vd::kBrightness] = 0.9f;

    auto& third = snapshot.bars[2];
    third.valid = third.enabled = true;
    third.features[vd::kMotion] = 1.5f;
    third.features[vd::kEdges] = -0.2f;

    snapshot.overall[vd::kBrightness] = 0.25f;
    snapshot.overall[vd::kActivity] = 1.0f;
    return snapshot;
}

struct SlotCase
{
    const char* name;
    int target, source;
    ControllerValue expected;
};

void PrintTo (const SlotCase& c, std::ostream* os)  { *os << c.name; }

class ControllerValueOfSlot : public testing::TestWithParam<SlotCase> {};

TEST_P (ControllerValueOfSlot, ReadsItsBarsFeature)
{
    const auto& c = GetParam();
    const auto reading = vd::controllerValue (snapshotWithBars(), c.target, c.source);

    EXPECT_EQ (reading.sends, c.expected.sends);

    if (c.expected.sends)
    {
        EXPECT_EQ (reading.value, c.expected.value);
        EXPECT_EQ (reading.channelBar, c.expected.channelBar);
    }
}

INSTANTIATE_TEST_SUITE_P (Slots, ControllerValueOfSlot, testing::Values (
    SlotCase { "bar 1 brightness", 0, vd::kBrightness, { true, 0, 64 } },      // 63.5 rounds away from zero
    SlotCase { "small values round to the nearest", 0, vd::kHue, { true, 0, 1 } },
    SlotCase { "and down", 0, vd::kActivity, { true, 0, 0 } },
    SlotCase { "bar 3 takes its own channel", 2, vd::kMotion, { true, 2, 127 } },  // above 1: limited
    SlotCase { "below 0 is limited too", 2, vd::kEdges, { true, 2, 0 } },
    SlotCase { "an invalid bar sends nothing", 1, vd::kBrightness, { false, 0, 0 } },
    SlotCase { "a bar never measured sends nothing", 3, vd::kBrightness, { false, 0, 0 } },
    SlotCase { "a negative bar is bar 1", -3, vd::kBrightness, { true, 0, 64 } },
    SlotCase { "all bars read the overall features on bar 1's channel", 4, vd::kBrightness, { true, 0, 32 } },
    SlotCase { "beyond all bars is all bars", 9, vd::kActivity, { true, 0, 127 } },
    SlotCase { "a source beyond the list is the last feature", 4, 40, { true, 0, 127 } },
    SlotCase { "a negative source is the first", 0, -1, { true, 0, 64 } }),
    [] (const auto& testCase)
    {
        return juce::String (testCase.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789").toStdString();
    });

TEST (ControllerValue, AllBarsSendTheOverallFeaturesEvenWithNoBarValid)
{
    // The generator sends their zeros then; only a slot aimed at a bar depends on it.
    vd::ScanSnapshot snapshot;
    const auto reading = vd::controllerValue (snapshot, 4, vd::kCentroid);
    EXPECT_TRUE (reading.sends);
    EXPECT_EQ (reading.value, 0);
    EXPECT_FALSE (vd::controllerValue (snapshot, 0, vd::kCentroid).sends);
}

TEST (ControllerValue, AllocatesNothingAndTakesNoLock)
{
    if (! vd::test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "the allocator is the sanitizer's";

    const auto snapshot = snapshotWithBars();
    int sum = 0;
    vd::test::AllocationCounter counter;

    for (int target = -1; target <= 5; ++target)
        for (int source = -1; source <= 12; ++source)
            sum += vd::controllerValue (snapshot, target, source).value;

    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.locks(), 0u);
    EXPECT_GT (sum, 0);
}

} // namespace
