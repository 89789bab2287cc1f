#include "PortableMaths.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace quenmara::dsp
{
namespace
{
    // ln 2 split so that k * ln2High is exact for every k an exponent can have.
    constexpr double ln2High = 6.93147180369123816490e-01;
    constexpr double ln2Low = 1.90821492927058770002e-10;
    constexpr double log2e = 1.44269504088896338700e+00;

    // sum of x^n / n! for n = 0 .. 14 by Horner's rule, highest power first. For
    // |x| <= ln2 / 2 the first term left out is below 1e-17 of the sum.
    double expTaylor (double x) noexcept
    {
        double sum = 1.0;
        for (int n = 14; n >= 1; --n)
            sum = 1.0 + sum * x / static_cast<double> (n);
        return sum;
    }

    // e^x - 1 for 0 <= x < 1 without the cancellation of forming e^x first: the same
    // series without its first term, x (1 + x/2 (1 + x/3 (...))), to x^19 / 19!.
    double expm1Taylor (double x) noexcept
    {
        double sum = 1.0;
        for (int n = 19; n >= 2; --n)
            sum = 1.0 + sum * x / static_cast<double> (n);
        return x * sum;
    }
} // namespace

double portableExp (double x) noexcept
{
    if (std::isnan (x))
        return x;
    if (x > 709.8)
        return std::numeric_limits<double>::infinity();
    if (x < -745.2)
        return 0.0;

    // x = k ln2 + r with |r| <= ln2 / 2; e^x = 2^k e^r, and the scaling is exact.
    const auto k = std::nearbyint (x * log2e);
    const auto r = (x - k * ln2High) - k * ln2Low;
    return std::ldexp (expTaylor (r), static_cast<int> (k));
}

double portableLog (double x) noexcept
{
    if (std::isnan (x) || x < 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0)
        return -std::numeric_limits<double>::infinity();
    if (std::isinf (x))
        return x;

    // x = m 2^e with sqrt(1/2) <= m < sqrt(2); log m = 2 atanh s with s = (m - 1) / (m + 1),
    // |s| <= 0.172, whose series 2 (s + s^3/3 + s^5/5 + ...) is cut where its terms
    // fall below 1e-18.
    int e = 0;
    auto m = std::frexp (x, &e);
    if (m < 0.70710678118654752440)
    {
        m *= 2.0;
        --e;
    }
    const auto s = (m - 1.0) / (m + 1.0);
    const auto s2 = s * s;
    double series = 0.0;
    for (int n = 23; n >= 3; n -= 2)
        series = (series + 1.0 / static_cast<double> (n)) * s2;
    const auto logM = 2.0 * s + 2.0 * s * series;
    return static_cast<double> (e) * ln2High + (static_cast<double> (e) * ln2Low + logM);
}

float portableExp (float x) noexcept
{
    return static_cast<float> (portableExp (static_cast<double> (x)));
}

float portableTanh (float x) noexcept
{
    const auto a = std::abs (static_cast<double> (x));
    if (std::isnan (a))
        return x;
    // tanh a rounds to 1 in double long before a = 20.
    if (a >= 20.0)
        return std::copysign (1.0f, x);

    // tanh a = m / (m + 2) with m = e^2a - 1.
    const auto twice = 2.0 * a;
    const auto m = twice < 1.0 ? expm1Taylor (twice) : portableExp (twice) - 1.0;
    return std::copysign (static_cast<float> (m / (m + 2.0)), x);
}

float portablePow (float base, float exponent) noexcept
{
    return static_cast<float> (portableExp (static_cast<double> (exponent) * portableLog (static_cast<double> (base))));
}
} // namespace quenmara::dsp
