#pragma once

#include "video/ScanSnapshot.h"

namespace vd
{

/** What one controller slot carries for one snapshot. */
struct ControllerValue
{
    bool sends = false;   // false when the slot reads a bar that is not valid: nothing goes out
    int channelBar = 0;   // the bar whose "Channel" the message goes out on
    int value = 0;        // 0..127
};

/** The controller value of a slot reading feature `source` of bar `target` from `snapshot`.
    `target` and `source` are the slot's "Bar" and "Source" as whole numbers: a target of 4
    or more reads the features of all bars (and goes out on bar 1's channel), a negative one
    counts as bar 1; the source is limited to the feature list. The MIDI generator sends
    this value and the controller map shows it. Allocates nothing and takes no lock. */
ControllerValue controllerValue (const ScanSnapshot& snapshot, int target, int source) noexcept;

} // namespace vd
