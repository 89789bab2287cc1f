#pragma once

#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

// Parameter values as a person types and reads them: in the units the plug-in's editor
// shows (feedback 60 is 60 %, times in milliseconds, filters in hertz, width as a
// factor), switches as on and off, choices by their names.
namespace quenmara::render
{
enum class Unit
{
    onOff,
    choice,
    whole,
    percent,
    milliseconds,
    hertz,
    factor
};

// The unit a parameter is shown in: switches, choices and FATE by their kind, the rest
// as the editor's knobs show them.
Unit unitOf (const juce::RangedAudioParameter&);

// Reads `text` as a value of `parameter` into its host units (what the parameter's raw
// value holds: 0.6 for "60" feedback). Numbers may carry the unit the editor shows, also
// in its larger form ("1.2 s", "1.5 kHz"). A value the parameter cannot take, or one
// outside its range, gives nothing and fills `error` with a line that starts with `what`
// (the option as the user wrote it).
std::optional<float> parseValue (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                 const juce::String& what, juce::String& error);

// The value in host units as `parseValue` reads it back: a number in the editor's units,
// with enough digits that reading it gives the same step of the parameter again.
juce::String formatValue (const juce::RangedAudioParameter& parameter, float hostValue);

// One parameter's value as text, with the unit it is in.
struct ShownValue
{
    juce::String id, text;
    Unit unit;
};

// The unit's name as the editor writes it after a number ("%", "ms", "Hz", "x"), or empty.
juce::String unitSymbol (Unit);
} // namespace quenmara::render
