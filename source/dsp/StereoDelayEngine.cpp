#include "StereoDelayEngine.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "DelayConstants.h"

namespace quenmara::dsp
{
void StereoDelayEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = static_cast<int> (std::ceil (maxDelaySeconds * newSampleRate)) + guardSamples;

    if (lineLength != length || static_cast<int> (lineL.size()) != length)
    {
        lineL.assign (static_cast<size_t> (length), 0.0f);
        lineR.assign (static_cast<size_t> (length), 0.0f);
    }
    lineLength = length;

    delayTimeLSmoothed.reset (newSampleRate, delayTimeRampSeconds);
    delayTimeRSmoothed.reset (newSampleRate, delayTimeRampSeconds);
    mixSmoothed.reset (newSampleRate, mixRampSeconds);
    feedbackSmoothed.reset (newSampleRate, feedbackRampSeconds);
    widthSmoothed.reset (newSampleRate, widthRampSeconds);
    enabledGainSmoothed.reset (newSampleRate, gateRampSeconds);

    reset (DelaySettings {});
}

void StereoDelayEngine::reset (const DelaySettings& current)
{
    mixSmoothed.setCurrentAndTargetValue (current.mix);
    feedbackSmoothed.setCurrentAndTargetValue (current.feedback);
    widthSmoothed.setCurrentAndTargetValue (current.width);
    enabledGainSmoothed.setCurrentAndTargetValue (current.enabled ? 1.0f : 0.0f);

    // The read heads start at the default times rather than the real ones: the line is
    // silent, so the first block's glide to the real times is inaudible.
    delayTimeLSmoothed.setCurrentAndTargetValue (static_cast<float> (defaultTimeLMs * sampleRate / 1000.0));
    delayTimeRSmoothed.setCurrentAndTargetValue (static_cast<float> (defaultTimeRMs * sampleRate / 1000.0));

    std::fill (lineL.begin(), lineL.end(), 0.0f);
    std::fill (lineR.begin(), lineR.end(), 0.0f);
    clearLineAndStates();
}

void StereoDelayEngine::release()
{
    lineL = {};
    lineR = {};
    lineLength = 0;
}

void StereoDelayEngine::clearLineAndStates()
{
    writePosition = 0;
    lineDirty = false;
    lowPassState = {};
    highPassState = {};
    bbdFilterState = {};
    wobblePhase = 0;
}

bool StereoDelayEngine::useVectorTarget (VectorTarget target) noexcept
{
    const auto* chosen = vectorKernelsFor (target);
    if (chosen != nullptr)
        kernels = chosen;
    return chosen != nullptr;
}

float StereoDelayEngine::divisionDelaySamples (int divisionIndex, double bpm) const noexcept
{
    const auto index = juce::jlimit (0, numDivisions - 1, divisionIndex);
    const auto beatsPerMinute = std::max (bpm, 1.0);
    return static_cast<float> (sampleRate * (quarterNoteLengths[static_cast<size_t> (index)] * (60.0 / beatsPerMinute)));
}

float StereoDelayEngine::freeDelaySamples (float milliseconds) const noexcept
{
    return static_cast<float> (sampleRate) * 0.001f * milliseconds;
}

const StereoDelayEngine::Coefficients& StereoDelayEngine::coefficientsFor (const DelaySettings& settings, float targetL,
                                                                          float targetR) noexcept
{
    const auto bits = [] (float x) { return std::bit_cast<std::uint32_t> (x); };
    const auto rateBits = std::bit_cast<std::uint64_t> (sampleRate);
    const auto& p = settings.bbdParameters;
    const CoefficientKey key { bits (settings.highPassHz), bits (settings.lowPassHz), bits (targetL), bits (targetR),
                               bits (p.age), bits (p.drive), bits (p.noise), bits (p.mod), bits (p.tone),
                               settings.bbd ? 1u : 0u, static_cast<std::uint32_t> (rateBits),
                               static_cast<std::uint32_t> (rateBits >> 32) };
    if (coefficientsKnown && key == coefficientKey)
        return coefficients;

    const auto sr = static_cast<float> (sampleRate);
    coefficients.highPass = OnePole::withCoefficient (onePoleCoefficient (settings.highPassHz, sr));
    coefficients.lowPass = OnePole::withCoefficient (onePoleCoefficient (settings.lowPassHz, sr));
    coefficients.bbd = computeBbdBlockSettings (p, settings.bbd, sampleRate, targetL, targetR);
    coefficientKey = key;
    coefficientsKnown = true;
    return coefficients;
}

//==============================================================================
namespace
{
    // Samples processed together: long enough for the vector kernels to pay, short
    // enough for every intermediate to stay in the first cache level.
    constexpr int maxRunLength = 64;

    // The next `count` values of a smoother. One that has arrived is a constant fill.
    void fillFromSmoother (juce::SmoothedValue<float>& smoother, float* destination, int count) noexcept
    {
        if (! smoother.isSmoothing())
        {
            std::fill (destination, destination + count, smoother.getTargetValue());
            return;
        }

        for (int i = 0; i < count; ++i)
            destination[i] = smoother.getNextValue();
    }

    // The smallest value a smoother can take over its next samples: a linear ramp
    // lies between where it is and where it is heading.
    float lowestAhead (const juce::SmoothedValue<float>& smoother) noexcept
    {
        return std::min (smoother.getCurrentValue(), smoother.getTargetValue());
    }

    struct Lanes
    {
        float left[maxRunLength];
        float right[maxRunLength];
    };

    // The filter states the serial pass carries from sample to sample.
    struct Recursion
    {
        float lowPassL, lowPassR, highPassL, highPassR, bandwidthL, bandwidthR;
    };

    // The part of a run that must go one sample after another: the line's bandwidth
    // filter in BBD mode and the output filters. Everything else is done by the vector
    // kernels for the whole run before or after, so this loop is only the recursions.
    // Each is a chain of a multiplication and an addition per sample; the six chains are
    // independent of each other, so they run side by side and the loop takes about as
    // long as one chain.
    template <bool bbdMode>
    void serialPass (const Lanes& read, const Lanes& written, const float* hissPairs, int count, float* lineL,
                     float* lineR, Lanes& echo, Recursion& state, OnePole lowPass, OnePole highPass,
                     OnePole bandwidth) noexcept
    {
        auto s = state;
        for (int i = 0; i < count; ++i)
        {
            if constexpr (bbdMode)
            {
                s.bandwidthL = bandwidth.step (s.bandwidthL, written.left[i]);
                s.bandwidthR = bandwidth.step (s.bandwidthR, written.right[i]);
                lineL[i] = s.bandwidthL + hissPairs[2 * i];
                lineR[i] = s.bandwidthR + hissPairs[2 * i + 1];
            }

            // What is heard: low-passed, then high-passed as the difference to a second low-pass.
            s.lowPassL = lowPass.step (s.lowPassL, read.left[i]);
            s.lowPassR = lowPass.step (s.lowPassR, read.right[i]);
            s.highPassL = highPass.step (s.highPassL, s.lowPassL);
            s.highPassR = highPass.step (s.highPassR, s.lowPassR);
            echo.left[i] = s.lowPassL - s.highPassL;
            echo.right[i] = s.lowPassR - s.highPassR;
        }
        state = s;
    }
} // namespace

// Settings are used only where they are finite numbers; anything else becomes a
// neutral value. A NaN delay would otherwise become an index outside the line, and a
// NaN level or corner would turn the output, and through the loop the line, to NaN
// for good.
static DelaySettings finiteSettings (DelaySettings s) noexcept
{
    auto finiteOr = [] (float& value, float neutral) { value = std::isfinite (value) ? value : neutral; };
    finiteOr (s.delayL, 1.0f);
    finiteOr (s.delayR, 1.0f);
    finiteOr (s.mix, 0.0f);
    finiteOr (s.feedback, 0.0f);
    finiteOr (s.width, 1.0f);
    finiteOr (s.highPassHz, 20.0f);
    finiteOr (s.lowPassHz, 20000.0f);
    for (auto* p : { &s.bbdParameters.age, &s.bbdParameters.drive, &s.bbdParameters.noise, &s.bbdParameters.mod,
                     &s.bbdParameters.tone })
        finiteOr (*p, 0.0f);
    return s;
}

void StereoDelayEngine::process (float* left, float* right, int numSamples, const DelaySettings& given) noexcept
{
    if (! isPrepared() || numSamples <= 0 || left == nullptr)
        return;

    const auto settings = finiteSettings (given);

    enabledGainSmoothed.setTargetValue (settings.enabled ? 1.0f : 0.0f);
    if (! settings.enabled && ! enabledGainSmoothed.isSmoothing())
        return; // bypassed: dry passes untouched and the line freezes

    const auto longestTarget = static_cast<float> (lineLength - 4);
    auto clampTarget = [longestTarget] (float samples) { return samples >= 1.0f ? std::min (samples, longestTarget) : 1.0f; };
    const auto targetL = clampTarget (settings.delayL);
    const auto targetR = clampTarget (settings.delayR);

    // The gate closed completely and is opening again: start from silence so that
    // stale echoes from before the switch-off never return.
    if (settings.enabled && lineDirty && enabledGainSmoothed.getCurrentValue() <= 0.0f)
    {
        std::fill (lineL.begin(), lineL.end(), 0.0f);
        std::fill (lineR.begin(), lineR.end(), 0.0f);
        clearLineAndStates();
        delayTimeLSmoothed.setCurrentAndTargetValue (targetL);
        delayTimeRSmoothed.setCurrentAndTargetValue (targetR);
        mixSmoothed.setCurrentAndTargetValue (settings.mix);
        feedbackSmoothed.setCurrentAndTargetValue (settings.feedback);
        widthSmoothed.setCurrentAndTargetValue (settings.width);
    }

    delayTimeLSmoothed.setTargetValue (targetL);
    delayTimeRSmoothed.setTargetValue (targetR);
    mixSmoothed.setTargetValue (settings.mix);
    feedbackSmoothed.setTargetValue (settings.feedback);
    widthSmoothed.setTargetValue (settings.width);

    const auto block = coefficientsFor (settings, targetL, targetR);
    const auto highPass = block.highPass;
    const auto lowPass = block.lowPass;
    const auto& bbd = block.bbd;
    const auto bandwidth = OnePole::withCoefficient (bbd.bandwidthCoeff);
    const auto wobbleDepthL = bbd.wobbleDepthSamples;
    const auto wobbleDepthR = 0.87f * bbd.wobbleDepthSamples; // the right clock runs against the left, shallower
    // How far the wobble can move a read head in either direction, with room to spare
    // for the sine's rounding, which may take it a hair past one.
    const auto wobbleReach = bbd.wobbleActive ? std::max (wobbleDepthL, wobbleDepthR) * 1.01f : 0.0f;

    const auto length = lineLength;
    const auto longestRead = static_cast<float> (length - 3);
    auto clampRead = [longestRead] (float d) { return d >= 1.0f ? std::min (d, longestRead) : 1.0f; };

    Recursion recursion { lowPassState[0], lowPassState[1], highPassState[0], highPassState[1], bbdFilterState[0],
                          bbdFilterState[1] };
    const auto& k = *kernels;

    Lanes read, written, delay, echo;
    float hissPairs[2 * maxRunLength]; // BBD mode: the hiss added to what is written, left and right of each sample
    float feedback[maxRunLength], width[maxRunLength], wetShare[maxRunLength], gate[maxRunLength];

    for (int done = 0; done < numSamples;)
    {
        // A run never takes the write head past the end of the line, and is shorter
        // than the shortest delay that can occur in it: then no read of the run reaches
        // a sample the run itself writes, and all its reads can come before its writes.
        // A run of one sample is always safe.
        const auto shortestDelay = std::min (lowestAhead (delayTimeLSmoothed), lowestAhead (delayTimeRSmoothed)) - wobbleReach - 1.0f;
        const auto independentRun = shortestDelay >= static_cast<float> (maxRunLength + 1)
                                        ? maxRunLength
                                        : std::max (1, static_cast<int> (shortestDelay) - 1);
        const auto n = std::min ({ numSamples - done, length - writePosition, independentRun });

        const auto* inL = left + done;
        const auto* inR = right != nullptr ? right + done : inL;

        // Where to read: the smoothed times, swayed by the clock wobble in BBD mode.
        if (! bbd.wobbleActive && ! delayTimeLSmoothed.isSmoothing() && ! delayTimeRSmoothed.isSmoothing())
        {
            k.readSteady (lineL.data(), length, writePosition, clampRead (delayTimeLSmoothed.getTargetValue()), read.left, n);
            k.readSteady (lineR.data(), length, writePosition, clampRead (delayTimeRSmoothed.getTargetValue()), read.right, n);
        }
        else
        {
            fillFromSmoother (delayTimeLSmoothed, delay.left, n);
            fillFromSmoother (delayTimeRSmoothed, delay.right, n);

            if (bbd.wobbleActive)
            {
                k.addWobble (wobblePhase, bbd.wobbleIncrement, wobbleDepthL, wobbleDepthR, delay.left, delay.right, n);
                wobblePhase += static_cast<std::uint32_t> (n) * bbd.wobbleIncrement;
            }

            k.readVarying (lineL.data(), length, writePosition, delay.left, longestRead, read.left, n);
            k.readVarying (lineR.data(), length, writePosition, delay.right, longestRead, read.right, n);
        }

        // What goes back into the lines: the input plus the unfiltered echo, crossed
        // over in ping-pong. In Digital mode it goes straight into the lines; in BBD mode
        // it is saturated here for the whole run, band-limited in the serial pass.
        const auto* sourceL = settings.pingPong ? read.right : read.left;
        const auto* sourceR = settings.pingPong ? read.left : read.right;
        auto* writeL = settings.bbd ? written.left : lineL.data() + writePosition;
        auto* writeR = settings.bbd ? written.right : lineR.data() + writePosition;
        if (! feedbackSmoothed.isSmoothing())
        {
            k.feedSteady (inL, sourceL, feedbackSmoothed.getTargetValue(), writeL, n);
            k.feedSteady (inR, sourceR, feedbackSmoothed.getTargetValue(), writeR, n);
        }
        else
        {
            fillFromSmoother (feedbackSmoothed, feedback, n);
            k.feedVarying (inL, sourceL, feedback, writeL, n);
            k.feedVarying (inR, sourceR, feedback, writeR, n);
        }

        if (settings.bbd)
        {
            k.saturate (written.left, n, bbd.drive, bbd.driveNorm);
            k.saturate (written.right, n, bbd.drive, bbd.driveNorm);
            k.hissFromDraws (hiss.take (2 * n, k), bbd.noiseAmplitude, hissPairs, 2 * n);
            serialPass<true> (read, written, hissPairs, n, lineL.data() + writePosition, lineR.data() + writePosition,
                              echo, recursion, lowPass, highPass, bandwidth);
        }
        else
        {
            serialPass<false> (read, written, hissPairs, n, nullptr, nullptr, echo, recursion, lowPass, highPass,
                               bandwidth);
        }

        if (! widthSmoothed.isSmoothing() && ! mixSmoothed.isSmoothing() && ! enabledGainSmoothed.isSmoothing())
        {
            const auto steadyShare = mixSmoothed.getTargetValue() * enabledGainSmoothed.getTargetValue();
            k.mixSteady (echo.left, echo.right, widthSmoothed.getTargetValue(), steadyShare, left + done,
                         right != nullptr ? right + done : nullptr, n);
        }
        else
        {
            fillFromSmoother (widthSmoothed, width, n);
            fillFromSmoother (mixSmoothed, wetShare, n);
            fillFromSmoother (enabledGainSmoothed, gate, n);
            k.mixVarying (echo.left, echo.right, width, wetShare, gate, left + done, right != nullptr ? right + done : nullptr, n);
        }

        writePosition += n;
        if (writePosition >= length)
            writePosition = 0;
        done += n;
    }

    lowPassState = { recursion.lowPassL, recursion.lowPassR };
    highPassState = { recursion.highPassL, recursion.highPassR };
    bbdFilterState = { recursion.bandwidthL, recursion.bandwidthR };
    lineDirty = true;
}
} // namespace quenmara::dsp
