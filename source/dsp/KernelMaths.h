#pragma once

#include <cstdint>

// The arithmetic of the engine's run-wise work, written once for one value (float)
// and for a vector of values: the scalar definitions the engine and the tests use,
// and the vector kernels of every instruction set, are instantiations of these
// templates, so they perform the same IEEE operations in the same order.
//
// Everything here takes a Tag, which each vector kernel's source sets to its own
// instruction set. Code compiled for AVX-512 must never be linked in place of the
// same inline function compiled for SSE2 (the linker keeps one copy of each, and the
// AVX-512 one would crash a processor without it); with a Tag per target no two
// targets ever share a symbol. For the same reason the scalar operations are compiler
// built-ins, never inline library functions.
namespace quenmara::dsp::kernelmaths
{
// The Tag of the scalar definitions that the engine and the tests call directly.
struct ScalarCode
{
};

// The operations that differ between one value and a vector: LaneOps<Tag, Floats>
// gives the matching integer types and the conversions, comparisons and selections.
template <class Tag, class Floats>
struct LaneOps;

template <class Tag>
struct LaneOps<Tag, float>
{
    using Ints = std::int32_t;
    using Words = std::uint32_t;

    static float broadcast (float x) noexcept { return x; }
    static float toFloat (Ints x) noexcept { return static_cast<float> (x); }
    static Ints truncate (float x) noexcept { return static_cast<Ints> (x); }
    static Ints roundToInt (float x) noexcept { return static_cast<Ints> (__builtin_nearbyintf (x)); }
    static Ints asInts (Words x) noexcept { return static_cast<Ints> (x); }
    static float fromBits (Ints x) noexcept
    {
        float f;
        static_assert (sizeof f == sizeof x);
        __builtin_memcpy (&f, &x, sizeof f);
        return f;
    }
    static float magnitude (float x) noexcept { return __builtin_fabsf (x); }
    static float withSignOf (float magnitude, float sign) noexcept { return __builtin_copysignf (magnitude, sign); }
    static float lesser (float a, float b) noexcept { return b < a ? b : a; }
    static float greater (float a, float b) noexcept { return a < b ? b : a; }
    // Where the top bit of x is set: a, elsewhere b.
    static Words whereTopBit (Words x, Words a, Words b) noexcept { return (x & 0x80000000u) != 0 ? a : b; }
    template <class T>
    static T pick (bool condition, T a, T b) noexcept { return condition ? a : b; }
};

// sin (2 pi phase / 2^32), phase in 2^-32 turns. Folded to the quarter turn either side
// of zero and evaluated there as the Taylor series of sin (2 pi t) up to t^11
// (truncation below 6e-8 at the quarter turn).
namespace sine
{
    // (-1)^k (2 pi)^(2k+1) / (2k+1)!, highest power first.
    inline constexpr float coefficients[] { -15.0946425768f, 42.0586939449f, -76.7058597531f,
                                            81.6052492761f,  -41.3417022404f, 6.28318530718f };
    inline constexpr int terms = sizeof (coefficients) / sizeof (coefficients[0]);
    inline constexpr std::uint32_t halfTurn = 0x80000000u;
    inline constexpr float turnsPerStep = 1.0f / 4294967296.0f;
} // namespace sine

template <class Tag, class Floats, class Words>
Floats sineOfPhase (Words phase) noexcept
{
    using Ops = LaneOps<Tag, Floats>;
    // Phases whose top two bits differ lie beyond a quarter turn either way; there
    // sin (pi - x) = sin x folds them back: half a turn minus the phase.
    const auto folded = Ops::whereTopBit (phase ^ (phase << 1), Words (sine::halfTurn) - phase, phase);
    const auto t = Ops::toFloat (Ops::asInts (folded)) * Ops::broadcast (sine::turnsPerStep);
    const auto t2 = t * t;
    auto p = Ops::broadcast (sine::coefficients[0]);
    for (int i = 1; i < sine::terms; ++i)
        p = p * t2 + Ops::broadcast (sine::coefficients[i]);
    return p * t;
}

// tanh within a few units in the last place (absolute error below 2e-7).
// tanh a = m / (m + 2) with m = e^2a - 1. With 2a = n ln2 + r, |r| <= ln2 / 2,
// m = (2^n - 1) + 2^n r q(r), where q(r) = (e^r - 1) / r: no step cancels, so small
// values keep their relative precision and large ones their absolute precision.
namespace tanh
{
    // From about 9.01 on, tanh rounds to exactly 1 in float; clamping just above that
    // gives exactly 1 there and keeps e^2a finite.
    inline constexpr float saturationLimit = 9.1f;
    // q's Taylor coefficients, highest first; degree 6 leaves a relative error near 1e-9.
    inline constexpr float qCoefficients[] { 1.0f / 5040.0f, 1.0f / 720.0f, 1.0f / 120.0f, 1.0f / 24.0f,
                                             1.0f / 6.0f,    0.5f,           1.0f };
    inline constexpr int terms = sizeof (qCoefficients) / sizeof (qCoefficients[0]);
    // ln 2 split so that n * ln2High is exact for the n that occur.
    inline constexpr float ln2High = 0.693145752f;
    inline constexpr float ln2Low = 1.42860677e-6f;
    inline constexpr float log2e = 1.44269504f;
} // namespace tanh

template <class Tag, class Floats>
Floats fastTanh (Floats x) noexcept
{
    using Ops = LaneOps<Tag, Floats>;
    const auto a = Ops::lesser (Ops::magnitude (x), Ops::broadcast (tanh::saturationLimit));
    const auto y = a + a;
    const auto n = Ops::roundToInt (y * Ops::broadcast (tanh::log2e));
    const auto nf = Ops::toFloat (n);
    const auto r = (y - nf * Ops::broadcast (tanh::ln2High)) - nf * Ops::broadcast (tanh::ln2Low);
    auto q = Ops::broadcast (tanh::qCoefficients[0]);
    for (int i = 1; i < tanh::terms; ++i)
        q = q * r + Ops::broadcast (tanh::qCoefficients[i]);
    const auto scale = Ops::fromBits ((n + decltype (n) (127)) << 23);
    const auto m = (scale - Ops::broadcast (1.0f)) + scale * (r * q);
    return Ops::withSignOf (m / (m + Ops::broadcast (2.0f)), x);
}

// Where a read `delay` samples behind `writePosition` lands in a line of `length`:
// the earlier of the two samples it falls between, the later one (the first sample
// follows the last), and how far towards the later one it lies. The delay is clamped
// to 1 .. longestRead first. Splitting the delay into whole samples and a fraction is
// exact in float for any delay of at least one sample, so nothing is lost near the
// end of a long line, and a read just behind the write head never lands on it.
template <class Tag, class Floats, class Ints>
struct ReadPoints
{
    Ints earlier, later;
    Floats fraction;
};

template <class Tag, class Floats, class Ints>
ReadPoints<Tag, Floats, Ints> readPointsBehind (Ints writePosition, Floats delay, int length, float longestRead) noexcept
{
    using Ops = LaneOps<Tag, Floats>;
    const auto d = Ops::greater (Ops::lesser (delay, Ops::broadcast (longestRead)), Ops::broadcast (1.0f));
    const auto whole = Ops::truncate (d);
    const auto part = d - Ops::toFloat (whole);
    const auto zero = Ops::broadcast (0.0f);
    const auto hasPart = zero < part;
    const auto one = Ops::broadcast (1.0f);
    auto index = writePosition - whole - Ops::truncate (Ops::pick (hasPart, one, zero));
    index = index + Ops::pick (index < Ints (0), Ints (length), Ints (0));
    const auto next = index + Ints (1);
    return { index, Ops::pick (Ints (length - 1) < next, Ints (0), next),
             Ops::pick (hasPart, one - part, zero) };
}

// The xorshift32 step (13, 17, 5).
template <class Words>
Words xorshiftStep (Words x) noexcept
{
    x = x ^ (x << 13);
    x = x ^ (x >> 17);
    return x ^ (x << 5);
}
} // namespace quenmara::dsp::kernelmaths
