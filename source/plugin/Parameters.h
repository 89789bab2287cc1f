/*
 * Holds the parameter IDs and their host order, shared by the layout, the processor's readers and
 * the FATE roll. The ID constants are the keys for looking up a parameter in the value tree, and
 * parameterIdsInOrder lists them for code that walks the whole set. The layout built by
 * createParameterLayout has to contain each of these IDs before the processor can bind its
 * readers.
 */
#pragma once

#include <array>

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/DelayConstants.h"

namespace quenmara
{
// Parameter IDs in host order. Stored state, presets and FATE all address
// parameters by these strings, so they must never be renamed.
namespace ParamIds
{
    inline constexpr const char* delayEnabled = "delayEnabled";
    inline constexpr const char* invoke = "invoke";
    // The one ID the processor listens to: a change of it leaves a seed waiting to be rolled.
    inline constexpr const char* fate = "fate";
    inline constexpr const char* chaos = "chaos";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* mode = "mode";
    inline constexpr const char* sync = "sync";
    inline constexpr const char* link = "link";
    // The divisions set the delay times while sync is on, timeL and timeR while it is off.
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

// Also sizes parameterFields. Surplus entries in either table fail to compile, but missing ones
// are filled with null pointers, so raise this only together with both tables, PerParameter and
// the layout.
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

juce::StringArray divisionNames();

// The processor's constructor looks up each ID of parameterFields and uses the parameter it finds
// at once, so none may be absent from the layout.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace quenmara
