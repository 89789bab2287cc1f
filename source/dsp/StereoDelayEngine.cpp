#include "StereoDelayEngine.h"

#include <algorithm>
#include <cmath>

#include "FastTanh.h"

#if QUENMARA_SSE2
 #include <emmintrin.h>
#endif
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
            const auto d = delays[i] >= 1.0f ? std::min (delays[i], longestRead) : 1.0f;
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

    // The hiss of a run from its draws, two per sample, the first for the left line,
    // so the values come out as left/right pairs like the draws: noiseSample (draw) *
    // amplitude, with noiseSample's exact power-of-two scaling folded into the amplitude
    // (no product here comes near the smallest normal float, so nothing rounds apart).
    void makeHiss (const std::uint32_t* draws, float amplitude, float* pairs, int count) noexcept
    {
        const auto scale = amplitude * (1.0f / 2147483648.0f);
        const auto values = 2 * count;
        int i = 0;
       #if QUENMARA_SSE2
        const auto topBit = _mm_set1_epi32 (static_cast<int> (0x80000000u));
        const auto scales = _mm_set1_ps (scale);
        for (; i + 4 <= values; i += 4)
        {
            const auto centred = _mm_xor_si128 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (draws + i)), topBit);
            _mm_storeu_ps (pairs + i, _mm_mul_ps (_mm_cvtepi32_ps (centred), scales));
        }
       #endif
        for (; i < values; ++i)
            pairs[i] = static_cast<float> (static_cast<std::int32_t> (draws[i] ^ 0x80000000u)) * scale;
    }

    // Left and right values side by side, for the serial pass to work on both at once.
    void interleave (const Lanes& lanes, float* pairs, int count) noexcept
    {
        int i = 0;
       #if QUENMARA_SSE2
        for (; i + 4 <= count; i += 4)
        {
            const auto l = _mm_loadu_ps (lanes.left + i);
            const auto r = _mm_loadu_ps (lanes.right + i);
            _mm_storeu_ps (pairs + 2 * i, _mm_unpacklo_ps (l, r));
            _mm_storeu_ps (pairs + 2 * i + 4, _mm_unpackhi_ps (l, r));
        }
       #endif
        for (; i < count; ++i)
        {
            pairs[2 * i] = lanes.left[i];
            pairs[2 * i + 1] = lanes.right[i];
        }
    }

    // A left/right pair of floats with the four operations the serial pass needs. On
    // x86 the pair is the low half of one vector register, so both channels cost one
    // instruction; the arithmetic is the same IEEE single precision either way.
   #if QUENMARA_SSE2
    struct Pair
    {
        __m128 v;

        static Pair load (const float* p) noexcept { return { _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p))) }; }
        static Pair of (float l, float r) noexcept { return { _mm_setr_ps (l, r, 0.0f, 0.0f) }; }
        static Pair both (float x) noexcept { return { _mm_setr_ps (x, x, 0.0f, 0.0f) }; }
        void store (float* p) const noexcept { _mm_store_sd (reinterpret_cast<double*> (p), _mm_castps_pd (v)); }
        void storeApart (float* l, float* r) const noexcept
        {
            _mm_store_ss (l, v);
            _mm_store_ss (r, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
        }
        float left() const noexcept { return _mm_cvtss_f32 (v); }
        float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

        friend Pair operator+ (Pair a, Pair b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
        friend Pair operator- (Pair a, Pair b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
        friend Pair operator* (Pair a, Pair b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    };
   #else
    struct Pair
    {
        float l, r;

        static Pair load (const float* p) noexcept { return { p[0], p[1] }; }
        static Pair of (float left, float right) noexcept { return { left, right }; }
        static Pair both (float x) noexcept { return { x, x }; }
        void store (float* p) const noexcept { p[0] = l; p[1] = r; }
        void storeApart (float* left, float* right) const noexcept { *left = l; *right = r; }
        float left() const noexcept { return l; }
        float right() const noexcept { return r; }

        friend Pair operator+ (Pair a, Pair b) noexcept { return { a.l + b.l, a.r + b.r }; }
        friend Pair operator- (Pair a, Pair b) noexcept { return { a.l - b.l, a.r - b.r }; }
        friend Pair operator* (Pair a, Pair b) noexcept { return { a.l * b.l, a.r * b.r }; }
    };
   #endif

    // One run's values that are worked out before or after its serial pass; the
    // arrays of pairs hold left and right of each sample side by side.
    struct RunBuffers
    {
        Lanes read;    // the interpolated reads
        Lanes written; // what goes into the lines (saturated and normalised in BBD mode)
        float readPairs[2 * maxRunLength];
        float writtenPairs[2 * maxRunLength];
        float hissPairs[2 * maxRunLength]; // BBD mode: the hiss added to what is written
        float echoPairs[2 * maxRunLength]; // what is heard, after the output filters
    };

    // The filter states the serial pass carries from sample to sample, left and right.
    struct Recursion
    {
        Pair lowPass, highPass, bandwidth;
    };

    // The part of a run that must go one sample after another: the line's bandwidth
    // filter in BBD mode and the output filters. Everything else is done for the whole
    // run before or after, so this loop is only the recursions, both channels at once.
    template <bool bbdMode>
    void serialPass (RunBuffers& run, int count, float* lineL, float* lineR, Recursion& state,
                     float lowPassPole, float highPassPole, float bbdPole) noexcept
    {
        auto [lp, hp, bandwidth] = state;
        const auto lowPassPoles = Pair::both (lowPassPole);
        const auto highPassPoles = Pair::both (highPassPole);
        const auto bbdPoles = Pair::both (bbdPole);

        for (int i = 0; i < count; ++i)
        {
            if constexpr (bbdMode)
            {
                bandwidth = bandwidth + (Pair::load (run.writtenPairs + 2 * i) - bandwidth) * bbdPoles;
                (bandwidth + Pair::load (run.hissPairs + 2 * i)).storeApart (lineL + i, lineR + i);
            }

            // What is heard: low-passed, then high-passed as the difference to a second low-pass.
            lp = lp + (Pair::load (run.readPairs + 2 * i) - lp) * lowPassPoles;
            hp = hp + (lp - hp) * highPassPoles;
            (lp - hp).store (run.echoPairs + 2 * i);
        }

        state = { lp, hp, bandwidth };
    }

    // The wet signal at its width, crossfaded with the dry input. `width` and `share`
    // are per sample, or one value each (a stride of 0) while they stand still.
    template <int stride>
    void mixOutput (const RunBuffers& run, int count, const float* width, const float* share, float* outL, float* outR) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const auto echoL = run.echoPairs[2 * i], echoR = run.echoPairs[2 * i + 1];
            const auto mid = (echoL + echoR) * 0.5f;
            const auto side = (echoL - echoR) * 0.5f * width[i * stride];
            const auto x = outL[i];
            outL[i] = x + ((mid + side) - x) * share[i * stride];
        }

        if (outR == nullptr)
            return;

        for (int i = 0; i < count; ++i)
        {
            const auto echoL = run.echoPairs[2 * i], echoR = run.echoPairs[2 * i + 1];
            const auto mid = (echoL + echoR) * 0.5f;
            const auto side = (echoL - echoR) * 0.5f * width[i * stride];
            const auto x = outR[i];
            outR[i] = x + ((mid - side) - x) * share[i * stride];
        }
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

    const auto sr = static_cast<float> (sampleRate);
    const auto highPassPole = 1.0f - onePoleCoefficient (settings.highPassHz, sr);
    const auto lowPassPole = 1.0f - onePoleCoefficient (settings.lowPassHz, sr);

    const auto bbd = computeBbdBlockSettings (settings.bbdParameters, settings.bbd, sampleRate, targetL, targetR);
    const auto bbdPole = 1.0f - bbd.bandwidthCoeff;
    const auto wobbleDepthL = bbd.wobbleDepthSamples;
    const auto wobbleDepthR = 0.87f * bbd.wobbleDepthSamples; // the right clock runs against the left, shallower
    // How far the wobble can move a read head in either direction, with room to spare
    // for the sine's rounding, which may take it a hair past one.
    const auto wobbleReach = bbd.wobbleActive ? std::max (wobbleDepthL, wobbleDepthR) * 1.01f : 0.0f;

    const auto length = lineLength;
    const auto longestRead = static_cast<float> (length - 3);
    auto clampRead = [longestRead] (float d) { return d >= 1.0f ? std::min (d, longestRead) : 1.0f; };

    Recursion recursion { Pair::of (lowPassState[0], lowPassState[1]), Pair::of (highPassState[0], highPassState[1]),
                          Pair::of (bbdFilterState[0], bbdFilterState[1]) };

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
                    const auto sine = sineOfPhase (wobblePhase + static_cast<std::uint32_t> (i) * bbd.wobbleIncrement);
                    delay.left[i] += wobbleDepthL * sine;
                    delay.right[i] -= wobbleDepthR * sine;
                }
                wobblePhase += static_cast<std::uint32_t> (n) * bbd.wobbleIncrement;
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
            interleave (run.written, run.writtenPairs, n);
            makeHiss (hiss.take (2 * n), bbd.noiseAmplitude, run.hissPairs, n);
            interleave (run.read, run.readPairs, n);

            serialPass<true> (run, n, lineL.data() + writePosition, lineR.data() + writePosition, recursion,
                              lowPassPole, highPassPole, bbdPole);
        }
        else
        {
            std::copy (run.written.left, run.written.left + n, lineL.data() + writePosition);
            std::copy (run.written.right, run.written.right + n, lineR.data() + writePosition);
            interleave (run.read, run.readPairs, n);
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

    lowPassState = { recursion.lowPass.left(), recursion.lowPass.right() };
    highPassState = { recursion.highPass.left(), recursion.highPass.right() };
    bbdFilterState = { recursion.bandwidth.left(), recursion.bandwidth.right() };
    lineDirty = true;
}
} // namespace quenmara::dsp
