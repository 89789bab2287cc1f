#pragma once

#include <cmath>
#include <limits>
#include <memory>

#include <juce_core/juce_core.h>

namespace quenmara::render
{
// What an output held, as the sheet reports it.
struct OutputReading
{
    double peak = 0.0;                                            // largest magnitude, 1 = full scale
    double loudness = -std::numeric_limits<double>::infinity();   // integrated, LUFS (EBU R128)
    juce::int64 beyondFullScale = 0;                              // samples past ±1
    juce::int64 notFinite = 0;                                    // infinities and NaNs
};

// Watches an output as it is written: its peak, the samples beyond full scale and, when
// asked for, its integrated loudness (libebur128).
class OutputMeter
{
public:
    OutputMeter (int channels, int sampleRate, bool measureLoudness);
    ~OutputMeter();

    void add (const float* interleaved, int frames) noexcept;

    OutputReading reading() const;

private:
    struct Loudness;
    int channels;
    std::unique_ptr<Loudness> loudness;
    OutputReading sofar;
};

// A level in decibels relative to full scale; -infinity for silence.
inline double decibels (double magnitude) { return magnitude > 0.0 ? 20.0 * std::log10 (magnitude) : -std::numeric_limits<double>::infinity(); }
} // namespace quenmara::render
