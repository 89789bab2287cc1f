#include "OutputMeter.h"

#include <ebur128.h>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>

namespace quenmara::render
{
struct OutputMeter::Loudness
{
    ebur128_state* state = nullptr;
    ~Loudness() { ebur128_destroy (&state); }
};

OutputMeter::OutputMeter (int numChannels, int sampleRate, bool measureLoudness) : channels (numChannels)
{
    if (measureLoudness)
    {
        loudness = std::make_unique<Loudness>();
        // A mono file is measured as the one channel it is (libebur128's default map).
        loudness->state = ebur128_init (static_cast<unsigned> (numChannels), static_cast<unsigned long> (sampleRate), EBUR128_MODE_I);
        if (loudness->state == nullptr)
            throw std::bad_alloc();
    }
}

OutputMeter::~OutputMeter() = default;

namespace
{
    struct BlockScan
    {
        float peak = 0.0f;
        juce::int64 beyond = 0, notFinite = 0;
    };

    void scanOne (float sample, BlockScan& result) noexcept
    {
        const auto magnitude = std::abs (sample);
        if (! (magnitude <= std::numeric_limits<float>::max())) // an infinity, or a NaN
            ++result.notFinite;
        else
        {
            result.peak = std::max (result.peak, magnitude);
            result.beyond += magnitude > 1.0f ? 1 : 0;
        }
    }

    // The largest finite magnitude, the magnitudes past full scale and those that are
    // not finite, four samples at a time: the compiler keeps a loop like scanOne's to
    // one sample at a time, for the NaNs' sake.
    BlockScan scan (const float* samples, size_t count) noexcept
    {
        BlockScan result;
        size_t i = 0;
       #if defined(__SSE2__)
        const auto absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const auto largest = _mm_set1_ps (std::numeric_limits<float>::max());
        const auto fullScale = _mm_set1_ps (1.0f);
        auto peaks = _mm_setzero_ps();
        // Each comparison gives -1 where it holds; the sums stay far from overflow for a block.
        auto beyond = _mm_setzero_si128(), finite = _mm_setzero_si128();
        for (; i + 4 <= count; i += 4)
        {
            const auto magnitude = _mm_and_ps (_mm_loadu_ps (samples + i), absMask);
            const auto isFinite = _mm_cmple_ps (magnitude, largest); // false for NaN and infinity
            peaks = _mm_max_ps (peaks, _mm_and_ps (magnitude, isFinite));
            beyond = _mm_sub_epi32 (beyond, _mm_castps_si128 (_mm_and_ps (_mm_cmpgt_ps (magnitude, fullScale), isFinite)));
            finite = _mm_sub_epi32 (finite, _mm_castps_si128 (isFinite));
        }
        alignas (16) float peakLanes[4];
        alignas (16) std::int32_t beyondLanes[4], finiteLanes[4];
        _mm_store_ps (peakLanes, peaks);
        _mm_store_si128 (reinterpret_cast<__m128i*> (beyondLanes), beyond);
        _mm_store_si128 (reinterpret_cast<__m128i*> (finiteLanes), finite);
        for (int k = 0; k < 4; ++k)
        {
            result.peak = std::max (result.peak, peakLanes[k]);
            result.beyond += beyondLanes[k];
            result.notFinite += static_cast<juce::int64> (i / 4) - finiteLanes[k];
        }
       #endif
        for (; i < count; ++i)
            scanOne (samples[i], result);
        return result;
    }
} // namespace

void OutputMeter::add (const float* interleaved, int frames) noexcept
{
    const auto block = scan (interleaved, static_cast<size_t> (frames) * static_cast<size_t> (channels));
    sofar.peak = std::max (sofar.peak, static_cast<double> (block.peak));
    sofar.beyondFullScale += block.beyond;
    sofar.notFinite += block.notFinite;

    // The loudness of a file with infinities in it has no meaning; it is not asked for.
    if (loudness != nullptr && sofar.notFinite == 0)
        ebur128_add_frames_float (loudness->state, interleaved, static_cast<size_t> (frames));
}

OutputReading OutputMeter::reading() const
{
    auto result = sofar;
    double integrated = 0.0;
    if (loudness != nullptr && sofar.notFinite == 0 && ebur128_loudness_global (loudness->state, &integrated) == EBUR128_SUCCESS)
        result.loudness = integrated;
    return result;
}
} // namespace quenmara::render
