// The engine's vector kernels for SSE2: built with the x86-64 baseline, and chosen only on
// processors that have it (VectorKernels.cpp).
#define QUENMARA_KERNEL_ARCH xsimd::sse2
#define QUENMARA_KERNEL_TARGET VectorTarget::sse2
#define QUENMARA_KERNEL_NAME "SSE2"
#define QUENMARA_KERNEL_TABLE vectorKernelsSse2
#include "../VectorKernelsImpl.h"
