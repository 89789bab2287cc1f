// The engine's vector kernels for AVX2: built with -mavx2 (and no FMA), and chosen only on
// processors that have it (VectorKernels.cpp).
#define QUENMARA_KERNEL_ARCH xsimd::avx2
#define QUENMARA_KERNEL_TARGET VectorTarget::avx2
#define QUENMARA_KERNEL_NAME "AVX2"
#define QUENMARA_KERNEL_TABLE vectorKernelsAvx2
#include "../VectorKernelsImpl.h"
