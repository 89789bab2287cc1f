#include "HissSource.h"

#include <algorithm>

#include <juce_core/juce_core.h>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace quenmara::dsp
{
namespace
{
    constexpr int jumpSteps = 16;
    constexpr int lanes = HissSource::batchSize / jumpSteps;
    static_assert (lanes == 8, "two vectors of four chains");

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

void HissSource::drawBatch (std::uint32_t last, std::uint32_t* out) noexcept
{
    // Chain c produces draws 16c + 1 ... 16c + 16 after `last`.
    std::uint32_t starts[lanes];
    starts[0] = last;
    for (int c = 1; c < lanes; ++c)
        starts[c] = jump (starts[c - 1]);

   #if defined(__SSE2__) || defined(_M_X64)
    // Two vectors of four chains, so that each step's latency hides the other's.
    alignas (16) std::uint32_t steps[jumpSteps][lanes];
    auto x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (starts));
    auto y = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (starts + 4));
    for (int k = 0; k < jumpSteps; ++k)
    {
        x = _mm_xor_si128 (x, _mm_slli_epi32 (x, 13));
        y = _mm_xor_si128 (y, _mm_slli_epi32 (y, 13));
        x = _mm_xor_si128 (x, _mm_srli_epi32 (x, 17));
        y = _mm_xor_si128 (y, _mm_srli_epi32 (y, 17));
        x = _mm_xor_si128 (x, _mm_slli_epi32 (x, 5));
        y = _mm_xor_si128 (y, _mm_slli_epi32 (y, 5));
        _mm_store_si128 (reinterpret_cast<__m128i*> (steps[k]), x);
        _mm_store_si128 (reinterpret_cast<__m128i*> (steps[k] + 4), y);
    }
    for (int c = 0; c < lanes; ++c)
        for (int k = 0; k < jumpSteps; ++k)
            out[c * jumpSteps + k] = steps[k][c];
   #else
    for (int c = 0; c < lanes; ++c)
    {
        auto x = starts[c];
        for (int k = 0; k < jumpSteps; ++k)
            out[c * jumpSteps + k] = x = xorshift32 (x);
    }
   #endif
}

const std::uint32_t* HissSource::take (int count) noexcept
{
    jassert (count >= 1 && count <= batchSize);
    if (available - next < count)
    {
        // Keep what is left, then draw a batch on from the last draw there is.
        const auto last = available > 0 ? draws[static_cast<size_t> (available - 1)] : lastTaken;
        std::copy (draws.begin() + next, draws.begin() + available, draws.begin());
        available -= next;
        next = 0;
        drawBatch (last, draws.data() + available);
        available += batchSize;
    }

    const auto* taken = draws.data() + next;
    next += count;
    lastTaken = draws[static_cast<size_t> (next - 1)];
    return taken;
}
} // namespace quenmara::dsp
