#include "StereoDelayEngine.h"

#include <algorithm>
#include <cmath>

#include "FastTanh.h"
#include "Parameters.h"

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
    lfoPhasor = { 0.0f, 1.0f };
    // noiseState deliberately keeps running: hiss continues its sequence across resets.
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

//==============================================================================
namespace
{
    // Samples processed together: long enough for the vector loops to pay, short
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

    // Interpolated reads at one steady delay behind a run of write positions: the
    // fraction is the same for every sample and the reads walk the line contiguously,
    // split only where they wrap around its end.
    void readSteady (const float* line, int length, int writePosition, float delay, float* out, int count) noexcept
    {
        auto [j, fraction] = readPointBehind (writePosition, delay, length);

        for (int i = 0; i < count;)
        {
            const auto contiguous = std::min (count - i, length - 1 - j);
            const auto* a = line + j;
            for (int m = 0; m < contiguous; ++m)
                out[i + m] = a[m] + (a[m + 1] - a[m]) * fraction;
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

    // One run's values that are known before its serial pass.
    struct RunBuffers
    {
        Lanes read;     // the interpolated reads
        Lanes written;  // what goes into the lines (saturated already in BBD mode)
        float width[maxRunLength];
        float wetShare[maxRunLength]; // mix times the on/off gate
    };

    // The filter and loop states the serial pass carries from sample to sample.
    struct Recursion
    {
        float lpL, lpR, hpL, hpR, bbdL, bbdR;
        std::uint32_t noise;
    };

    struct SerialConstants
    {
        float lowPassPole, highPassPole, bbdPole, driveNorm, noiseAmplitude;
        // Used instead of the per-sample arrays while the width, mix and gate stand still.
        float steadyWidth, steadyWetShare;
    };

    // The part of a run that must go one sample after another: the line's bandwidth
    // filter and hiss in BBD mode, the output filters, and the output mix. Everything
    // else was done for the whole run beforehand, so this loop is only the recursions,
    // which the processor overlaps with each other, plus arithmetic that hides in
    // their shadow. The states live in locals for the loop: written through a
    // reference, they would have to be stored on every sample in case an output
    // pointer aliased them.
    template <bool bbdMode, bool stereo, bool steadyLevels>
    void serialPass (const RunBuffers& run, int count, const float* inL, const float* inR, float* outL, float* outR,
                     float* lineL, float* lineR, Recursion& state, const SerialConstants& c) noexcept
    {
        auto [lpL, lpR, hpL, hpR, bbdL, bbdR, noise] = state;

        for (int i = 0; i < count; ++i)
        {
            auto writeL = run.written.left[i];
            auto writeR = run.written.right[i];
            if constexpr (bbdMode)
            {
                bbdL += (writeL * c.driveNorm - bbdL) * c.bbdPole;
                bbdR += (writeR * c.driveNorm - bbdR) * c.bbdPole;
                const auto drawL = xorshift32 (noise);
                noise = xorshift32 (drawL);
                writeL = bbdL + noiseSample (drawL) * c.noiseAmplitude;
                writeR = bbdR + noiseSample (noise) * c.noiseAmplitude;
            }
            lineL[i] = writeL;
            lineR[i] = writeR;

            // What is heard: low-passed, then high-passed as the difference to a second low-pass.
            lpL += (run.read.left[i] - lpL) * c.lowPassPole;
            lpR += (run.read.right[i] - lpR) * c.lowPassPole;
            hpL += (lpL - hpL) * c.highPassPole;
            hpR += (lpR - hpR) * c.highPassPole;
            const auto echoL = lpL - hpL;
            const auto echoR = lpR - hpR;

            const auto width = steadyLevels ? c.steadyWidth : run.width[i];
            const auto share = steadyLevels ? c.steadyWetShare : run.wetShare[i];
            const auto mid = (echoL + echoR) * 0.5f;
            const auto side = (echoL - echoR) * 0.5f * width;
            const auto xL = inL[i];
            outL[i] = xL + ((mid + side) - xL) * share;
            if constexpr (stereo)
            {
                const auto xR = inR[i];
                outR[i] = xR + ((mid - side) - xR) * share;
            }
        }

        state = { lpL, lpR, hpL, hpR, bbdL, bbdR, noise };
    }

    using SerialPass = void (*) (const RunBuffers&, int, const float*, const float*, float*, float*, float*, float*,
                                 Recursion&, const SerialConstants&) noexcept;

    template <bool bbdMode, bool stereo>
    SerialPass chooseLevels (bool steadyLevels) noexcept
    {
        return steadyLevels ? serialPass<bbdMode, stereo, true> : serialPass<bbdMode, stereo, false>;
    }

    SerialPass chooseSerialPass (bool bbdMode, bool stereo, bool steadyLevels) noexcept
    {
        if (bbdMode)
            return stereo ? chooseLevels<true, true> (steadyLevels) : chooseLevels<true, false> (steadyLevels);
        return stereo ? chooseLevels<false, true> (steadyLevels) : chooseLevels<false, false> (steadyLevels);
    }
} // namespace

void StereoDelayEngine::process (float* left, float* right, int numSamples, const DelaySettings& settings) noexcept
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
    const auto wobbleDepthL = bbd.wobbleDepthSamples;
    const auto wobbleDepthR = 0.87f * bbd.wobbleDepthSamples; // the right clock runs against the left, shallower
    // How far the wobble can move a read head in either direction, with room to spare
    // for the phasor's length drifting a little within a block.
    const auto wobbleReach = bbd.wobbleActive ? std::max (wobbleDepthL, wobbleDepthR) * 1.01f : 0.0f;

    // Renormalise once per block so the rotating vector never drifts in length.
    {
        const auto length = std::sqrt (lfoPhasor[0] * lfoPhasor[0] + lfoPhasor[1] * lfoPhasor[1]);
        lfoPhasor[0] /= length;
        lfoPhasor[1] /= length;
    }

    const auto length = lineLength;
    const auto longestRead = static_cast<float> (length - 3);
    auto clampRead = [longestRead] (float d) { return d < 1.0f ? 1.0f : std::min (d, longestRead); };

    Recursion recursion { lowPassState[0], lowPassState[1], highPassState[0], highPassState[1],
                          bbdFilterState[0], bbdFilterState[1], noiseState };
    auto [sine, cosine] = lfoPhasor;

    RunBuffers run;
    Lanes delay;
    float feedback[maxRunLength], gate[maxRunLength];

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
            readSteady (lineL.data(), length, writePosition, clampRead (delayTimeLSmoothed.getTargetValue()), run.read.left, n);
            readSteady (lineR.data(), length, writePosition, clampRead (delayTimeRSmoothed.getTargetValue()), run.read.right, n);
        }
        else
        {
            fillFromSmoother (delayTimeLSmoothed, delay.left, n);
            fillFromSmoother (delayTimeRSmoothed, delay.right, n);

            if (bbd.wobbleActive)
            {
                for (int i = 0; i < n; ++i)
                {
                    delay.left[i] += wobbleDepthL * sine;
                    delay.right[i] -= wobbleDepthR * sine;
                    const auto rotatedSine = sine * bbd.wobbleCos + cosine * bbd.wobbleSin;
                    cosine = cosine * bbd.wobbleCos - sine * bbd.wobbleSin;
                    sine = rotatedSine;
                }
            }

            for (int i = 0; i < n; ++i)
            {
                run.read.left[i] = readInterpolated (lineL.data(), length, writePosition + i, clampRead (delay.left[i]));
                run.read.right[i] = readInterpolated (lineR.data(), length, writePosition + i, clampRead (delay.right[i]));
            }
        }

        // What goes back into the lines: the input plus the unfiltered echo, crossed
        // over in ping-pong. In BBD mode it is saturated here, for the whole run at once.
        const auto* sourceL = settings.pingPong ? run.read.right : run.read.left;
        const auto* sourceR = settings.pingPong ? run.read.left : run.read.right;
        if (! feedbackSmoothed.isSmoothing())
        {
            const auto steadyFeedback = feedbackSmoothed.getTargetValue();
            for (int i = 0; i < n; ++i)
            {
                run.written.left[i] = inL[i] + steadyFeedback * sourceL[i];
                run.written.right[i] = inR[i] + steadyFeedback * sourceR[i];
            }
        }
        else
        {
            fillFromSmoother (feedbackSmoothed, feedback, n);
            for (int i = 0; i < n; ++i)
            {
                run.written.left[i] = inL[i] + feedback[i] * sourceL[i];
                run.written.right[i] = inR[i] + feedback[i] * sourceR[i];
            }
        }

        if (settings.bbd)
        {
            for (int i = 0; i < n; ++i)
            {
                run.written.left[i] *= bbd.drive;
                run.written.right[i] *= bbd.drive;
            }
            tanhInPlace (run.written.left, n);
            tanhInPlace (run.written.right, n);
        }

        SerialConstants constants { lowPassPole, highPassPole, bbdPole, bbd.driveNorm, bbd.noiseAmplitude, 0.0f, 0.0f };
        const bool steadyLevels = ! widthSmoothed.isSmoothing() && ! mixSmoothed.isSmoothing() && ! enabledGainSmoothed.isSmoothing();
        if (steadyLevels)
        {
            constants.steadyWidth = widthSmoothed.getTargetValue();
            constants.steadyWetShare = mixSmoothed.getTargetValue() * enabledGainSmoothed.getTargetValue();
        }
        else
        {
            fillFromSmoother (widthSmoothed, run.width, n);
            fillFromSmoother (mixSmoothed, run.wetShare, n);
            fillFromSmoother (enabledGainSmoothed, gate, n);
            for (int i = 0; i < n; ++i)
                run.wetShare[i] *= gate[i];
        }

        const auto serial = chooseSerialPass (settings.bbd, right != nullptr, steadyLevels);
        serial (run, n, inL, inR, left + done, right != nullptr ? right + done : nullptr,
                lineL.data() + writePosition, lineR.data() + writePosition, recursion, constants);

        writePosition += n;
        if (writePosition >= length)
            writePosition = 0;
        done += n;
    }

    lowPassState = { recursion.lpL, recursion.lpR };
    highPassState = { recursion.hpL, recursion.hpR };
    bbdFilterState = { recursion.bbdL, recursion.bbdR };
    lfoPhasor = { sine, cosine };
    noiseState = recursion.noise;
    lineDirty = true;
}
} // namespace quenmara::dsp
