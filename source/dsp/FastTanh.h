#pragma once

namespace quenmara::dsp
{
// tanh within a few units in the last place of std::tanh (absolute error below 2e-7)
// at a fraction of its cost, by the arithmetic of kernelmaths::fastTanh: the bucket-
// brigade saturator's definition, which the vector kernels run over whole runs.
float fastTanh (float x) noexcept;

// tanhInPlace over a run, by the best vector kernels this processor has.
void tanhInPlace (float* values, int count) noexcept;
} // namespace quenmara::dsp
