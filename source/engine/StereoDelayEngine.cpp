#include "StereoDelayEngine.h"

#include <algorithm>
#include <cmath>

#include "FastTanh.h"

#if QUENMARA_SSE2
 #include <emmintrin.h>
#endif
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

    // Interpolated reads at a delay that changes from sample to sample. Where each read
    // lands is worked out for the whole run first, four samples at a time, by the
    // arithmetic of readPointBehind; then the line is read at those points.
    void readVarying (const float* line, int length, int writePosition, const float* delays, float longestRead,
                      float* out, int count) noexcept
    {
        alignas (16) int earlier[maxRunLength + 3];
        alignas (16) int later[maxRunLength + 3];
        alignas (16) float fraction[maxRunLength + 3];

        int i = 0;
       #if QUENMARA_SSE2
        const auto one = _mm_set1_ps (1.0f);
        const auto longest = _mm_set1_ps (longestRead);
        const auto lengths = _mm_set1_epi32 (length);
        const auto lastIndex = _mm_set1_epi32 (length - 1);
        const auto oneInt = _mm_set1_epi32 (1);
        for (; i + 4 <= count; i += 4)
        {
            // The same clamp as everywhere: below one sample reads one sample back.
            auto d = _mm_min_ps (_mm_loadu_ps (delays + i), longest);
            d = _mm_max_ps (d, one);
            const auto whole = _mm_cvttps_epi32 (d);
            const auto part = _mm_sub_ps (d, _mm_cvtepi32_ps (whole));
            const auto hasPart = _mm_cmpgt_ps (part, _mm_setzero_ps()); // all ones where true: -1 as an integer
            const auto positions = _mm_add_epi32 (_mm_set1_epi32 (writePosition + i), _mm_setr_epi32 (0, 1, 2, 3));
            auto index = _mm_add_epi32 (_mm_sub_epi32 (positions, whole), _mm_castps_si128 (hasPart));
            index = _mm_add_epi32 (index, _mm_and_si128 (_mm_cmplt_epi32 (index, _mm_setzero_si128()), lengths));
            const auto next = _mm_add_epi32 (index, oneInt);
            const auto wrapped = _mm_andnot_si128 (_mm_cmpgt_epi32 (next, lastIndex), next);
            _mm_store_si128 (reinterpret_cast<__m128i*> (earlier + i), index);
            _mm_store_si128 (reinterpret_cast<__m128i*> (later + i), wrapped);
            _mm_store_ps (fraction + i, _mm_and_ps (hasPart, _mm_sub_ps (one, part)));
        }
       #endif
        for (; i < count; ++i)
        {
            const auto d = delays[i] < 1.0f ? 1.0f : std::min (delays[i], longestRead);
            const auto [index, f] = readPointBehind (writePosition + i, d, length);
            earlier[i] = index;
            later[i] = index + 1 < length ? index + 1 : 0;
            fraction[i] = f;
        }

        for (i = 0; i < count; ++i)
        {
            const auto a = line[earlier[i]];
            out[i] = a + (line[later[i]] - a) * fraction[i];
        }
    }

    // The hiss of a run from its draws, two per sample, the first for the left line:
    // noiseSample (draw) * amplitude, with the exact power-of-two scaling of
    // noiseSample folded into the amplitude (it cannot round differently: no product
    // here comes near the smallest normal float).
    void makeHiss (const std::uint32_t* draws, float amplitude, Lanes& out, int count) noexcept
    {
        const auto scale = amplitude * (1.0f / 2147483648.0f);
        int i = 0;
       #if QUENMARA_SSE2
        const auto topBit = _mm_set1_epi32 (static_cast<int> (0x80000000u));
        const auto scales = _mm_set1_ps (scale);
        for (; i + 2 <= count; i += 2)
        {
            const auto centred = _mm_xor_si128 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (draws + 2 * i)), topBit);
            const auto values = _mm_mul_ps (_mm_cvtepi32_ps (centred), scales); // L0 R0 L1 R1
            const auto pairs = _mm_shuffle_ps (values, values, _MM_SHUFFLE (3, 1, 2, 0)); // L0 L1 R0 R1
            _mm_storel_pi (reinterpret_cast<__m64*> (out.left + i), pairs);
            _mm_storeh_pi (reinterpret_cast<__m64*> (out.right + i), pairs);
        }
       #endif
        for (; i < count; ++i)
        {
            out.left[i] = static_cast<float> (static_cast<std::int32_t> (draws[2 * i] ^ 0x80000000u)) * scale;
            out.right[i] = static_cast<float> (static_cast<std::int32_t> (draws[2 * i + 1] ^ 0x80000000u)) * scale;
        }
    }

    // One run's values that are worked out before or after its serial pass.
    struct RunBuffers
    {
        Lanes read;    // the interpolated reads
        Lanes written; // what goes into the lines (saturated and normalised in BBD mode)
        Lanes hiss;    // BBD mode: the hiss added to what is written
        Lanes echo;    // what is heard, after the output filters
    };

    // The filter states the serial pass carries from sample to sample.
    struct Recursion
    {
        float lpL, lpR, hpL, hpR, bbdL, bbdR;
    };

    // The part of a run that must go one sample after another: the line's bandwidth
    // filter in BBD mode and the output filters. Everything else is done for the whole
    // run before or after, so this loop is only the recursions, which the processor
    // overlaps with each other. The states live in locals for the loop: written through
    // a reference, they would have to be stored on every sample in case a line pointer
    // aliased them.
    template <bool bbdMode>
    void serialPass (RunBuffers& run, int count, float* lineL, float* lineR, Recursion& state,
                     float lowPassPole, float highPassPole, float bbdPole) noexcept
    {
        auto [lpL, lpR, hpL, hpR, bbdL, bbdR] = state;

        for (int i = 0; i < count; ++i)
        {
            if constexpr (bbdMode)
            {
                bbdL += (run.written.left[i] - bbdL) * bbdPole;
                bbdR += (run.written.right[i] - bbdR) * bbdPole;
                lineL[i] = bbdL + run.hiss.left[i];
                lineR[i] = bbdR + run.hiss.right[i];
            }

            // What is heard: low-passed, then high-passed as the difference to a second low-pass.
            lpL += (run.read.left[i] - lpL) * lowPassPole;
            lpR += (run.read.right[i] - lpR) * lowPassPole;
            hpL += (lpL - hpL) * highPassPole;
            hpR += (lpR - hpR) * highPassPole;
            run.echo.left[i] = lpL - hpL;
            run.echo.right[i] = lpR - hpR;
        }

        state = { lpL, lpR, hpL, hpR, bbdL, bbdR };
    }

    // The wet signal at its width, crossfaded with the dry input. `width` and `share`
    // are per sample, or one value each (a stride of 0) while they stand still.
    template <int stride>
    void mixOutput (const RunBuffers& run, int count, const float* width, const float* share, float* outL, float* outR) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const auto mid = (run.echo.left[i] + run.echo.right[i]) * 0.5f;
            const auto side = (run.echo.left[i] - run.echo.right[i]) * 0.5f * width[i * stride];
            const auto x = outL[i];
            outL[i] = x + ((mid + side) - x) * share[i * stride];
        }

        if (outR == nullptr)
            return;

        for (int i = 0; i < count; ++i)
        {
            const auto mid = (run.echo.left[i] + run.echo.right[i]) * 0.5f;
            const auto side = (run.echo.left[i] - run.echo.right[i]) * 0.5f * width[i * stride];
            const auto x = outR[i];
            outR[i] = x + ((mid - side) - x) * share[i * stride];
        }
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
                          bbdFilterState[0], bbdFilterState[1] };
    auto [sine, cosine] = lfoPhasor;

    RunBuffers run;
    Lanes delay;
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

            readVarying (lineL.data(), length, writePosition, delay.left, longestRead, run.read.left, n);
            readVarying (lineR.data(), length, writePosition, delay.right, longestRead, run.read.right, n);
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
            // Saturated, band-limited and given hiss: the saturator and the hiss here,
            // the band limit in the serial pass.
            scaledTanhInPlace (run.written.left, n, bbd.drive, bbd.driveNorm);
            scaledTanhInPlace (run.written.right, n, bbd.drive, bbd.driveNorm);
            makeHiss (hiss.take (2 * n), bbd.noiseAmplitude, run.hiss, n);

            serialPass<true> (run, n, lineL.data() + writePosition, lineR.data() + writePosition, recursion,
                              lowPassPole, highPassPole, bbdPole);
        }
        else
        {
            std::copy (run.written.left, run.written.left + n, lineL.data() + writePosition);
            std::copy (run.written.right, run.written.right + n, lineR.data() + writePosition);
            serialPass<false> (run, n, lineL.data() + writePosition, lineR.data() + writePosition, recursion,
                               lowPassPole, highPassPole, bbdPole);
        }

        if (! widthSmoothed.isSmoothing() && ! mixSmoothed.isSmoothing() && ! enabledGainSmoothed.isSmoothing())
        {
            const auto steadyWidth = widthSmoothed.getTargetValue();
            const auto steadyShare = mixSmoothed.getTargetValue() * enabledGainSmoothed.getTargetValue();
            mixOutput<0> (run, n, &steadyWidth, &steadyShare, left + done, right != nullptr ? right + done : nullptr);
        }
        else
        {
            fillFromSmoother (widthSmoothed, width, n);
            fillFromSmoother (mixSmoothed, wetShare, n);
            fillFromSmoother (enabledGainSmoothed, gate, n);
            for (int i = 0; i < n; ++i)
                wetShare[i] *= gate[i];
            mixOutput<1> (run, n, width, wetShare, left + done, right != nullptr ? right + done : nullptr);
        }

        writePosition += n;
        if (writePosition >= length)
            writePosition = 0;
        done += n;
    }

    lowPassState = { recursion.lpL, recursion.lpR };
    highPassState = { recursion.hpL, recursion.hpR };
    bbdFilterState = { recursion.bbdL, recursion.bbdR };
    lfoPhasor = { sine, cosine };
    lineDirty = true;
}
} // namespace quenmara::dsp
