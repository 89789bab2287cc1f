#pragma once

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define QUENMARA_SSE2 1
#else
 #define QUENMARA_SSE2 0
#endif

namespace quenmara::dsp
{
// tanh over a whole run of samples, within a few units in the last place of std::tanh
// (absolute error below 2e-7) at a fraction of its cost: four samples at a time, with
// no call, so the saturator no longer dominates the bucket-brigade loop.
//
// tanh a = (e^2a - 1) / (e^2a + 1), with e^2a - 1 formed from a power-of-two scale and
// a polynomial on the remainder so that nothing cancels: small values keep their
// relative precision. Beyond 9.1 the result is exactly 1.
void tanhInPlace (float* values, int count) noexcept;

// values[i] = tanh (values[i] * inputScale) * outputScale, as tanhInPlace would give
// for the scaled values, in one pass.
void scaledTanhInPlace (float* values, int count, float inputScale, float outputScale) noexcept;

// One value, by the same arithmetic as tanhInPlace.
float fastTanh (float x) noexcept;
} // namespace quenmara::dsp
