// The engine's vector kernels for AVX-512: built with AVX-512 F, CD, DQ, BW and VL, and chosen only on
// processors that have it (VectorKernels.cpp).
#define QUENMARA_KERNEL_ARCH xsimd::avx512bw
#define QUENMARA_KERNEL_TARGET VectorTarget::avx512
#define QUENMARA_KERNEL_NAME "AVX-512"
#define QUENMARA_KERNEL_TABLE vectorKernelsAvx512
#include "../VectorKernelsImpl.h"
