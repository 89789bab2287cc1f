/*
 * Translates between a snapshot of parameter values and the structures the delay engine and the
 * FATE roll work with. On the way in, delaySettings extends levelSettings with the two delay
 * times, and fateInputs picks out what a roll depends on. On the way out, rolledParameters turns a
 * finished roll into ID and value pairs for the processor to write. The functions keep no state,
 * so each result depends on the arguments alone.
 */
#include "ParameterValues.h"

namespace quenmara
{
dsp::DelaySettings levelSettings (const ParameterValues& v) noexcept
{
    // delayL and delayR are not named, so they keep the defaults of DelaySettings. Designated
    // initialisers must follow the declaration order of that struct.
    return {
        .enabled = isOn (v.delayEnabled),
        .mix = v.mix,
        .feedback = v.feedback,
        .width = v.width,
        .highPassHz = v.highPass,
        .lowPassHz = v.lowPass,
        .pingPong = isOn (v.pingPong),
        .bbd = isOn (v.mode),
        .bbdParameters = { v.bbdAge, v.bbdDrive, v.bbdNoise, v.bbdMod, v.bbdTone },
    };
}

dsp::DelaySettings delaySettings (const ParameterValues& v, const dsp::StereoDelayEngine& engine, double bpm) noexcept
{
    auto settings = levelSettings (v);

    if (isOn (v.sync))
    {
        // A choice's raw value is its index; truncation is how every host-facing reader takes it.
        settings.delayL = engine.divisionDelaySamples (static_cast<int> (v.divisionL), bpm);
        settings.delayR = engine.divisionDelaySamples (static_cast<int> (v.divisionR), bpm);
    }
    else
    {
        settings.delayL = engine.freeDelaySamples (v.timeL);
        settings.delayR = engine.freeDelaySamples (v.timeR);
    }

    // Comes after both branches so that LINK covers synced and free times alike, with the left
    // side winning: free times of 300 and 450 ms both become the 300 ms delay.
    if (isOn (v.link))
        settings.delayR = settings.delayL;

    return settings;
}

fate::Inputs fateInputs (const ParameterValues& v, int seed) noexcept
{
    // A seed outside the range is clamped, not wrapped, so -5 rolls as 0.
    return { juce::jlimit (0, maxFate, seed), v.chaos, isOn (v.sync), isOn (v.link), isOn (v.mode) };
}

std::array<std::pair<const char*, float>, 15> rolledParameters (const fate::Roll& roll) noexcept
{
    // Values are in host units because the processor normalises them as it writes. The seven
    // parameters left out, such as CHAOS, MIX and SYNC, keep their settings through a roll.
    return { {
        { ParamIds::fate, static_cast<float> (roll.fate) },
        { ParamIds::divisionL, static_cast<float> (roll.divisionL) },
        { ParamIds::divisionR, static_cast<float> (roll.divisionR) },
        { ParamIds::timeL, roll.timeL },
        { ParamIds::timeR, roll.timeR },
        { ParamIds::feedback, roll.feedback },
        { ParamIds::width, roll.width },
        { ParamIds::highPass, roll.highPass },
        { ParamIds::lowPass, roll.lowPass },
        { ParamIds::pingPong, roll.pingPong ? 1.0f : 0.0f },
        { ParamIds::bbdAge, roll.bbdAge },
        { ParamIds::bbdDrive, roll.bbdDrive },
        { ParamIds::bbdNoise, roll.bbdNoise },
        { ParamIds::bbdMod, roll.bbdMod },
        { ParamIds::bbdTone, roll.bbdTone },
    } };
}
} // namespace quenmara
