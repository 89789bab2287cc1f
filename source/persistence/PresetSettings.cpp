#include "PresetSettings.h"

#include <cmath>
#include <limits>

#include "plugin/Parameters.h"

namespace quenmara
{
namespace
{
    // A value as the parameter holds it once set: snapped to its step, a switch to off or on.
    float asHeld (const juce::RangedAudioParameter& parameter, float normalised)
    {
        return parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised));
    }

    juce::RangedAudioParameter* rangedAt (const juce::AudioProcessorValueTreeState& apvts, size_t index)
    {
        return dynamic_cast<juce::RangedAudioParameter*> (apvts.processor.getParameters()[(int) index]);
    }
} // namespace

std::optional<float> presetEntryValue (const juce::XmlElement& entry)
{
    const auto value = entry.getDoubleAttribute ("value", std::numeric_limits<double>::quiet_NaN());
    if (std::isnan (value)) // "nan" parses, but has no place in the range to clamp to
        return std::nullopt;

    return juce::jlimit (0.0f, 1.0f, static_cast<float> (value));
}

PresetSettings presetSettingsOf (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& apvts)
{
    const auto& parameters = apvts.processor.getParameters();
    PresetSettings settings ((size_t) parameters.size());

    for (auto* entry : root.getChildIterator())
    {
        if (! entry->getTagName().equalsIgnoreCase ("PARAM"))
            continue;

        const auto index = parameters.indexOf (apvts.getParameter (entry->getStringAttribute ("id")));
        if (const auto value = presetEntryValue (*entry); value && index >= 0)
            settings[(size_t) index] = value;
    }
    return settings;
}

PresetSettings defaultPresetSettings (const juce::AudioProcessorValueTreeState& apvts)
{
    PresetSettings settings;
    for (auto* parameter : apvts.processor.getParameters())
        settings.emplace_back (parameter->getDefaultValue());
    return settings;
}

bool comparedInPresets (const juce::String& parameterId)
{
    // DELAY ACTIVE switches the whole effect in and out, which is how a producer compares
    // against the dry signal; INVOKE decides only whether a drawn card rolls FATE (and the
    // roll itself is compared, through FATE and what it set). Flipping either one leaves
    // the sound that a preset names as it was, so neither marks it as changed.
    return parameterId != ParamIds::delayEnabled && parameterId != ParamIds::invoke;
}

bool settingsDiffer (const juce::AudioProcessorValueTreeState& apvts, const PresetSettings& settings)
{
    for (size_t i = 0; i < settings.size(); ++i)
    {
        auto* parameter = rangedAt (apvts, i);
        if (! settings[i] || parameter == nullptr || ! comparedInPresets (parameter->paramID))
            continue;

        if (std::abs (asHeld (*parameter, parameter->getValue()) - asHeld (*parameter, *settings[i])) > sameSettingTolerance)
            return true;
    }
    return false;
}
} // namespace quenmara
