#include "FastTanh.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

namespace quenmara::dsp
{
namespace
{
    // From about 9.01 on, tanh rounds to exactly 1 in float; clamping just above that
    // gives exactly 1 there and keeps e^2a finite.
    constexpr float saturationLimit = 9.1f;

    // tanh a = m / (m + 2) with m = e^2a - 1. With 2a = n ln2 + r, |r| <= ln2 / 2,
    // m = (2^n - 1) + 2^n r q(r), where q(r) = (e^r - 1) / r: no step cancels, so small
    // values keep their relative precision and large ones their absolute precision.
    // q's Taylor coefficients, highest first; degree 6 leaves a relative error near 1e-9.
    constexpr float qCoefficients[] { 1.0f / 5040.0f, 1.0f / 720.0f, 1.0f / 120.0f, 1.0f / 24.0f,
                                      1.0f / 6.0f,    0.5f,           1.0f };
    // ln 2 split so that n * ln2High is exact for the n that occur.
    constexpr float ln2High = 0.693145752f;
    constexpr float ln2Low = 1.42860677e-6f;
    constexpr float log2e = 1.44269504f;

    float scalarTanh (float x) noexcept
    {
        const auto a = std::min (std::abs (x), saturationLimit);
        const auto y = a + a;
        const auto n = std::nearbyint (y * log2e);
        const auto r = (y - n * ln2High) - n * ln2Low;
        auto q = qCoefficients[0];
        for (size_t i = 1; i < std::size (qCoefficients); ++i)
            q = q * r + qCoefficients[i];
        const auto scale = std::bit_cast<float> (static_cast<std::uint32_t> (static_cast<int> (n) + 127) << 23);
        const auto m = (scale - 1.0f) + scale * (r * q);
        return std::copysign (m / (m + 2.0f), x);
    }

   #if QUENMARA_SSE2
    __m128 tanh4 (__m128 x) noexcept
    {
        const auto signMask = _mm_set1_ps (-0.0f);
        const auto sign = _mm_and_ps (x, signMask);
        const auto a = _mm_min_ps (_mm_andnot_ps (signMask, x), _mm_set1_ps (saturationLimit));

        const auto y = _mm_add_ps (a, a);
        const auto ni = _mm_cvtps_epi32 (_mm_mul_ps (y, _mm_set1_ps (log2e))); // rounds to nearest
        const auto n = _mm_cvtepi32_ps (ni);
        const auto r = _mm_sub_ps (_mm_sub_ps (y, _mm_mul_ps (n, _mm_set1_ps (ln2High))), _mm_mul_ps (n, _mm_set1_ps (ln2Low)));
        auto q = _mm_set1_ps (qCoefficients[0]);
        for (size_t i = 1; i < std::size (qCoefficients); ++i)
            q = _mm_add_ps (_mm_mul_ps (q, r), _mm_set1_ps (qCoefficients[i]));
        const auto scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (ni, _mm_set1_epi32 (127)), 23));
        const auto m = _mm_add_ps (_mm_sub_ps (scale, _mm_set1_ps (1.0f)), _mm_mul_ps (scale, _mm_mul_ps (r, q)));
        const auto magnitude = _mm_div_ps (m, _mm_add_ps (m, _mm_set1_ps (2.0f)));
        return _mm_or_ps (magnitude, sign);
    }
   #endif
} // namespace

float fastTanh (float x) noexcept
{
    return scalarTanh (x);
}

void tanhInPlace (float* values, int count) noexcept
{
    int i = 0;
   #if QUENMARA_SSE2
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (values + i, tanh4 (_mm_loadu_ps (values + i)));
   #endif
    for (; i < count; ++i)
        values[i] = scalarTanh (values[i]);
}

void scaledTanhInPlace (float* values, int count, float inputScale, float outputScale) noexcept
{
    int i = 0;
   #if QUENMARA_SSE2
    const auto in = _mm_set1_ps (inputScale);
    const auto out = _mm_set1_ps (outputScale);
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (values + i, _mm_mul_ps (tanh4 (_mm_mul_ps (_mm_loadu_ps (values + i), in)), out));
   #endif
    for (; i < count; ++i)
        values[i] = scalarTanh (values[i] * inputScale) * outputScale;
}
} // namespace quenmara::dsp
