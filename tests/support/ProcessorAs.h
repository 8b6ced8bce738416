#pragma once

#include "core/PluginProcessor.h"

#include <memory>

namespace vd::test
{

/** A processor made as the given wrapper makes it: the wrapper type is the one thing a
    wrapper tells a processor before its constructor runs. */
inline std::unique_ptr<VandrelProcessor> makeProcessorAs (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<VandrelProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

} // namespace vd::test
