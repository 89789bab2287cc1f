#pragma once

#include <optional>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenmara
{
// What a preset sets: one entry per parameter, in host order, holding the normalised
// value the preset gives it, or nothing where the preset leaves the parameter as it is.
using PresetSettings = std::vector<std::optional<float>>;

// Two normalised values closer than this are the same setting. Above the rounding of a
// float between 0 and 1 (6e-8 at 1), and below the finest step of any parameter: one
// tenth of a millisecond of a free time near 4 s moves its normalised value by 8.7e-6.
inline constexpr float sameSettingTolerance = 1.0e-6f;

// The value a preset's PARAM entry gives its parameter: "value" clamped to 0..1, or
// nothing when the entry has no number there (missing, or "nan").
std::optional<float> presetEntryValue (const juce::XmlElement& entry);

// What loading the preset `root` sets, entry by entry as a load applies them (the last
// entry for a parameter wins).
PresetSettings presetSettingsOf (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState&);

// What INIT sets: every parameter's default.
PresetSettings defaultPresetSettings (const juce::AudioProcessorValueTreeState&);

// Whether a parameter's value belongs to what a preset is compared on.
bool comparedInPresets (const juce::String& parameterId);

// Whether the values in force differ from `settings` in any compared parameter that
// the settings name. Each side is read through the parameter's own steps, so a switch
// a host left at a raw 0.26 is as off as one at 0.
bool settingsDiffer (const juce::AudioProcessorValueTreeState&, const PresetSettings& settings);
} // namespace quenmara
