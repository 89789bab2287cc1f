#pragma once

#include <cmath>
#include <cstdint>

#include <juce_core/juce_core.h>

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

// Linear interpolation between the two line samples around a fractional read
// position; `line` has `length` samples and wraps. The position is formed in double
// precision: near the end of a 16 s line a float cannot resolve a fraction of a
// sample, and a read just behind the write head would round onto index `length`.
inline float readInterpolated (const float* line, int length, int writePosition, float delaySamples) noexcept
{
    auto position = static_cast<double> (writePosition) - static_cast<double> (delaySamples);
    if (position < 0.0)
        position += static_cast<double> (length);

    auto j = static_cast<int> (position);
    if (j >= length)
        j -= length;
    auto k = j + 1;
    if (k >= length)
        k = 0;

    const auto fraction = static_cast<float> (position - static_cast<double> (j));
    return line[j] + (line[k] - line[j]) * fraction;
}

// Marsaglia xorshift32 (13, 17, 5): cheap, allocation-free hiss for the line.
inline std::uint32_t xorshift32 (std::uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Maps a 32-bit draw to a uniform value in [-1, 1).
inline float noiseSample (std::uint32_t x) noexcept
{
    return static_cast<float> (static_cast<double> (x) * (1.0 / 2147483648.0) - 1.0);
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

inline float saturate (float value, const BbdBlockSettings& s) noexcept
{
    return std::tanh (s.drive * value) * s.driveNorm;
}
} // namespace quenmara::dsp
