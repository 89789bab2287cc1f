#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "DspHelpers.h"
#include "HissSource.h"
#include "VectorKernels.h"

namespace quenmara::dsp
{
// Everything the engine needs to know for one block, read once from the parameters.
struct DelaySettings
{
    bool enabled = false;
    // Delay targets in samples, after LINK; the engine keeps them within its line.
    float delayL = 0.0f, delayR = 0.0f;
    float mix = 0.0f, feedback = 0.0f, width = 1.0f;
    float highPassHz = 20.0f, lowPassHz = 20000.0f;
    bool pingPong = false;
    bool bbd = false;
    BbdParameters bbdParameters;
};

// The whole signal path: two delay lines side by side with smoothed times, feedback
// (optionally crossed), the bucket-brigade colouring of what is written, one-pole
// filters on what is heard, mid/side width and a dry/wet mix, switched in and out by
// a short fade. It knows nothing of hosts or parameters; it allocates only in prepare.
class StereoDelayEngine
{
public:
    static constexpr double maxDelaySeconds = 16.0;
    // Spare samples past the longest delay, so an interpolated read never meets the
    // sample being written.
    static constexpr int guardSamples = 8;

    // Ramp lengths of the smoothers: long enough to hide zipper noise, short enough
    // that a knob still feels immediate. Times glide (the read head bends the pitch)
    // rather than crossfade.
    static constexpr double delayTimeRampSeconds = 0.045;
    static constexpr double mixRampSeconds = 0.03;
    static constexpr double feedbackRampSeconds = 0.04;
    static constexpr double widthRampSeconds = 0.04;
    static constexpr double gateRampSeconds = 0.025;

    // Allocates the line for `sampleRate` (only when its length changes) and restarts
    // from silence as reset() does with default settings.
    void prepare (double sampleRate);

    // Restarts from a silent line; the smoothers start at `current` (times at the
    // default 250/375 ms, so the first block glides to the real times while the line
    // is still silent). The hiss generator keeps its sequence.
    void reset (const DelaySettings& current);

    // Frees the line; process() passes audio through untouched until the next prepare.
    void release();

    bool isPrepared() const noexcept { return lineLength >= 3; }
    int getLineLength() const noexcept { return lineLength; }
    double getSampleRate() const noexcept { return sampleRate; }

    // Processes one block in place. `right` may be null (mono): the left input then
    // feeds both lines and only the left channel is written.
    void process (float* left, float* right, int numSamples, const DelaySettings& settings) noexcept;

    // Delay lengths in samples at this engine's sample rate.
    float divisionDelaySamples (int divisionIndex, double bpm) const noexcept;
    float freeDelaySamples (float milliseconds) const noexcept;

    // The vector kernels this engine runs: the best this processor has, unless a test
    // chose another. False (and nothing changed) where this build or processor lacks it.
    bool useVectorTarget (VectorTarget target) noexcept;
    const VectorKernels& getVectorKernels() const noexcept { return *kernels; }

    // Internal state that a test may want to see.
    std::uint32_t getNoiseState() const noexcept { return hiss.getLastTaken(); }
    std::uint32_t getWobblePhase() const noexcept { return wobblePhase; }

private:
    void clearLineAndStates();

    // What a block's filter poles and bucket-brigade settings are worked out from (their
    // bits, so that equal keys give equal results), and the results: they take a few
    // exp and tanh evaluations, and parameters mostly hold still between blocks.
    using CoefficientKey = std::array<std::uint32_t, 12>;
    struct Coefficients
    {
        OnePole highPass, lowPass;
        BbdBlockSettings bbd;
    };
    const Coefficients& coefficientsFor (const DelaySettings& settings, float targetL, float targetR) noexcept;

    std::vector<float> lineL, lineR;
    int lineLength = 0;
    int writePosition = 0;
    double sampleRate = 44100.0;
    bool lineDirty = false;

    juce::SmoothedValue<float> delayTimeLSmoothed, delayTimeRSmoothed;
    juce::SmoothedValue<float> mixSmoothed, feedbackSmoothed, widthSmoothed;
    juce::SmoothedValue<float> enabledGainSmoothed;

    CoefficientKey coefficientKey {};
    bool coefficientsKnown = false;
    Coefficients coefficients;

    std::array<float, 2> lowPassState {};
    std::array<float, 2> highPassState {};
    std::array<float, 2> bbdFilterState {};
    // The clock wobble's phase (see sineOfPhase); it moves only while the wobble is on.
    std::uint32_t wobblePhase = 0;
    const VectorKernels* kernels = &bestVectorKernels();
    // Never reset: the hiss continues its sequence across prepares and resets.
    HissSource hiss { 0xA341316Cu };
};
} // namespace quenmara::dsp
