#pragma once

#include <optional>

#include <juce_core/juce_core.h>

// How each knob shows its value and reads a typed one. The same pair of functions
// serves the knob's text box, the value bubble and screen readers.
namespace quenmara::knobtext
{
enum class Kind
{
    percent,    // 0..1 shown as "35 %"
    multiplier, // "1.00 x"
    frequency,  // "25 Hz", "1.50 kHz"; "1.5k" reads as 1500
    time,       // "250 ms", "1.23 s"; "1.2 s" reads as 1200
    fate        // "FATE 0042"
};

// The kind for a knob's unit text; the FATE knob has no unit. Other knobs without a
// known unit keep the parameter's own texts (no kind).
std::optional<Kind> kindForUnit (const juce::String& unit, bool isFateKnob);

juce::String toText (Kind, double value);
double fromText (Kind, const juce::String& text);
} // namespace quenmara::knobtext
