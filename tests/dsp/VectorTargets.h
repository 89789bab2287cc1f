#pragma once

#include <vector>

#include "dsp/VectorKernels.h"

namespace quenmara::test
{
// The vector targets this build has and this processor runs, narrowest first.
inline std::vector<const dsp::VectorKernels*> availableVectorTargets()
{
    std::vector<const dsp::VectorKernels*> available;
    for (const auto target : { dsp::VectorTarget::sse2, dsp::VectorTarget::avx2, dsp::VectorTarget::avx512, dsp::VectorTarget::neon })
        if (const auto* kernels = dsp::vectorKernelsFor (target))
            available.push_back (kernels);
    return available;
}
} // namespace quenmara::test
