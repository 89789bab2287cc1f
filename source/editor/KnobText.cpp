#include "KnobText.h"

namespace quenmara::knobtext
{
namespace
{
    // Reads the leading number of what is left once everything but `allowed` is gone,
    // so "12.5 %" and "1.5kHz" read as 12.5 and 1.5; nothing readable gives 0.
    double parseKeeping (const juce::String& text, const char* allowed)
    {
        return text.retainCharacters (allowed).getDoubleValue();
    }

    bool typedSeconds (const juce::String& text)
    {
        const auto trimmed = text.trim();
        return (trimmed.endsWithChar ('s') || trimmed.endsWithChar ('S')) && ! text.containsIgnoreCase ("ms");
    }
} // namespace

std::optional<Kind> kindForUnit (const juce::String& unit, bool isFateKnob)
{
    if (unit == "%")
        return Kind::percent;
    if (unit == "x")
        return Kind::multiplier;
    if (unit == " Hz")
        return Kind::frequency;
    if (unit == " ms")
        return Kind::time;
    if (isFateKnob)
        return Kind::fate;
    return std::nullopt;
}

// juce::String (v, 0) does not round to an integer: it writes up to six significant
// digits, so a stored 0.35f (34.99999940 %) shows as 35 and 35.7 stays 35.7.
juce::String toText (Kind kind, double v)
{
    switch (kind)
    {
        case Kind::percent:
            return juce::String (100.0 * v, v < 0.1 ? 1 : 0) + " %";

        case Kind::multiplier:
            return juce::String (v, 2) + " x";

        case Kind::frequency:
            if (v >= 1000.0)
                return juce::String (v / 1000.0, v < 10000.0 ? 2 : 1) + " kHz";
            return juce::String (juce::roundToInt (v)) + " Hz";

        case Kind::time:
            if (v >= 1000.0)
                return juce::String (v / 1000.0, 2) + " s";
            return juce::String (v, v < 10.0 ? 1 : 0) + " ms";

        case Kind::fate:
            return "FATE " + juce::String (juce::roundToInt (v)).paddedLeft ('0', 4);
    }
    return {};
}

double fromText (Kind kind, const juce::String& t)
{
    switch (kind)
    {
        case Kind::percent:
            return parseKeeping (t, "0123456789.-") / 100.0;

        case Kind::multiplier:
            return parseKeeping (t, "0123456789.-");

        case Kind::frequency:
        {
            const auto f = parseKeeping (t, "0123456789.");
            return t.containsChar ('k') || t.containsChar ('K') ? f * 1000.0 : f;
        }

        case Kind::time:
        {
            const auto f = parseKeeping (t, "0123456789.");
            return typedSeconds (t) ? f * 1000.0 : f;
        }

        case Kind::fate:
            // The point goes before parsing, so "12.7" is seed 127, not 13.
            return parseKeeping (t, "0123456789");
    }
    return 0.0;
}
} // namespace quenmara::knobtext
