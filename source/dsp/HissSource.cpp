#include "HissSource.h"

#include <algorithm>

#include <juce_core/juce_core.h>


namespace quenmara::dsp
{
namespace
{
    constexpr int jumpSteps = HissSource::drawsPerChain;

    // Entry b * 256 + v is the jump applied to the byte v at byte position b; the
    // jump of any state is the XOR of its four bytes' entries.
    constexpr auto jumpTable = []
    {
        std::array<std::uint32_t, 4 * 256> table {};
        for (std::uint32_t b = 0; b < 4; ++b)
            for (std::uint32_t v = 0; v < 256; ++v)
            {
                auto x = v << (8 * b);
                for (int step = 0; step < jumpSteps; ++step)
                    x = xorshift32 (x);
                table[b * 256 + v] = x;
            }
        return table;
    }();
} // namespace

std::uint32_t HissSource::jump (std::uint32_t x) noexcept
{
    return jumpTable[x & 0xff] ^ jumpTable[256 + ((x >> 8) & 0xff)] ^ jumpTable[512 + ((x >> 16) & 0xff)]
           ^ jumpTable[768 + (x >> 24)];
}

void HissSource::drawBatch (std::uint32_t last, std::uint32_t* out, const VectorKernels& kernels) noexcept
{
    // Chain c produces draws 32c + 1 ... 32c + 32 after `last`.
    std::uint32_t starts[chains];
    starts[0] = last;
    for (int c = 1; c < chains; ++c)
        starts[c] = jump (starts[c - 1]);
    kernels.drawChains (starts, chains, jumpSteps, out);
}

const std::uint32_t* HissSource::take (int count, const VectorKernels& kernels) noexcept
{
    jassert (count >= 1 && count <= batchSize);
    if (available - next < count)
    {
        // Keep what is left, then draw a batch on from the last draw there is.
        const auto last = available > 0 ? draws[static_cast<size_t> (available - 1)] : lastTaken;
        std::copy (draws.begin() + next, draws.begin() + available, draws.begin());
        available -= next;
        next = 0;
        drawBatch (last, draws.data() + available, kernels);
        available += batchSize;
    }

    const auto* taken = draws.data() + next;
    next += count;
    lastTaken = draws[static_cast<size_t> (next - 1)];
    return taken;
}
} // namespace quenmara::dsp
