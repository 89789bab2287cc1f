/*
 * Defines the parameters the host sees, with their ranges, defaults and display names, and the
 * note lengths that turn a division index into time. The processor's constructor hands the layout
 * to its value tree state, and the audio code then reads the live values by the same IDs. Division
 * parameters carry only an index, so the name list and the length table must stay in step.
 */
#include "QuenmaraAudioProcessor.h"

// Same order as the divisions list in Parameters.h, because the parameter's index picks the entry
// directly: index 6, "1/8", gives 0.5 quarter notes.
const std::array<double, quenmara::numDivisions> QuenmaraAudioProcessor::quarterMultipliers {
    0.125, 0.1875, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75,
    2.0 / 3.0, 1.0, 1.5, 4.0 / 3.0, 2.0, 3.0, 4.0
};

// The add calls follow parameterIdsInOrder, so a parameter inserted or moved here needs the same
// change there.
juce::AudioProcessorValueTreeState::ParameterLayout QuenmaraAudioProcessor::createParameterLayout()
{
    using namespace quenmara;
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
    const Range unit { 0.0f, 1.0f, 0.001f, 1.0f };

    addBool (ParamIds::delayEnabled, "Delay Active", false);
    addBool (ParamIds::invoke, "Invoke Delay With Sortil", false);
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { ParamIds::fate, 0 }, "Fate", 0, 9999, 0));
    addFloat (ParamIds::chaos, "Chaos", unit, 0.35f);
    addFloat (ParamIds::mix, "Mix", unit, 0.35f);
    addChoice (ParamIds::mode, "Delay Mode", { "Digital", "BBD" }, 0);
    addBool (ParamIds::sync, "Sync", true);
    addBool (ParamIds::link, "Link L/R", false);
    addChoice (ParamIds::divisionL, "Division L", divisionNames(), 6);
    addChoice (ParamIds::divisionR, "Division R", divisionNames(), 9);
    // Skew 0.35 gives the short, musically busy times most of the knob's travel.
    addFloat (ParamIds::timeL, "Free Time L", { 1.0f, 4000.0f, 0.1f, 0.35f }, 250.0f);
    addFloat (ParamIds::timeR, "Free Time R", { 1.0f, 4000.0f, 0.1f, 0.35f }, 375.0f);
    // 0.92 keeps the loop decaying; there is no limiter in the digital path.
    addFloat (ParamIds::feedback, "Feedback", { 0.0f, 0.92f, 0.001f, 1.0f }, 0.35f);
    // The processor multiplies the side signal by this: 0 folds the echoes to mono, 1 leaves them
    // alone and 2 doubles the difference between the channels.
    addFloat (ParamIds::width, "Width", { 0.0f, 2.0f, 0.001f, 1.0f }, 1.0f);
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
