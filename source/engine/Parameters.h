#pragma once

#include <array>

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenmara
{
// Parameter IDs in host order. Stored state, presets and FATE all address
// parameters by these strings, so they must never be renamed.
namespace ParamIds
{
    inline constexpr const char* delayEnabled = "delayEnabled";
    inline constexpr const char* invoke = "invoke";
    inline constexpr const char* fate = "fate";
    inline constexpr const char* chaos = "chaos";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* mode = "mode";
    inline constexpr const char* sync = "sync";
    inline constexpr const char* link = "link";
    inline constexpr const char* divisionL = "divisionL";
    inline constexpr const char* divisionR = "divisionR";
    inline constexpr const char* timeL = "timeL";
    inline constexpr const char* timeR = "timeR";
    inline constexpr const char* feedback = "feedback";
    inline constexpr const char* width = "width";
    inline constexpr const char* highPass = "highPass";
    inline constexpr const char* lowPass = "lowPass";
    inline constexpr const char* pingPong = "pingPong";
    inline constexpr const char* bbdAge = "bbdAge";
    inline constexpr const char* bbdDrive = "bbdDrive";
    inline constexpr const char* bbdNoise = "bbdNoise";
    inline constexpr const char* bbdMod = "bbdMod";
    inline constexpr const char* bbdTone = "bbdTone";
} // namespace ParamIds

inline constexpr int numParameters = 22;

// Host order; presets list parameters in this order too.
inline constexpr std::array<const char*, numParameters> parameterIdsInOrder {
    ParamIds::delayEnabled, ParamIds::invoke,    ParamIds::fate,      ParamIds::chaos,
    ParamIds::mix,          ParamIds::mode,      ParamIds::sync,      ParamIds::link,
    ParamIds::divisionL,    ParamIds::divisionR, ParamIds::timeL,     ParamIds::timeR,
    ParamIds::feedback,     ParamIds::width,     ParamIds::highPass,  ParamIds::lowPass,
    ParamIds::pingPong,     ParamIds::bbdAge,    ParamIds::bbdDrive,  ParamIds::bbdNoise,
    ParamIds::bbdMod,       ParamIds::bbdTone
};

//==============================================================================
// FATE is a four-digit seed; stepping past the largest wraps to 0.
inline constexpr int maxFate = 9999;

// The free times start offset between the channels, so the first echoes are already
// spread; the engine's read heads also start here after a prepare.
inline constexpr float defaultTimeLMs = 250.0f;
inline constexpr float defaultTimeRMs = 375.0f;

//==============================================================================
// A tempo division: its name, its length in quarter notes, and whether it is one of
// the plain note values that FATE keeps to while CHAOS is low.
struct Division
{
    const char* name;
    double quarterNotes;
    bool plain;
};

// Triplet, plain, dotted per note value after the two 1/32s, so the list is
// deliberately not sorted by length. The fractions are the nearest doubles.
inline constexpr std::array<Division, 15> divisions { {
    { "1/32", 0.125, false },
    { "1/32 D", 0.1875, false },
    { "1/16 T", 1.0 / 6.0, false },
    { "1/16", 0.25, true },
    { "1/16 D", 0.375, false },
    { "1/8 T", 1.0 / 3.0, false },
    { "1/8", 0.5, true },
    { "1/8 D", 0.75, false },
    { "1/4 T", 2.0 / 3.0, false },
    { "1/4", 1.0, true },
    { "1/4 D", 1.5, false },
    { "1/2 T", 4.0 / 3.0, false },
    { "1/2", 2.0, true },
    { "1/2 D", 3.0, false },
    { "1 BAR", 4.0, false },
} };

inline constexpr int numDivisions = static_cast<int> (divisions.size());
inline constexpr int defaultDivisionL = 6; // "1/8"
inline constexpr int defaultDivisionR = 9; // "1/4"

// The plain divisions, in list order: the choices FATE draws from at low CHAOS.
inline constexpr auto plainDivisions = []
{
    std::array<int, 4> plain {};
    size_t found = 0;
    for (int i = 0; i < numDivisions; ++i)
        if (divisions[static_cast<size_t> (i)].plain)
            plain[found++] = i;
    return plain;
}();

inline constexpr auto quarterNoteLengths = []
{
    std::array<double, divisions.size()> lengths {};
    for (size_t i = 0; i < divisions.size(); ++i)
        lengths[i] = divisions[i].quarterNotes;
    return lengths;
}();

juce::StringArray divisionNames();

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace quenmara
