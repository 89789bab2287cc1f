// The one source of the vector kernels, compiled once per instruction set by the
// files VectorKernels<Target>.cpp, each of which defines QUENMARA_KERNEL_ARCH (an
// xsimd architecture), QUENMARA_KERNEL_TARGET (a VectorTarget) and
// QUENMARA_KERNEL_TABLE (the name of the table it exports), and is built with that
// instruction set switched on.
//
// Nothing here may become a symbol that another target shares: the kernels live in
// an unnamed namespace, and every shared template takes this target's architecture
// as its Tag (see KernelMaths.h). No JUCE and no standard-library call that could be
// emitted out of line.

#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
 #define QUENMARA_KERNEL_ON_X86 1
 #include <immintrin.h>
#else
 #define QUENMARA_KERNEL_ON_X86 0
#endif

#include <xsimd/xsimd.hpp>

#include "KernelMaths.h"
#include "VectorKernels.h"

namespace quenmara::dsp
{
namespace
{
    using Arch = QUENMARA_KERNEL_ARCH;
    using Floats = xsimd::batch<float, Arch>;
    using Ints = xsimd::batch<std::int32_t, Arch>;
    using Words = xsimd::batch<std::uint32_t, Arch>;
    constexpr int lanes = static_cast<int> (Floats::size);
} // namespace

namespace kernelmaths
{
    template <>
    struct LaneOps<Arch, Floats>
    {
        using Ints = ::quenmara::dsp::Ints;
        using Words = ::quenmara::dsp::Words;

        static Floats broadcast (float x) noexcept { return Floats (x); }
        static Floats toFloat (Ints x) noexcept { return xsimd::batch_cast<float> (x); }
        static Ints truncate (Floats x) noexcept { return xsimd::batch_cast<std::int32_t> (x); }
        static Ints roundToInt (Floats x) noexcept { return xsimd::nearbyint_as_int (x); }
        static Ints asInts (Words x) noexcept { return xsimd::bitwise_cast<Ints> (x); }
        static Floats fromBits (Ints x) noexcept { return xsimd::bitwise_cast<Floats> (x); }
        static Floats magnitude (Floats x) noexcept { return x & xsimd::bitwise_cast<Floats> (Ints (0x7fffffff)); }
        // magnitude is never negative here, so or-ing in the sign is copysign.
        static Floats withSignOf (Floats magnitude, Floats sign) noexcept { return magnitude | (sign & Floats (-0.0f)); }
        static Floats lesser (Floats a, Floats b) noexcept { return xsimd::select (b < a, b, a); }
        static Floats greater (Floats a, Floats b) noexcept { return xsimd::select (a < b, b, a); }
        static Words whereTopBit (Words x, Words a, Words b) noexcept
        {
            return xsimd::select ((x & Words (0x80000000u)) != Words (0u), a, b);
        }
        static Ints pick (xsimd::batch_bool<std::int32_t, Arch> condition, Ints a, Ints b) noexcept
        {
            return xsimd::select (condition, a, b);
        }
        static Floats pick (xsimd::batch_bool<float, Arch> condition, Floats a, Floats b) noexcept
        {
            return xsimd::select (condition, a, b);
        }
    };
} // namespace kernelmaths

namespace
{
    namespace maths = kernelmaths;

    // One value at a time, for the tails of runs that fill no whole vector.
    float sineOne (std::uint32_t phase) noexcept { return maths::sineOfPhase<Arch, float> (phase); }

    void addWobble (std::uint32_t phase, std::uint32_t step, float depthL, float depthR, float* delayL, float* delayR,
                    int count) noexcept
    {
        int i = 0;
        alignas (64) std::uint32_t starts[lanes];
        for (int lane = 0; lane < lanes; ++lane)
            starts[lane] = phase + static_cast<std::uint32_t> (lane) * step;
        auto phases = Words::load_aligned (starts);
        const Words stride (static_cast<std::uint32_t> (lanes) * step);
        const Floats depthsL (depthL), depthsR (depthR);
        for (; i + lanes <= count; i += lanes, phases = phases + stride)
        {
            const auto sine = maths::sineOfPhase<Arch, Floats> (phases);
            (Floats::load_unaligned (delayL + i) + depthsL * sine).store_unaligned (delayL + i);
            (Floats::load_unaligned (delayR + i) - depthsR * sine).store_unaligned (delayR + i);
        }
        for (; i < count; ++i)
        {
            const auto sine = sineOne (phase + static_cast<std::uint32_t> (i) * step);
            delayL[i] += depthL * sine;
            delayR[i] -= depthR * sine;
        }
    }

    // The neighbours of consecutive line samples are consecutive, so steady reads are
    // two unaligned loads a vector, split only where the reads wrap around the line's end.
    void readSteady (const float* line, int length, int writePosition, float delay, float* out, int count) noexcept
    {
        const auto point = maths::readPointsBehind<Arch, float, std::int32_t> (writePosition, delay, length,
                                                                               static_cast<float> (length - 3));
        const auto fraction = point.fraction;
        const Floats fractions (fraction);
        auto j = point.earlier;

        for (int i = 0; i < count;)
        {
            const auto contiguous = count - i < length - 1 - j ? count - i : length - 1 - j;
            const auto* a = line + j;
            auto* o = out + i;
            int m = 0;
            for (; m + lanes <= contiguous; m += lanes)
            {
                const auto here = Floats::load_unaligned (a + m);
                (here + (Floats::load_unaligned (a + m + 1) - here) * fractions).store_unaligned (o + m);
            }
            for (; m < contiguous; ++m)
                o[m] = a[m] + (a[m + 1] - a[m]) * fraction;
            i += contiguous;
            j += contiguous;

            if (i < count) // the neighbour of the line's last sample is its first
            {
                out[i] = line[length - 1] + (line[0] - line[length - 1]) * fraction;
                ++i;
                j = 0;
            }
        }
    }

    // xsimd 8.1's batch::gather hands its kernels the element type as a second template
    // argument, which the native AVX2 and AVX-512 gathers (templated on the architecture
    // alone) do not take, so it always fell back to one load and one insert per lane,
    // out of line. The native ones are named directly; elsewhere the lanes are loaded
    // one by one into memory and read back as a vector. (A template, so that the branch a
    // target does not take is never compiled for it.)
    template <class Target = Arch>
    Floats gatherAt (const float* base, Ints indices) noexcept
    {
        if constexpr (std::is_base_of_v<xsimd::avx2, Target> || std::is_base_of_v<xsimd::avx512f, Target>)
        {
            return xsimd::kernel::gather<Target> (base, indices, Target {});
        }
        else
        {
            alignas (64) std::int32_t at[lanes];
            alignas (64) float values[lanes];
            indices.store_aligned (at);
            for (int lane = 0; lane < lanes; ++lane)
                values[lane] = base[at[lane]];
            return Floats::load_aligned (values);
        }
    }

    // Reads whose heads move about as fast as the write head (a wobbling or gliding delay
    // changes by far less than a sample per sample) fall within a window a couple of
    // samples wider than the vector. The window is two contiguous loads from which each
    // lane picks its pair by a permute, where two gathers would fetch lane by lane (and
    // on processors whose gathers are microcoded, AMD's among them, many times slower).
    // The same samples either way, so the same bits. False, with nothing read, where the
    // heads spread wider than the window or it would cross the line's end: then gathers.
    template <class Target = Arch, class Heads = xsimd::batch<std::int32_t, Target>, class Values = xsimd::batch<float, Target>>
    bool readWithinWindow ([[maybe_unused]] const float* line, [[maybe_unused]] int length, [[maybe_unused]] Heads earlier,
                           [[maybe_unused]] Values& a, [[maybe_unused]] Values& b) noexcept
    {
#if QUENMARA_KERNEL_ON_X86 // the intrinsics' names exist only there
        // Room behind the first lane's head for the later lanes' heads to fall back by,
        // when the delay grows within the vector.
        constexpr int slack = 2;

        if constexpr (std::is_base_of_v<xsimd::avx512f, Target>)
        {
            const __m512i heads = earlier;
            const int from = _mm_cvtsi128_si32 (_mm512_castsi512_si128 (heads)) - slack;
            if (from < 0 || from + 2 * lanes > length)
                return false;
            // Each lane's pair must lie in the window: 0 <= place and place + 1 < 32.
            const auto place = _mm512_sub_epi32 (heads, _mm512_set1_epi32 (from));
            if (_mm512_cmpgt_epu32_mask (place, _mm512_set1_epi32 (2 * lanes - 2)) != 0)
                return false;
            const auto low = _mm512_loadu_ps (line + from), high = _mm512_loadu_ps (line + from + lanes);
            a = _mm512_permutex2var_ps (low, place, high);
            b = _mm512_permutex2var_ps (low, _mm512_add_epi32 (place, _mm512_set1_epi32 (1)), high);
            return true;
        }
        else if constexpr (std::is_base_of_v<xsimd::avx2, Target>)
        {
            const __m256i heads = earlier;
            const int from = _mm_cvtsi128_si32 (_mm256_castsi256_si128 (heads)) - slack;
            if (from < 0 || from + 2 * lanes > length)
                return false;
            const auto place = _mm256_sub_epi32 (heads, _mm256_set1_epi32 (from));
            const auto lastPlace = _mm256_set1_epi32 (2 * lanes - 2);
            // Unsigned: a head behind the window wraps to a large place and fails too.
            if (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (_mm256_max_epu32 (place, lastPlace), lastPlace)) != -1)
                return false;
            const auto low = _mm256_loadu_ps (line + from), high = _mm256_loadu_ps (line + from + lanes);
            // A permute picks within one register by the place's low three bits; the
            // place's next bit says which register.
            const auto pick = [&] (__m256i at)
            {
                const auto inHigh = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (at, _mm256_set1_epi32 (lanes - 1)));
                return _mm256_blendv_ps (_mm256_permutevar8x32_ps (low, at), _mm256_permutevar8x32_ps (high, at), inHigh);
            };
            a = pick (place);
            b = pick (_mm256_add_epi32 (place, _mm256_set1_epi32 (1)));
            return true;
        }
        else
#endif
        {
            return false;
        }
    }

    void readVarying (const float* line, int length, int writePosition, const float* delays, float longestRead,
                      float* out, int count) noexcept
    {
        alignas (64) std::int32_t offsets[lanes];
        for (int lane = 0; lane < lanes; ++lane)
            offsets[lane] = lane;
        const auto laneOffsets = Ints::load_aligned (offsets);

        int i = 0;
        for (; i + lanes <= count; i += lanes)
        {
            const auto points = maths::readPointsBehind<Arch, Floats, Ints> (Ints (writePosition + i) + laneOffsets,
                                                                             Floats::load_unaligned (delays + i), length,
                                                                             longestRead);
            // Gathers are plain loads: the same values however the target fetches them.
            Floats a, b;
            if (! readWithinWindow (line, length, points.earlier, a, b))
            {
                a = gatherAt (line, points.earlier);
                b = gatherAt (line, points.later);
            }
            (a + (b - a) * points.fraction).store_unaligned (out + i);
        }
        for (; i < count; ++i)
        {
            const auto point = maths::readPointsBehind<Arch, float, std::int32_t> (writePosition + i, delays[i], length,
                                                                                   longestRead);
            const auto a = line[point.earlier];
            out[i] = a + (line[point.later] - a) * point.fraction;
        }
    }

    void feedSteady (const float* input, const float* source, float feedback, float* written, int count) noexcept
    {
        int i = 0;
        const Floats feedbacks (feedback);
        for (; i + lanes <= count; i += lanes)
            (Floats::load_unaligned (input + i) + feedbacks * Floats::load_unaligned (source + i)).store_unaligned (written + i);
        for (; i < count; ++i)
            written[i] = input[i] + feedback * source[i];
    }

    void feedVarying (const float* input, const float* source, const float* feedback, float* written, int count) noexcept
    {
        int i = 0;
        for (; i + lanes <= count; i += lanes)
            (Floats::load_unaligned (input + i) + Floats::load_unaligned (feedback + i) * Floats::load_unaligned (source + i))
                .store_unaligned (written + i);
        for (; i < count; ++i)
            written[i] = input[i] + feedback[i] * source[i];
    }

    void saturate (float* values, int count, float inputScale, float outputScale) noexcept
    {
        int i = 0;
        const Floats in (inputScale), out (outputScale);
        for (; i + lanes <= count; i += lanes)
            (maths::fastTanh<Arch, Floats> (Floats::load_unaligned (values + i) * in) * out).store_unaligned (values + i);
        for (; i < count; ++i)
            values[i] = maths::fastTanh<Arch, float> (values[i] * inputScale) * outputScale;
    }

    // Interleaves two vectors whole: low = a0 b0 a1 b1 ..., high the same from the middle
    // on. (xsimd's zip on the wider targets interleaves within each 128-bit part only.)
    template <class Target = Arch, class Vector = xsimd::batch<std::uint32_t, Target>>
    void interleave (Vector a, Vector b, Vector& low, Vector& high) noexcept
    {
#if QUENMARA_KERNEL_ON_X86
        if constexpr (std::is_base_of_v<xsimd::avx512f, Target>)
        {
            const auto lowPlaces = _mm512_setr_epi32 (0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
            const auto highPlaces = _mm512_setr_epi32 (8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
            low = _mm512_permutex2var_epi32 (a, lowPlaces, b);
            high = _mm512_permutex2var_epi32 (a, highPlaces, b);
        }
        else if constexpr (std::is_base_of_v<xsimd::avx2, Target>)
        {
            const auto firsts = _mm256_unpacklo_epi32 (a, b);
            const auto seconds = _mm256_unpackhi_epi32 (a, b);
            low = _mm256_permute2x128_si256 (firsts, seconds, 0x20);
            high = _mm256_permute2x128_si256 (firsts, seconds, 0x31);
        }
        else
#endif
        {
            static_assert (Vector::size == 4, "xsimd's zip interleaves whole vectors of 128 bits only");
            low = xsimd::zip_lo (a, b);
            high = xsimd::zip_hi (a, b);
        }
    }

    // Rows become columns: each round interleaves the first half of the rows with the
    // second, and after log2 (lanes) rounds row c holds what was lane c of every row.
    void transpose (Words (&rows)[lanes]) noexcept
    {
        for (int round = 1; round < lanes; round *= 2)
        {
            Words next[lanes];
            for (int r = 0; r < lanes / 2; ++r)
                interleave (rows[r], rows[r + lanes / 2], next[2 * r], next[2 * r + 1]);
            for (int r = 0; r < lanes; ++r)
                rows[r] = next[r];
        }
    }

    void drawChains (const std::uint32_t* starts, int chains, int steps, std::uint32_t* out) noexcept
    {
        int c = 0;
        // Chains side by side in the lanes give one step of every chain per vector; a
        // square of `lanes` steps, transposed, is a run of draws of each chain.
        if (steps % lanes == 0)
            for (; c + lanes <= chains; c += lanes)
            {
                auto x = Words::load_unaligned (starts + c);
                for (int k = 0; k < steps; k += lanes)
                {
                    Words rows[lanes];
                    for (auto& row : rows)
                        row = x = maths::xorshiftStep (x);
                    transpose (rows);
                    for (int lane = 0; lane < lanes; ++lane)
                        rows[lane].store_unaligned (out + (c + lane) * steps + k);
                }
            }

        // Other shapes (the hiss never asks for one) one chain at a time.
        for (; c < chains; ++c)
        {
            auto x = starts[c];
            for (int k = 0; k < steps; ++k)
                out[c * steps + k] = x = maths::xorshiftStep (x);
        }
    }

    // noiseSample's x / 2^31 - 1 is the top bit flipped, read as signed, times 2^-31;
    // that exact power of two is folded into the amplitude (no product comes near the
    // smallest normal float, so nothing rounds apart).
    void hissFromDraws (const std::uint32_t* draws, float amplitude, float* out, int count) noexcept
    {
        const auto scale = amplitude * (1.0f / 2147483648.0f);
        int i = 0;
        const Floats scales (scale);
        const Words topBit (0x80000000u);
        for (; i + lanes <= count; i += lanes)
        {
            const auto centred = xsimd::bitwise_cast<Ints> (Words::load_unaligned (draws + i) ^ topBit);
            (xsimd::batch_cast<float> (centred) * scales).store_unaligned (out + i);
        }
        for (; i < count; ++i)
            out[i] = static_cast<float> (static_cast<std::int32_t> (draws[i] ^ 0x80000000u)) * scale;
    }

    // mid = (l + r) / 2, side = (l - r) / 2 * width; left = mid + side, right = mid - side,
    // each crossfaded as x + (wet - x) * share.
    template <class Values>
    void mixOne (Values echoL, Values echoR, Values width, Values share, Values& left, Values* right) noexcept
    {
        const Values half (0.5f);
        const auto mid = (echoL + echoR) * half;
        const auto side = (echoL - echoR) * half * width;
        left = left + ((mid + side) - left) * share;
        if (right != nullptr)
            *right = *right + ((mid - side) - *right) * share;
    }

    void mixSteady (const float* echoL, const float* echoR, float width, float share, float* outL, float* outR,
                    int count) noexcept
    {
        int i = 0;
        const Floats widths (width), shares (share);
        for (; i + lanes <= count; i += lanes)
        {
            auto left = Floats::load_unaligned (outL + i);
            auto right = outR != nullptr ? Floats::load_unaligned (outR + i) : Floats (0.0f);
            mixOne<Floats> (Floats::load_unaligned (echoL + i), Floats::load_unaligned (echoR + i), widths, shares, left,
                            outR != nullptr ? &right : nullptr);
            left.store_unaligned (outL + i);
            if (outR != nullptr)
                right.store_unaligned (outR + i);
        }
        for (; i < count; ++i)
            mixOne<float> (echoL[i], echoR[i], width, share, outL[i], outR != nullptr ? outR + i : nullptr);
    }

    void mixVarying (const float* echoL, const float* echoR, const float* width, const float* mix, const float* gate,
                     float* outL, float* outR, int count) noexcept
    {
        int i = 0;
        for (; i + lanes <= count; i += lanes)
        {
            auto left = Floats::load_unaligned (outL + i);
            auto right = outR != nullptr ? Floats::load_unaligned (outR + i) : Floats (0.0f);
            const auto share = Floats::load_unaligned (mix + i) * Floats::load_unaligned (gate + i);
            mixOne<Floats> (Floats::load_unaligned (echoL + i), Floats::load_unaligned (echoR + i),
                            Floats::load_unaligned (width + i), share, left, outR != nullptr ? &right : nullptr);
            left.store_unaligned (outL + i);
            if (outR != nullptr)
                right.store_unaligned (outR + i);
        }
        for (; i < count; ++i)
            mixOne<float> (echoL[i], echoR[i], width[i], mix[i] * gate[i], outL[i], outR != nullptr ? outR + i : nullptr);
    }
} // namespace

// Constant-initialised: loading the plug-in runs none of this target's code.
extern const VectorKernels QUENMARA_KERNEL_TABLE;
constinit const VectorKernels QUENMARA_KERNEL_TABLE {
    QUENMARA_KERNEL_TARGET, QUENMARA_KERNEL_NAME, addWobble, readSteady, readVarying, feedSteady, feedVarying, saturate,
    drawChains,             hissFromDraws,        mixSteady, mixVarying,
};
} // namespace quenmara::dsp
