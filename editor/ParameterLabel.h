#pragma once

#include <juce_core/juce_core.h>

namespace vd::ui
{

/** The short label a control shows for a parameter name: " > " becomes an arrow, and
    the "Bar N " or "CC N " prefix of a per-bar or per-slot name is dropped, since the
    section or inspector around the control already says which bar or slot it is. */
juce::String shortParameterLabel (const juce::String& name);

} // namespace vd::ui
