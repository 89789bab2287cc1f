#pragma once

#include <cmath>
#include <cstdint>

#include <juce_core/juce_core.h>

#include "FastTanh.h"
#include "KernelMaths.h"
#include "PortableMaths.h"

namespace quenmara::dsp
{
// One-pole smoothing coefficient for a corner frequency. Above 0.45 x sr the
// one-pole stops behaving like a corner at all, so higher settings are capped
// there (which is why a 20 kHz low-pass acts as 14.4 kHz at 32 kHz).
inline float onePoleCoefficient (float frequencyHz, float sampleRate) noexcept
{
    const auto ceiling = static_cast<float> (0.45 * static_cast<double> (sampleRate));
    return portableExp (-juce::MathConstants<float>::twoPi * std::min (frequencyHz, ceiling) / sampleRate);
}

// One step of a one-pole low-pass: the state keeps `retain` of itself (the coefficient
// above) and takes the rest from the input. Two products and a sum rather than
// s + (x - s) * take: the state's chain from one sample to the next is then a multiply
// and an add, one operation shorter, and those chains set the pace of the serial work.
struct OnePole
{
    float retain = 1.0f, take = 0.0f;

    static OnePole withCoefficient (float coefficient) noexcept { return { coefficient, 1.0f - coefficient }; }
    float step (float state, float input) const noexcept { return state * retain + input * take; }
};

// Marsaglia xorshift32 (13, 17, 5): cheap, allocation-free hiss for the line.
constexpr std::uint32_t xorshift32 (std::uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Maps a 32-bit draw to a uniform value in [-1, 1): x / 2^31 - 1. Flipping the top bit
// gives x - 2^31 as a signed integer, so the value is one integer-to-float conversion
// and an exact scaling, which rounds exactly as the same value formed in double would.
inline float noiseSample (std::uint32_t x) noexcept
{
    return static_cast<float> (static_cast<std::int32_t> (x ^ 0x80000000u)) * (1.0f / 2147483648.0f);
}

// A phase counted in 2^-32 turns: a whole turn is the whole range of the count, so
// a phase advanced by a fixed step wraps exactly and never drifts, and the phase
// after n samples is the same however the samples were split into blocks.
// The step for a frequency, to the nearest 2^-32 turn (at 48 kHz the slowest clock
// wobble, 0.08 Hz, is 7158 steps: its rate is off by at most 0.007 %).
inline std::uint32_t phaseIncrement (double frequencyHz, double sampleRate) noexcept
{
    const auto turns = frequencyHz / sampleRate;
    const auto fraction = turns - std::floor (turns);
    if (! std::isfinite (fraction))
        return 0;
    // nearbyint and the conversion are exact IEEE steps: the same on every processor.
    return static_cast<std::uint32_t> (static_cast<std::uint64_t> (std::nearbyint (fraction * 4294967296.0)));
}

// sin (2 pi phase / 2^32): the clock wobble's sine (kernelmaths::sineOfPhase).
inline float sineOfPhase (std::uint32_t phase) noexcept
{
    return kernelmaths::sineOfPhase<kernelmaths::ScalarCode, float> (phase);
}

// Everything the bucket-brigade colouring needs that depends only on the block's
// parameters, so the per-sample loop stays free of exp, sin and divisions.
struct BbdBlockSettings
{
    float bandwidthHz = 0.0f;    // before the 0.45 x sr ceiling
    float bandwidthCoeff = 0.0f; // one-pole coefficient of the line's bandwidth filter
    float drive = 1.0f;          // g
    float driveNorm = 1.0f;      // 1 / tanh(g), so that +-1 stays +-1
    float noiseAmplitude = 0.0f;
    float wobbleDepthSamples = 0.0f;
    std::uint32_t wobbleIncrement = 0; // phase step per sample, in 2^-32 turns
    bool wobbleActive = false;
};

struct BbdParameters
{
    float age = 0.0f, drive = 0.0f, noise = 0.0f, mod = 0.0f, tone = 0.0f;
};

// leftDelay/rightDelay are the block's delay targets in samples (after link, before wobble).
inline BbdBlockSettings computeBbdBlockSettings (const BbdParameters& p, bool bbdMode, double sampleRate,
                                                 float leftDelay, float rightDelay) noexcept
{
    BbdBlockSettings s;
    const auto sr = static_cast<float> (sampleRate);

    // A longer line loads the clock harder, and an older line is more sensitive to it.
    const auto averageMs = ((leftDelay + rightDelay) * 0.5f * 1000.0f) / sr;
    const auto clockLoad = 1.0f + (p.age + 0.4f) * (averageMs * 0.0011f);

    // Tone spans a fresh line's 1.1..15 kHz; age removes up to 62 % of it.
    s.bandwidthHz = (1100.0f + 13900.0f * p.tone) * (1.0f - 0.62f * p.age) * (1.0f / clockLoad);
    s.bandwidthHz = std::max (s.bandwidthHz, 450.0f);
    s.bandwidthCoeff = onePoleCoefficient (s.bandwidthHz, sr);

    s.drive = 1.0f + 5.0f * p.drive;
    s.driveNorm = 1.0f / portableTanh (s.drive);
    s.noiseAmplitude = p.noise * p.noise * 0.0018f;

    // Up to 3.5 ms of wobble at 0.08..1.9 Hz; squared so the low end of the knob stays subtle.
    s.wobbleDepthSamples = p.mod * p.mod * sr * 0.0035f;
    const auto rateHz = 0.08 + 1.82 * static_cast<double> (p.mod);
    s.wobbleIncrement = phaseIncrement (rateHz, sampleRate);
    s.wobbleActive = bbdMode && p.mod > 0.0001f;
    return s;
}

// The bucket-brigade saturator for one value: full scale stays full scale at any drive.
// The engine runs the same arithmetic over whole runs of samples.
inline float saturate (float value, const BbdBlockSettings& s) noexcept
{
    return fastTanh (s.drive * value) * s.driveNorm;
}
} // namespace quenmara::dsp
