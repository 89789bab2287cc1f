#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>

#include <juce_core/juce_core.h>

#include "FastTanh.h"

namespace quenmara::dsp
{
// One-pole smoothing coefficient for a corner frequency. Above 0.45 x sr the
// one-pole stops behaving like a corner at all, so higher settings are capped
// there (which is why a 20 kHz low-pass acts as 14.4 kHz at 32 kHz).
inline float onePoleCoefficient (float frequencyHz, float sampleRate) noexcept
{
    const auto ceiling = static_cast<float> (0.45 * static_cast<double> (sampleRate));
    return std::exp (-juce::MathConstants<float>::twoPi * std::min (frequencyHz, ceiling) / sampleRate);
}

// Where a read `delaySamples` behind `writePosition` lands in a line of `length`
// samples: the earlier of the two samples it falls between, and how far it lies
// towards the later one. The delay is split into whole samples and a fraction, which
// float does exactly for any delay of at least one sample, so the result is exact:
// forming writePosition - delaySamples in float instead would lose the fraction near
// the end of a 16 s line, and a read just behind the write head could land on it.
// Requires 1 <= delaySamples <= length - 3.
struct ReadPoint
{
    int index;
    float fraction;
};

inline ReadPoint readPointBehind (int writePosition, float delaySamples, int length) noexcept
{
    const auto whole = static_cast<int> (delaySamples);
    const auto part = delaySamples - static_cast<float> (whole);
    auto index = writePosition - whole - (part > 0.0f ? 1 : 0);
    if (index < 0)
        index += length;
    return { index, part > 0.0f ? 1.0f - part : 0.0f };
}

// Linear interpolation between the two line samples around a fractional read position.
inline float readInterpolated (const float* line, int length, int writePosition, float delaySamples) noexcept
{
    const auto [j, fraction] = readPointBehind (writePosition, delaySamples, length);
    const auto k = j + 1 < length ? j + 1 : 0;
    return line[j] + (line[k] - line[j]) * fraction;
}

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

// sin (2 pi phase / 2^32). Folded to the quarter turn either side of zero and
// evaluated there as the Taylor series of sin (2 pi t) up to t^11 (truncation below
// 6e-8 at the quarter turn). Only float multiplications and additions in a fixed
// order, so every processor and every vector width rounds it alike; the vector
// kernels run exactly this arithmetic.
namespace sine
{
    // (-1)^k (2 pi)^(2k+1) / (2k+1)!, highest power first.
    inline constexpr float coefficients[] { -15.0946425768f, 42.0586939449f, -76.7058597531f,
                                            81.6052492761f,  -41.3417022404f, 6.28318530718f };
    // Phases whose top two bits differ lie beyond a quarter turn either way; there
    // sin (pi - x) = sin x folds them back, which in turns is half a turn minus the phase.
    inline constexpr std::uint32_t halfTurn = 0x80000000u;
    inline constexpr float turnsPerStep = 1.0f / 4294967296.0f;
} // namespace sine

inline float sineOfPhase (std::uint32_t phase) noexcept
{
    const auto beyondQuarter = ((phase ^ (phase << 1)) & sine::halfTurn) != 0;
    const auto folded = beyondQuarter ? sine::halfTurn - phase : phase;
    const auto t = static_cast<float> (static_cast<std::int32_t> (folded)) * sine::turnsPerStep;
    const auto t2 = t * t;
    auto p = sine::coefficients[0];
    for (size_t i = 1; i < std::size (sine::coefficients); ++i)
        p = p * t2 + sine::coefficients[i];
    return p * t;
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
    s.driveNorm = 1.0f / std::tanh (s.drive);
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
