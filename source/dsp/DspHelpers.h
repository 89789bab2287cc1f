#pragma once

#include <cmath>
#include <cstdint>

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
    float wobbleCos = 1.0f;
    float wobbleSin = 0.0f;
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
    const auto angle = juce::MathConstants<double>::twoPi * rateHz / sampleRate;
    s.wobbleCos = static_cast<float> (std::cos (angle));
    s.wobbleSin = static_cast<float> (std::sin (angle));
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
