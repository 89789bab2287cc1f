#pragma once

#include <cstdint>

#include "DelayConstants.h"

namespace quenmara::fate
{
// SplitMix64 used as a counter-based stream: the k-th draw after base b is
// mix(b + k * gamma), so any draw can be taken without stepping through the others.
inline constexpr std::uint64_t gamma = 0x9E3779B97F4A7C15ull;

// "QUENMARA" in ASCII, most significant byte first: keeps our seeds apart from
// anyone else's plain SplitMix64 stream.
inline constexpr std::uint64_t streamKey = 0x5155454E4D415241ull;

constexpr std::uint64_t splitMix64 (std::uint64_t z) noexcept
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint64_t draw (std::uint64_t base, int k) noexcept
{
    return splitMix64 (base + static_cast<std::uint64_t> (k) * gamma);
}

// Top 24 bits, so every value is exactly representable as a float in [0, 1).
constexpr float uniform (std::uint64_t base, int k) noexcept
{
    return static_cast<float> (draw (base, k) >> 40) * (1.0f / 16777216.0f);
}

constexpr int drawModulo (std::uint64_t base, int k, int n) noexcept
{
    return static_cast<int> (draw (base, k) % static_cast<std::uint64_t> (n));
}

constexpr std::uint64_t startingBase (int seed) noexcept
{
    return (static_cast<std::uint64_t> (seed + 1) * gamma) ^ streamKey;
}

struct Inputs
{
    int seed = 0;
    float chaos = 0.0f;
    bool sync = true;
    bool link = false;
    bool bbd = false;
};

// The 15 values a roll writes, in the order they are written.
struct Roll
{
    int fate = 0;
    int divisionL = defaultDivisionL, divisionR = defaultDivisionR;
    float timeL = defaultTimeLMs, timeR = defaultTimeRMs;
    float feedback = 0.0f, width = 1.0f, highPass = 20.0f, lowPass = 20000.0f;
    bool pingPong = false;
    float bbdAge = 0.0f, bbdDrive = 0.0f, bbdNoise = 0.0f, bbdMod = 0.0f, bbdTone = 0.0f;
};

// Pure: the same inputs always give the same roll.
Roll rollFate (const Inputs& inputs) noexcept;
} // namespace quenmara::fate
