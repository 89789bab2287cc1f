#include "ParameterText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "plugin/Parameters.h"

namespace quenmara::render
{
namespace
{
    struct FloatUnit
    {
        const char* id;
        Unit unit;
    };

    // The units of the editor's knobs. Every float parameter is listed: a new one without
    // a unit is caught by the tests rather than shown in a guessed one.
    constexpr std::array<FloatUnit, 13> floatUnits { {
        { ParamIds::chaos, Unit::percent },
        { ParamIds::mix, Unit::percent },
        { ParamIds::timeL, Unit::milliseconds },
        { ParamIds::timeR, Unit::milliseconds },
        { ParamIds::feedback, Unit::percent },
        { ParamIds::width, Unit::factor },
        { ParamIds::highPass, Unit::hertz },
        { ParamIds::lowPass, Unit::hertz },
        { ParamIds::bbdAge, Unit::percent },
        { ParamIds::bbdDrive, Unit::percent },
        { ParamIds::bbdNoise, Unit::percent },
        { ParamIds::bbdMod, Unit::percent },
        { ParamIds::bbdTone, Unit::percent },
    } };

    // Editor units per host unit: the parameter's 0..1 is shown as 0 to 100 %.
    double shownPerHost (Unit unit) { return unit == Unit::percent ? 100.0 : 1.0; }

    // A larger form of the unit that a typed value may use, and what it multiplies by.
    struct Suffix
    {
        const char* text;
        double times;
    };

    std::vector<Suffix> suffixesOf (Unit unit)
    {
        switch (unit)
        {
            case Unit::percent: return { { "%", 1.0 } };
            case Unit::milliseconds: return { { "ms", 1.0 }, { "s", 1000.0 } };
            case Unit::hertz: return { { "hz", 1.0 }, { "khz", 1000.0 }, { "k", 1000.0 } };
            case Unit::factor: return { { "x", 1.0 } };
            case Unit::onOff:
            case Unit::choice:
            case Unit::whole: break;
        }
        return {};
    }

    // A plain decimal number and what follows it, or nothing when the text does not start
    // with one. Locale-free, so that "0.5" means the same on every system.
    std::optional<std::pair<double, juce::String>> leadingNumber (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        double value = 0.0;
        const auto [end, problem] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
        if (problem != std::errc() || ! std::isfinite (value))
            return std::nullopt;
        return std::pair { value, juce::String (std::string (end, utf8.data() + utf8.size())).trim().toLowerCase() };
    }

    // Shortest text of `value` with at most six significant digits: every step of every
    // parameter (0.1 % of a percentage, 0.1 ms, 1 Hz, 0.001 of the width) keeps its
    // digits within six.
    juce::String shortNumber (double value)
    {
        char buffer[32];
        const auto [end, problem] = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 6);
        jassert (problem == std::errc());
        return juce::String (buffer, static_cast<size_t> (end - buffer));
    }

    juce::String rangeText (const juce::RangedAudioParameter& parameter, Unit unit)
    {
        const auto& range = parameter.getNormalisableRange();
        const auto symbol = unitSymbol (unit);
        return "(" + formatValue (parameter, range.start) + " to " + formatValue (parameter, range.end)
               + (symbol.isEmpty() ? juce::String() : " " + symbol) + ")";
    }

    // Choice names compare without letter case or spaces, so "1/8d" finds "1/8 D".
    juce::String looseName (const juce::String& name) { return name.removeCharacters (" \t").toLowerCase(); }

    std::optional<float> parseSwitch (const juce::String& text, const juce::String& what, juce::String& error)
    {
        const auto word = text.trim().toLowerCase();
        for (auto* on : { "on", "true", "yes", "1" })
            if (word == on)
                return 1.0f;
        for (auto* off : { "off", "false", "no", "0" })
            if (word == off)
                return 0.0f;
        error = what + ": expected on or off";
        return std::nullopt;
    }

    std::optional<float> parseChoice (const juce::AudioParameterChoice& choice, const juce::String& text,
                                      const juce::String& what, juce::String& error)
    {
        for (int i = 0; i < choice.choices.size(); ++i)
            if (looseName (choice.choices[i]) == looseName (text))
                return static_cast<float> (i);
        error = what + ": expected one of " + choice.choices.joinIntoString (", ");
        return std::nullopt;
    }
} // namespace

juce::String unitSymbol (Unit unit)
{
    switch (unit)
    {
        case Unit::percent: return "%";
        case Unit::milliseconds: return "ms";
        case Unit::hertz: return "Hz";
        case Unit::factor: return "x";
        case Unit::onOff:
        case Unit::choice:
        case Unit::whole: break;
    }
    return {};
}

Unit unitOf (const juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return Unit::onOff;
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return Unit::choice;
    if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
        return Unit::whole;

    for (const auto& entry : floatUnits)
        if (parameter.paramID == entry.id)
            return entry.unit;

    jassertfalse; // a float parameter the editor shows in no known unit
    return Unit::factor;
}

std::optional<float> parseValue (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                 const juce::String& what, juce::String& error)
{
    const auto unit = unitOf (parameter);
    if (unit == Unit::onOff)
        return parseSwitch (text, what, error);
    if (unit == Unit::choice)
        return parseChoice (*dynamic_cast<const juce::AudioParameterChoice*> (&parameter), text, what, error);

    const auto number = leadingNumber (text.trim());
    double shown = 0.0;
    bool understood = number.has_value();
    if (understood)
    {
        shown = number->first;
        const auto& rest = number->second;
        if (unit == Unit::whole)
            understood = rest.isEmpty() && shown == std::floor (shown);
        else if (rest.isNotEmpty())
        {
            understood = false;
            for (const auto& suffix : suffixesOf (unit))
                if (rest == suffix.text)
                {
                    shown *= suffix.times;
                    understood = true;
                }
        }
    }

    if (! understood)
    {
        error = what + ": expected " + (unit == Unit::whole ? juce::String ("a whole number") : "a number in " + unitSymbol (unit))
                + " " + rangeText (parameter, unit);
        return std::nullopt;
    }

    // Compared in float, as the parameter holds it, so that "92" feedback is the top of
    // its range rather than a hair above it.
    const auto value = static_cast<float> (shown / shownPerHost (unit));
    const auto& range = parameter.getNormalisableRange();
    if (! (value >= range.start && value <= range.end))
    {
        error = what + ": out of range " + rangeText (parameter, unit);
        return std::nullopt;
    }
    return value;
}

juce::String formatValue (const juce::RangedAudioParameter& parameter, float hostValue)
{
    const auto unit = unitOf (parameter);
    switch (unit)
    {
        case Unit::onOff:
            return hostValue > 0.5f ? "on" : "off";
        case Unit::choice:
        {
            const auto& choices = dynamic_cast<const juce::AudioParameterChoice&> (parameter).choices;
            return choices[juce::jlimit (0, choices.size() - 1, static_cast<int> (hostValue))];
        }
        case Unit::whole:
            return juce::String (juce::roundToInt (hostValue));
        case Unit::percent:
        case Unit::milliseconds:
        case Unit::hertz:
        case Unit::factor:
            break;
    }
    return shortNumber (static_cast<double> (hostValue) * shownPerHost (unit));
}
} // namespace quenmara::render
