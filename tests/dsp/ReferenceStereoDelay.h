#pragma once

// The delay engine exactly as it was before it was optimised: one sample at a time,
// std::tanh in the saturator. It is the oracle the optimised engine is held to (the
// digital path bit for bit, the bucket-brigade path within a millionth), so it must
// stay as it is. One deliberate change since: the clock wobble is a phase counted in
// whole steps (sineOfPhase) instead of a rotating vector renormalised once per block,
// because the renormalisation made the sound depend on where blocks began.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/DelayConstants.h"
#include "dsp/StereoDelayEngine.h"

namespace quenmara::test
{
using namespace quenmara::dsp;

class ReferenceStereoDelay
{
public:
    static constexpr double maxDelaySeconds = 16.0;
    static constexpr int guardSamples = 8;
    static constexpr double delayTimeRampSeconds = 0.045;
    static constexpr double mixRampSeconds = 0.03;
    static constexpr double feedbackRampSeconds = 0.04;
    static constexpr double widthRampSeconds = 0.04;
    static constexpr double gateRampSeconds = 0.025;

    bool isPrepared() const noexcept { return lineLength >= 3; }

    void prepare (double newSampleRate)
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

    void reset (const DelaySettings& current)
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

    void release()
    {
        lineL = {};
        lineR = {};
        lineLength = 0;
    }

    void clearLineAndStates()
    {
        writePosition = 0;
        lineDirty = false;
        lowPassState = {};
        highPassState = {};
        bbdFilterState = {};
        wobblePhase = 0;
        // noiseState deliberately keeps running: hiss continues its sequence across resets.
    }

    float divisionDelaySamples (int divisionIndex, double bpm) const noexcept
    {
        const auto index = juce::jlimit (0, numDivisions - 1, divisionIndex);
        const auto beatsPerMinute = std::max (bpm, 1.0);
        return static_cast<float> (sampleRate * (quarterNoteLengths[static_cast<size_t> (index)] * (60.0 / beatsPerMinute)));
    }

    float freeDelaySamples (float milliseconds) const noexcept
    {
        return static_cast<float> (sampleRate) * 0.001f * milliseconds;
    }

    //==============================================================================
    void process (float* left, float* right, int numSamples, const DelaySettings& settings) noexcept
    {
        if (! isPrepared() || numSamples <= 0 || left == nullptr)
            return;

        enabledGainSmoothed.setTargetValue (settings.enabled ? 1.0f : 0.0f);
        if (! settings.enabled && ! enabledGainSmoothed.isSmoothing())
            return; // bypassed: dry passes untouched and the line freezes

        const auto longestTarget = static_cast<float> (lineLength - 4);
        auto clampTarget = [longestTarget] (float samples) { return samples < 1.0f ? 1.0f : std::min (samples, longestTarget); };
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

        const auto sr = static_cast<float> (sampleRate);
        const auto highPassPole = 1.0f - onePoleCoefficient (settings.highPassHz, sr);
        const auto lowPassPole = 1.0f - onePoleCoefficient (settings.lowPassHz, sr);

        const auto bbd = computeBbdBlockSettings (settings.bbdParameters, settings.bbd, sampleRate, targetL, targetR);
        const auto bbdPole = 1.0f - bbd.bandwidthCoeff;
        const bool bbdMode = settings.bbd;
        const bool pingPong = settings.pingPong;

        auto* outL = left;
        auto* outR = right;
        auto* lineLeft = lineL.data();
        auto* lineRight = lineR.data();
        const auto length = lineLength;
        const auto longestRead = static_cast<float> (length - 3);
        auto clampRead = [longestRead] (float d) { return d < 1.0f ? 1.0f : std::min (d, longestRead); };

        auto position = writePosition;
        auto [lpL, lpR] = lowPassState;
        auto [hpL, hpR] = highPassState;
        auto [bbdL, bbdR] = bbdFilterState;
        auto phase = wobblePhase;
        auto noise = noiseState;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto xL = outL[i];
            const auto xR = outR != nullptr ? outR[i] : xL;

            auto dL = delayTimeLSmoothed.getNextValue();
            auto dR = delayTimeRSmoothed.getNextValue();

            if (bbd.wobbleActive)
            {
                // The right clock runs against the left one, slightly shallower, for a wider swirl.
                const auto sine = sineOfPhase (phase);
                dL += bbd.wobbleDepthSamples * sine;
                dR -= 0.87f * bbd.wobbleDepthSamples * sine;
                phase += bbd.wobbleIncrement;
            }

            const auto yL = readAt (lineLeft, length, position, clampRead (dL));
            const auto yR = readAt (lineRight, length, position, clampRead (dR));

            // What is heard: low-passed, then high-passed as the difference to a second low-pass.
            lpL += (yL - lpL) * lowPassPole;
            lpR += (yR - lpR) * lowPassPole;
            hpL += (lpL - hpL) * highPassPole;
            hpR += (lpR - hpR) * highPassPole;
            const auto echoL = lpL - hpL;
            const auto echoR = lpR - hpR;

            // The loop is fed from the unfiltered reads; the filters shape only what is heard.
            const auto feedback = feedbackSmoothed.getNextValue();
            auto writeL = xL + feedback * (pingPong ? yR : yL);
            auto writeR = xR + feedback * (pingPong ? yL : yR);

            if (bbdMode)
            {
                bbdL += (std::tanh (bbd.drive * writeL) * bbd.driveNorm - bbdL) * bbdPole;
                bbdR += (std::tanh (bbd.drive * writeR) * bbd.driveNorm - bbdR) * bbdPole;
                const auto drawL = xorshift32 (noise);
                noise = xorshift32 (drawL);
                writeL = bbdL + referenceNoise (drawL) * bbd.noiseAmplitude;
                writeR = bbdR + referenceNoise (noise) * bbd.noiseAmplitude;
            }

            lineLeft[position] = writeL;
            lineRight[position] = writeR;

            const auto width = widthSmoothed.getNextValue();
            const auto mid = (echoL + echoR) * 0.5f;
            const auto side = (echoL - echoR) * 0.5f * width;
            const auto wetL = mid + side;
            const auto wetR = mid - side;

            const auto wetShare = mixSmoothed.getNextValue() * enabledGainSmoothed.getNextValue();
            outL[i] = xL + (wetL - xL) * wetShare;
            if (outR != nullptr)
                outR[i] = xR + (wetR - xR) * wetShare;

            if (++position >= length)
                position = 0;
        }

        writePosition = position;
        lowPassState = { lpL, lpR };
        highPassState = { hpL, hpR };
        bbdFilterState = { bbdL, bbdR };
        wobblePhase = phase;
        noiseState = noise;
        lineDirty = true;
    }
    static float referenceNoise (std::uint32_t x) noexcept
    {
        return static_cast<float> (static_cast<double> (x) * (1.0 / 2147483648.0) - 1.0);
    }

private:
    static float readAt (const float* line, int length, int writePosition, float delaySamples) noexcept
    {
        auto position = static_cast<double> (writePosition) - static_cast<double> (delaySamples);
        if (position < 0.0)
            position += static_cast<double> (length);

        auto j = static_cast<int> (position);
        if (j >= length)
            j -= length;
        auto k = j + 1;
        if (k >= length)
            k = 0;

        const auto fraction = static_cast<float> (position - static_cast<double> (j));
        return line[j] + (line[k] - line[j]) * fraction;
    }

    std::vector<float> lineL, lineR;
    int lineLength = 0;
    int writePosition = 0;
    double sampleRate = 44100.0;
    bool lineDirty = false;

    juce::SmoothedValue<float> delayTimeLSmoothed, delayTimeRSmoothed;
    juce::SmoothedValue<float> mixSmoothed, feedbackSmoothed, widthSmoothed;
    juce::SmoothedValue<float> enabledGainSmoothed;

    std::array<float, 2> lowPassState {};
    std::array<float, 2> highPassState {};
    std::array<float, 2> bbdFilterState {};
    std::uint32_t wobblePhase = 0;
    std::uint32_t noiseState = 0xA341316Cu;
};
} // namespace quenmara::test
