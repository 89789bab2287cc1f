#pragma once

#include <array>
#include <utility>

#include "Parameters.h"
#include "dsp/FateRoll.h"
#include "dsp/StereoDelayEngine.h"

namespace quenmara
{
// One thing per parameter, under the parameter's own name: the processor keeps its
// atomic readers in one, and a snapshot of the values (ParameterValues) is another.
template <typename T>
struct PerParameter
{
    T delayEnabled, invoke, fate, chaos, mix, mode, sync, link, divisionL, divisionR, timeL, timeR, feedback, width,
        highPass, lowPass, pingPong, bbdAge, bbdDrive, bbdNoise, bbdMod, bbdTone;
};

// Each field with its parameter's ID, in host order: the one place that ties the names
// of the fields to the IDs.
template <typename T>
inline constexpr std::array<std::pair<const char*, T PerParameter<T>::*>, numParameters> parameterFields { {
    { ParamIds::delayEnabled, &PerParameter<T>::delayEnabled },
    { ParamIds::invoke, &PerParameter<T>::invoke },
    { ParamIds::fate, &PerParameter<T>::fate },
    { ParamIds::chaos, &PerParameter<T>::chaos },
    { ParamIds::mix, &PerParameter<T>::mix },
    { ParamIds::mode, &PerParameter<T>::mode },
    { ParamIds::sync, &PerParameter<T>::sync },
    { ParamIds::link, &PerParameter<T>::link },
    { ParamIds::divisionL, &PerParameter<T>::divisionL },
    { ParamIds::divisionR, &PerParameter<T>::divisionR },
    { ParamIds::timeL, &PerParameter<T>::timeL },
    { ParamIds::timeR, &PerParameter<T>::timeR },
    { ParamIds::feedback, &PerParameter<T>::feedback },
    { ParamIds::width, &PerParameter<T>::width },
    { ParamIds::highPass, &PerParameter<T>::highPass },
    { ParamIds::lowPass, &PerParameter<T>::lowPass },
    { ParamIds::pingPong, &PerParameter<T>::pingPong },
    { ParamIds::bbdAge, &PerParameter<T>::bbdAge },
    { ParamIds::bbdDrive, &PerParameter<T>::bbdDrive },
    { ParamIds::bbdNoise, &PerParameter<T>::bbdNoise },
    { ParamIds::bbdMod, &PerParameter<T>::bbdMod },
    { ParamIds::bbdTone, &PerParameter<T>::bbdTone },
} };

// Builds one of each from its parameter's ID.
template <typename T, typename FromId>
PerParameter<T> perParameter (FromId&& fromId)
{
    PerParameter<T> result {};
    for (const auto& [id, field] : parameterFields<T>)
        result.*field = fromId (id);
    return result;
}

// The same fields, each passed through `transform`. Allocates nothing: fit for the
// audio thread.
template <typename U, typename T, typename Transform>
PerParameter<U> transformEach (const PerParameter<T>& from, Transform&& transform) noexcept
{
    PerParameter<U> result {};
    for (size_t i = 0; i < parameterFields<T>.size(); ++i)
        result.*parameterFields<U>[i].second = transform (from.*parameterFields<T>[i].second);
    return result;
}

// Every parameter's value in host units, as `getRawParameterValue` holds it: a switch as
// 0 or 1, a choice as its index, FATE as its integer, the rest in their own units.
using ParameterValues = PerParameter<float>;

// How the plug-in reads a switch or the two-way mode choice.
constexpr bool isOn (float value) noexcept { return value > 0.5f; }

// What the engine needs besides the delay times (a prepare resets to these).
dsp::DelaySettings levelSettings (const ParameterValues&) noexcept;

// Everything the engine needs for a block, the times in samples of `engine`'s rate
// after SYNC (at `bpm`) and LINK.
dsp::DelaySettings delaySettings (const ParameterValues&, const dsp::StereoDelayEngine& engine, double bpm) noexcept;

// What a FATE roll from `seed` reads of the current values.
fate::Inputs fateInputs (const ParameterValues&, int seed) noexcept;

// The parameters a roll writes with their new values in host units, in the order the
// writes happen (FATE first, so hosts record the roll as automation in that order).
std::array<std::pair<const char*, float>, 15> rolledParameters (const fate::Roll&) noexcept;
} // namespace quenmara
