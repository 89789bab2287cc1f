/*
 * Wraps the shared tanh arithmetic for single values and for runs.
 */
#include "FastTanh.h"

#include "KernelMaths.h"
#include "VectorKernels.h"

namespace quenmara::dsp
{
float fastTanh (float x) noexcept
{
    return kernelmaths::fastTanh<kernelmaths::ScalarCode, float> (x);
}

void tanhInPlace (float* values, int count) noexcept
{
    // Drive and normalisation of 1 leave plain tanh.
    bestVectorKernels().saturate (values, count, 1.0f, 1.0f);
}
} // namespace quenmara::dsp
