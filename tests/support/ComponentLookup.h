#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vd::test
{

/** The direct children of `parent` that are a `Child`, in child order. */
template <typename Child>
std::vector<Child*> childrenOf (juce::Component& parent)
{
    std::vector<Child*> found;

    for (auto* child : parent.getChildren())
        if (auto* c = dynamic_cast<Child*> (child))
            found.push_back (c);

    return found;
}

/** The first direct child of `parent` that is a `Widget` with `tooltip`, or null. */
template <typename Widget>
Widget* widgetNamed (juce::Component& parent, const juce::String& tooltip)
{
    for (auto* widget : childrenOf<Widget> (parent))
        if (widget->getTooltip() == tooltip)
            return widget;

    return nullptr;
}

} // namespace vd::test
