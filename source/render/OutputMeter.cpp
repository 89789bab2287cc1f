#include "OutputMeter.h"

#include <ebur128.h>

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

    // Branch-free, so that the compiler keeps four lanes busy: the largest finite
    // magnitude, the magnitudes past full scale and those that are not finite (an
    // infinity is larger than the largest float, and a NaN compares false either way).
    BlockScan scan (const float* samples, size_t count) noexcept
    {
        constexpr size_t lanes = 8;
        float peaks[lanes] {};
        std::int32_t beyond[lanes] {}, finite[lanes] {};
        BlockScan result;
        size_t i = 0;
        // A block holds far fewer than 2^31 samples, so each lane counts in 32 bits.
        for (; i + lanes <= count; i += lanes)
        {
            for (size_t k = 0; k < lanes; ++k)
            {
                const auto magnitude = std::abs (samples[i + k]);
                const bool isFinite = magnitude <= std::numeric_limits<float>::max();
                peaks[k] = isFinite && magnitude > peaks[k] ? magnitude : peaks[k];
                beyond[k] += isFinite && magnitude > 1.0f ? 1 : 0;
                finite[k] += isFinite ? 1 : 0;
            }
        }
        for (size_t k = 0; k < lanes; ++k)
        {
            result.peak = std::max (result.peak, peaks[k]);
            result.beyond += beyond[k];
            result.notFinite += static_cast<juce::int64> (i / lanes) - finite[k];
        }
        for (; i < count; ++i)
        {
            const auto magnitude = std::abs (samples[i]);
            if (! (magnitude <= std::numeric_limits<float>::max()))
                ++result.notFinite;
            else
            {
                result.peak = std::max (result.peak, magnitude);
                result.beyond += magnitude > 1.0f ? 1 : 0;
            }
        }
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
