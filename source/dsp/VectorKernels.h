#pragma once

#include <cstdint>

namespace quenmara::dsp
{
// The run-wise work of the engine: everything that does not carry a value from one
// sample to the next. One kernel source (VectorKernelsImpl.h) is compiled once per
// vector instruction set, and the best one the processor has is chosen when the
// plug-in loads. Every target performs the same IEEE operations in the same order as
// the scalar definitions (sineOfPhase, fastTanh, readPointBehind), so all give the
// same bits; the engine's files are built without contraction into fused
// multiply-adds, which would round differently.
enum class VectorTarget
{
    sse2,
    avx2,
    avx512,
    neon
};

struct VectorKernels
{
    VectorTarget target;
    const char* name;

    // delayL[i] += depthL * s, delayR[i] -= depthR * s, with s = sineOfPhase (phase + i * step).
    void (*addWobble) (std::uint32_t phase, std::uint32_t step, float depthL, float depthR, float* delayL, float* delayR,
                       int count) noexcept;

    // Interpolated reads `delay` behind the run's write positions (writePosition + i),
    // a steady delay or one per sample (clamped to 1 .. longestRead), as readPointBehind.
    void (*readSteady) (const float* line, int length, int writePosition, float delay, float* out, int count) noexcept;
    void (*readVarying) (const float* line, int length, int writePosition, const float* delays, float longestRead,
                         float* out, int count) noexcept;

    // written[i] = input[i] + feedback * source[i], the feedback steady or per sample.
    void (*feedSteady) (const float* input, const float* source, float feedback, float* written, int count) noexcept;
    void (*feedVarying) (const float* input, const float* source, const float* feedback, float* written, int count) noexcept;

    // values[i] = fastTanh (values[i] * inputScale) * outputScale
    void (*saturate) (float* values, int count, float inputScale, float outputScale) noexcept;

    // xorshift32 chains: `chains` start values, each stepped `steps` times; chain c's
    // k-th draw goes to out[c * steps + k].
    void (*drawChains) (const std::uint32_t* starts, int chains, int steps, std::uint32_t* out) noexcept;

    // out[i] = noiseSample (draws[i]) * amplitude
    void (*hissFromDraws) (const std::uint32_t* draws, float amplitude, float* out, int count) noexcept;

    // The wet signal at its width, crossfaded with the dry input in place; `outR` may be
    // null (mono). Steady: one width and one wet share; varying: per sample, with the
    // wet share formed as mix[i] * gate[i].
    void (*mixSteady) (const float* echoL, const float* echoR, float width, float share, float* outL, float* outR,
                       int count) noexcept;
    void (*mixVarying) (const float* echoL, const float* echoR, const float* width, const float* mix, const float* gate,
                        float* outL, float* outR, int count) noexcept;
};

// The best kernels this processor runs, chosen once.
const VectorKernels& bestVectorKernels() noexcept;

// The kernels of one target, or null where this build lacks it or this processor
// cannot run it.
const VectorKernels* vectorKernelsFor (VectorTarget target) noexcept;
} // namespace quenmara::dsp
