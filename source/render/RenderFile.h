#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "AudioFiles.h"
#include "OutputMeter.h"
#include "RenderBlock.h"
#include "plugin/ParameterValues.h"

namespace quenmara::render
{
// When the echoes have rung out: the output has stayed below -90 dBFS (10^(-90/20) of
// full scale) for a whole second. The tail never runs longer than the longest echo the
// plug-in can hold, which is also the tail it reports to hosts.
inline constexpr float quietLevel = 3.16227766e-5f;
inline constexpr double quietSeconds = 1.0;
inline constexpr double longestTailSeconds = dsp::StereoDelayEngine::maxDelaySeconds;

// One output: an input through the delay at fixed settings, then its tail.
struct RenderSpec
{
    juce::File input, output;
    ParameterValues values;
    double tempo = 120.0;
    std::optional<double> tailSeconds; // fixed length, else until quiet
    FileType type = FileType::wav;
    std::optional<SampleDepth> depth;  // else defaultDepth for the input
    bool measureLoudness = false;
    bool overwrite = false;
};

struct RenderOutcome
{
    bool written = false;
    juce::String error;  // one line, when not written
    OutputReading reading;
    juce::int64 frames = 0;
    SampleDepth depth = SampleDepth::int24;
};

// Renders one output, reading and writing as it goes. `stop` is looked at between blocks:
// once it is set the output is abandoned and nothing is left under its name.
// `onProgress` hears of each block of the input as it is rendered.
RenderOutcome renderFile (const RenderSpec&, const std::atomic<bool>& stop,
                          const std::function<void (int inputFrames)>& onProgress = {});
} // namespace quenmara::render
