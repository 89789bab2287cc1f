// The engine's vector kernels for NEON: built with the 64-bit ARM baseline (never built or run here), and chosen only on
// processors that have it (VectorKernels.cpp).
#define QUENMARA_KERNEL_ARCH xsimd::neon64
#define QUENMARA_KERNEL_TARGET VectorTarget::neon
#define QUENMARA_KERNEL_NAME "NEON"
#define QUENMARA_KERNEL_TABLE vectorKernelsNeon
#include "../VectorKernelsImpl.h"
