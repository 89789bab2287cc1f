#include "FastTanh.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

namespace quenmara::dsp
{
namespace
{
    // Where the Padé approximant hands over to the exponential form.
    constexpr float padeLimit = 0.625f;
    // From about 9.01 on, tanh rounds to exactly 1 in float; clamping just above that
    // gives exactly 1 there and keeps e^2a finite.
    constexpr float saturationLimit = 9.1f;

    // Taylor coefficients of e^r for |r| <= ln2 / 2, highest first; degree 7 leaves a
    // relative error near 1e-9, under float's resolution.
    constexpr float expCoefficients[] { 1.0f / 5040.0f, 1.0f / 720.0f, 1.0f / 120.0f, 1.0f / 24.0f,
                                        1.0f / 6.0f,    0.5f,           1.0f,           1.0f };
    // ln 2 split so that n * ln2High is exact for the n that occur.
    constexpr float ln2High = 0.693145752f;
    constexpr float ln2Low = 1.42860677e-6f;
    constexpr float log2e = 1.44269504f;

    float scalarTanh (float x) noexcept
    {
        const auto a = std::min (std::abs (x), saturationLimit);
        float result;
        if (a < padeLimit)
        {
            const auto s = a * a;
            result = a * (135135.0f + s * (17325.0f + s * (378.0f + s)))
                     / (135135.0f + s * (62370.0f + s * (3150.0f + s * 28.0f)));
        }
        else
        {
            const auto y = a + a;
            const auto n = std::nearbyint (y * log2e);
            const auto r = (y - n * ln2High) - n * ln2Low;
            auto p = expCoefficients[0];
            for (size_t i = 1; i < std::size (expCoefficients); ++i)
                p = p * r + expCoefficients[i];
            const auto scale = std::bit_cast<float> (static_cast<std::uint32_t> (static_cast<int> (n) + 127) << 23);
            result = 1.0f - 2.0f / (p * scale + 1.0f);
        }
        return std::copysign (result, x);
    }

   #if QUENMARA_SSE2
    __m128 tanh4 (__m128 x) noexcept
    {
        const auto signMask = _mm_set1_ps (-0.0f);
        const auto sign = _mm_and_ps (x, signMask);
        const auto a = _mm_min_ps (_mm_andnot_ps (signMask, x), _mm_set1_ps (saturationLimit));

        // Padé for the small ones.
        const auto s = _mm_mul_ps (a, a);
        auto num = _mm_add_ps (_mm_set1_ps (378.0f), s);
        num = _mm_add_ps (_mm_set1_ps (17325.0f), _mm_mul_ps (s, num));
        num = _mm_add_ps (_mm_set1_ps (135135.0f), _mm_mul_ps (s, num));
        auto den = _mm_add_ps (_mm_set1_ps (3150.0f), _mm_mul_ps (s, _mm_set1_ps (28.0f)));
        den = _mm_add_ps (_mm_set1_ps (62370.0f), _mm_mul_ps (s, den));
        den = _mm_add_ps (_mm_set1_ps (135135.0f), _mm_mul_ps (s, den));
        const auto small = _mm_div_ps (_mm_mul_ps (a, num), den);

        // The exponential form for the rest.
        const auto y = _mm_add_ps (a, a);
        const auto ni = _mm_cvtps_epi32 (_mm_mul_ps (y, _mm_set1_ps (log2e))); // rounds to nearest
        const auto n = _mm_cvtepi32_ps (ni);
        const auto r = _mm_sub_ps (_mm_sub_ps (y, _mm_mul_ps (n, _mm_set1_ps (ln2High))), _mm_mul_ps (n, _mm_set1_ps (ln2Low)));
        auto p = _mm_set1_ps (expCoefficients[0]);
        for (size_t i = 1; i < std::size (expCoefficients); ++i)
            p = _mm_add_ps (_mm_mul_ps (p, r), _mm_set1_ps (expCoefficients[i]));
        const auto scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (ni, _mm_set1_epi32 (127)), 23));
        const auto large = _mm_sub_ps (_mm_set1_ps (1.0f),
                                       _mm_div_ps (_mm_set1_ps (2.0f), _mm_add_ps (_mm_mul_ps (p, scale), _mm_set1_ps (1.0f))));

        const auto useSmall = _mm_cmplt_ps (a, _mm_set1_ps (padeLimit));
        const auto magnitude = _mm_or_ps (_mm_and_ps (useSmall, small), _mm_andnot_ps (useSmall, large));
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
} // namespace quenmara::dsp
