/*
 * Defines the range, step and default of each parameter and hands them to the processor's value
 * tree as one layout. Parameters are added in the order of parameterIdsInOrder, which is the order
 * the host sees, so the two must change together. The small lambdas exist to keep each parameter
 * on one line; the integer parameter is added directly. Ranges here are in the same units that the
 * rest of the plug-in reads through the raw values.
 */
#include "Parameters.h"

namespace quenmara
{
juce::StringArray divisionNames()
{
    // The position of a name is the value of the division choice, and the same index goes to the
    // engine's divisionDelaySamples, so names must stay in the order of the divisions table.
    juce::StringArray names;
    for (const auto& division : divisions)
        names.add (division.name);
    return names;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Range = juce::NormalisableRange<float>;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto addBool = [&] (const char* id, const char* name, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, defaultValue));
    };
    auto addFloat = [&] (const char* id, const char* name, Range range, float defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, name, range, defaultValue));
    };
    auto addChoice = [&] (const char* id, const char* name, const juce::StringArray& items, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 0 }, name, items, defaultIndex));
    };
    // The arguments are minimum, maximum, step and skew; a skew of 1 is linear.
    const Range unit { 0.0f, 1.0f, 0.001f, 1.0f };
    // Skew 0.35 gives the short, musically busy times most of the knob's travel.
    const Range freeTime { 1.0f, 4000.0f, 0.1f, 0.35f };

    addBool (ParamIds::delayEnabled, "Delay Active", false);
    addBool (ParamIds::invoke, "Invoke Delay With Sortil", false);
    // Both ends are included, which gives maxFate + 1 seeds; drawNextSortil wraps with that same
    // count, so the seed after maxFate is 0.
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { ParamIds::fate, 0 }, "Fate", 0, maxFate, 0));
    addFloat (ParamIds::chaos, "Chaos", unit, 0.35f);
    addFloat (ParamIds::mix, "Mix", unit, 0.35f);
    // The index is read through isOn, so 0 is Digital and 1 is BBD. A third item would read as BBD
    // too.
    addChoice (ParamIds::mode, "Delay Mode", { "Digital", "BBD" }, 0);
    addBool (ParamIds::sync, "Sync", true);
    addBool (ParamIds::link, "Link L/R", false);
    addChoice (ParamIds::divisionL, "Division L", divisionNames(), defaultDivisionL);
    addChoice (ParamIds::divisionR, "Division R", divisionNames(), defaultDivisionR);
    // In milliseconds. With the skew, the middle of the travel is 1 + 3999 * 0.5^(1 / 0.35), about
    // 553 ms, instead of the 2000 ms a linear range would give.
    addFloat (ParamIds::timeL, "Free Time L", freeTime, defaultTimeLMs);
    addFloat (ParamIds::timeR, "Free Time R", freeTime, defaultTimeRMs);
    // 0.92 keeps the loop decaying; there is no limiter in the digital path.
    addFloat (ParamIds::feedback, "Feedback", { 0.0f, 0.92f, 0.001f, 1.0f }, 0.35f);
    addFloat (ParamIds::width, "Width", { 0.0f, 2.0f, 0.001f, 1.0f }, 1.0f);
    // Skewed like the free times, so mid travel is about 569 Hz here and about 3019 Hz for the low
    // pass.
    addFloat (ParamIds::highPass, "High Pass", { 20.0f, 4000.0f, 1.0f, 0.35f }, 25.0f);
    addFloat (ParamIds::lowPass, "Low Pass", { 300.0f, 20000.0f, 1.0f, 0.35f }, 14000.0f);
    addBool (ParamIds::pingPong, "Ping Pong", false);
    addFloat (ParamIds::bbdAge, "BBD Age", unit, 0.25f);
    addFloat (ParamIds::bbdDrive, "BBD Drive", unit, 0.25f);
    addFloat (ParamIds::bbdNoise, "BBD Noise", unit, 0.08f);
    addFloat (ParamIds::bbdMod, "BBD Mod", unit, 0.12f);
    addFloat (ParamIds::bbdTone, "BBD Tone", unit, 0.65f);

    return layout;
}
} // namespace quenmara
