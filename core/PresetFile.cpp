/*
 * Turns the processor's parameters into an XML tree and back, walking the processor's own
 * parameter list in both directions and matching entries by parameter id. Saving takes each
 * parameter's plain value and writes the tree through a temporary file. Loading first collects a
 * normalised value for each ranged parameter, then applies them one by one, each inside its own
 * change gesture.
 */
#include "core/PresetFile.h"

namespace vd::presets
{

namespace
{
    const juce::Identifier rootTag { "VandrelPreset" };
    const juce::Identifier paramTag { "PARAM" };
    constexpr int kFormatVersion = 1;

    void setWithGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalisedValue);
        parameter.endChangeGesture();
    }
}

bool write (juce::AudioProcessorValueTreeState& state, const juce::File& file, juce::String& error)
{
    juce::XmlElement root (rootTag);
    root.setAttribute ("version", kFormatVersion);

    for (auto* p : state.processor.getParameters())
    {
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            auto* element = root.createNewChildElement (paramTag);
            element->setAttribute ("id", parameter->getParameterID());
            // getValue() is normalised; the conversion gives the plain value. On a linear range of
            // 0 to 200, 0.5 is stored as 100.
            element->setAttribute ("value", parameter->convertFrom0to1 (parameter->getValue()));
        }
    }

    if (! file.getParentDirectory().createDirectory())
    {
        error = "Could not create the folder " + file.getParentDirectory().getFullPathName();
        return false;
    }

    juce::TemporaryFile temporary (file);

    if (! root.writeTo (temporary.getFile()) || ! temporary.overwriteTargetFileWithTemporary())
    {
        error = "Could not write the file " + file.getFullPathName();
        return false;
    }

    return true;
}

bool read (juce::AudioProcessorValueTreeState& state, const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "File not found: " + file.getFullPathName();
        return false;
    }

    const auto root = juce::parseXML (file);

    if (root == nullptr || ! root->hasTagName (rootTag))
    {
        error = "The file is not a Vandrel preset.";
        return false;
    }

    // Read everything first, so that a refused file changes nothing.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> values;

    for (auto* p : state.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (parameter == nullptr)
            continue;

        // Stays in force when the file has no element with this id or its text is refused below.
        auto value = parameter->getDefaultValue();

        if (const auto* element = root->getChildByAttribute ("id", parameter->getParameterID()))
        {
            const auto text = element->getStringAttribute ("value").trim();

            // Text such as "nan", "inf" or "0,5" holds other characters and leaves the default.
            // Empty text passes containsOnly, hence the second test. The conversion snaps to the
            // parameter's range, so 250 on a range of 0 to 200 becomes 1.0.
            if (text.containsOnly ("0123456789.-+eE") && text.isNotEmpty())
                value = parameter->convertTo0to1 (text.getFloatValue());
        }

        values.emplace_back (parameter, value);
    }

    for (const auto& [parameter, value] : values)
        setWithGesture (*parameter, value);

    return true;
}

} // namespace vd::presets
