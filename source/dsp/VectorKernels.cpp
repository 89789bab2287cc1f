#include "VectorKernels.h"

#include <initializer_list>

namespace quenmara::dsp
{
// The tables the per-target kernel sources export (VectorKernelsImpl.h).
#if defined(__x86_64__) || defined(__i386__)
extern const VectorKernels vectorKernelsSse2;
extern const VectorKernels vectorKernelsAvx2;
extern const VectorKernels vectorKernelsAvx512;
#elif defined(__aarch64__)
extern const VectorKernels vectorKernelsNeon;
#endif

const VectorKernels* vectorKernelsFor (VectorTarget target) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // The compiler's run-time check also asks the operating system whether it saves
    // the wider registers; a processor feature bit alone is not enough.
    __builtin_cpu_init();
    switch (target)
    {
        case VectorTarget::sse2:
            return __builtin_cpu_supports ("sse2") ? &vectorKernelsSse2 : nullptr;
        case VectorTarget::avx2:
            return __builtin_cpu_supports ("avx2") ? &vectorKernelsAvx2 : nullptr;
        case VectorTarget::avx512:
            return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512cd")
                           && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512bw")
                           && __builtin_cpu_supports ("avx512vl")
                       ? &vectorKernelsAvx512
                       : nullptr;
        case VectorTarget::neon:
            return nullptr;
    }
    return nullptr;
#elif defined(__aarch64__)
    // NEON is part of every 64-bit ARM processor.
    return target == VectorTarget::neon ? &vectorKernelsNeon : nullptr;
#else
 #error "Quenmara's engine has vector kernels for x86 and 64-bit ARM only"
#endif
}

const VectorKernels& bestVectorKernels() noexcept
{
    static const VectorKernels& best = []() -> const VectorKernels&
    {
        for (const auto target : { VectorTarget::avx512, VectorTarget::avx2, VectorTarget::sse2, VectorTarget::neon })
            if (const auto* kernels = vectorKernelsFor (target))
                return *kernels;
        // Unreachable: every build has its baseline target.
        __builtin_trap();
    }();
    return best;
}
} // namespace quenmara::dsp
