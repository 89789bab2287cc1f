#pragma once

#include <array>
#include <cstdint>

#include "DspHelpers.h"
#include "VectorKernels.h"

namespace quenmara::dsp
{
// The bucket-brigade hiss: the xorshift32 sequence, drawn ahead in batches.
//
// One draw after another is a chain of six dependent operations, so drawing two per
// sample in the sample loop made the chain the loop's pace. But xorshift32 is linear
// over the bits of its state: 32 steps at once are the XOR of four table entries, one
// per byte. A batch therefore starts sixteen chains 32 draws apart and runs them side by
// side in vectors. The starts are one jump after another, a serial chain of table
// reads, so a batch is made long enough for them to be a small part of its cost. The
// sequence is exactly the one drawn one at a time.
class HissSource
{
public:
    static constexpr int chains = 16, drawsPerChain = 32;
    static constexpr int batchSize = chains * drawsPerChain;

    // The draws continue the sequence after `lastDraw`.
    explicit HissSource (std::uint32_t lastDraw) noexcept : lastTaken (lastDraw) {}

    // The next `count` draws (1 to batchSize) in sequence order.
    const std::uint32_t* take (int count, const VectorKernels& kernels) noexcept;

    // The last draw taken: where the sequence stands.
    std::uint32_t getLastTaken() const noexcept { return lastTaken; }

    // xorshift32 advanced drawsPerChain steps, by the jump tables.
    static std::uint32_t jump (std::uint32_t x) noexcept;

    // `batchSize` draws following `last`.
    static void drawBatch (std::uint32_t last, std::uint32_t* out, const VectorKernels& kernels) noexcept;

private:
    std::array<std::uint32_t, 2 * batchSize> draws {};
    int next = 0, available = 0;
    std::uint32_t lastTaken;
};
} // namespace quenmara::dsp
