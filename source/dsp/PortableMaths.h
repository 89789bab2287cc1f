#pragma once

namespace quenmara::dsp
{
// exp, tanh and pow with results that do not depend on the processor.
//
// The C library chooses its own code by processor: glibc runs variants of exp, pow,
// sin and cos that use fused multiply-adds where the processor has them, and those
// round differently in the last bit. The engine's coefficients and the FATE roll must
// come out the same on every machine, so they use these instead: double precision
// made of additions, multiplications, divisions and exact scalings only, each rounded
// by IEEE rules wherever it runs (this file is built without contraction into fused
// multiply-adds). The double results are within a few units in the last place, so
// the float results are the correctly rounded ones except where the exact value lies
// within about 1e-15 of halfway between two floats.
double portableExp (double x) noexcept;
double portableLog (double x) noexcept; // x > 0

float portableExp (float x) noexcept;
float portableTanh (float x) noexcept;
// base > 0
float portablePow (float base, float exponent) noexcept;
} // namespace quenmara::dsp
