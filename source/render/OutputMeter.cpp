#include "OutputMeter.h"

#include <ebur128.h>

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

void OutputMeter::add (const float* interleaved, int frames) noexcept
{
    const auto count = static_cast<size_t> (frames) * static_cast<size_t> (channels);
    float peak = static_cast<float> (sofar.peak);
    juce::int64 beyond = 0, notFinite = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const auto magnitude = std::abs (interleaved[i]);
        if (! (magnitude <= std::numeric_limits<float>::max()))
        {
            ++notFinite;
            continue;
        }
        peak = std::max (peak, magnitude);
        beyond += magnitude > 1.0f ? 1 : 0;
    }
    sofar.peak = peak;
    sofar.beyondFullScale += beyond;
    sofar.notFinite += notFinite;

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
