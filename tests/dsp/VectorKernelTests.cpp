// Every vector target this processor runs must give exactly the bits of the scalar
// definitions: the same sound on every machine. Each kernel is checked against its
// scalar definition over runs of every length a run can have (whole vectors and tails).

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/DspHelpers.h"
#include "dsp/FastTanh.h"
#include "dsp/HissSource.h"
#include "dsp/KernelMaths.h"
#include "dsp/VectorKernels.h"
#include "VectorTargets.h"
#include <juce_core/juce_core.h>

using namespace quenmara;
using namespace quenmara::test;

namespace
{
namespace maths = dsp::kernelmaths;
using Scalar = maths::ScalarCode;

// Compares the stored bytes instead of the values: == would let 0.0f pass for -0.0f, and would
// fail two NaNs with the same bits.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// The seed alone decides the sequence, so a failing run repeats exactly. Callers that need several
// unrelated arrays pass neighbouring seeds (n, n + 1, ...); one shared seed and range would give
// identical arrays and hide swapped arguments.
std::vector<float> randomValues (int count, float low, float high, int seed)
{
    juce::Random random (seed);
    std::vector<float> values (static_cast<size_t> (count));
    for (auto& v : values)
        v = low + random.nextFloat() * (high - low);
    return values;
}

constexpr int longestRun = 67; // past the engine's 64, so every tail length occurs with every vector width
} // namespace

TEST (VectorKernels, TheBestTargetIsTheWidestThisProcessorRuns)
{
    // The list is built narrowest first, so its last entry is the widest target that can run. The
    // comparison below is by address: both lookups must return the same kernel table. The
    // assertion comes first because back() on an empty vector is undefined.
    const auto targets = availableVectorTargets();
    ASSERT_FALSE (targets.empty());
    EXPECT_EQ (&dsp::bestVectorKernels(), targets.back());
   #if defined(__x86_64__)
    EXPECT_EQ (targets.front()->target, dsp::VectorTarget::sse2) << "SSE2 is part of every x86-64 processor";
    EXPECT_EQ (dsp::vectorKernelsFor (dsp::VectorTarget::neon), nullptr);
   #endif
}

// Works in two stages: the scalar fastTanh is first held to std::tanh within a small error, then
// each target's saturate is held to fastTanh bit for bit. Only the first stage has a tolerance.
TEST (VectorKernels, SaturatorMatchesTheScalarTanhAndStdTanh)
{
    // Every magnitude the saturator can meet, densely around the hand-over at 0.625.
    std::vector<float> inputs;
    for (float x = 0.0f; x < 12.0f; x += 0.00037f)
        inputs.push_back (x);
    // nextafter visits each float in the range. Between 0.5 and 1 floats lie 2^-24 apart, so this
    // hundredth alone adds roughly 168,000 inputs.
    for (float x = 0.62f; x < 0.63f; x = std::nextafter (x, 1.0f))
        inputs.push_back (x);
    for (const auto tiny : { 1.0e-30f, 1.0e-7f, 1.0e-3f, std::numeric_limits<float>::denorm_min() })
        inputs.push_back (tiny);
    // The size is taken before mirroring because the loop appends to the vector it reads; testing
    // inputs.size() instead would never end. Zero is mirrored too, which adds -0.0f.
    const auto count = inputs.size();
    for (size_t i = 0; i < count; ++i)
        inputs.push_back (-inputs[i]);

    float largestError = 0.0f;
    for (const auto& x : inputs)
        largestError = std::max (largestError, std::abs (dsp::fastTanh (x) - std::tanh (x)));
    // An absolute bound: just below 1, where floats are about 6e-8 apart, it allows some three
    // steps of difference.
    EXPECT_LE (largestError, 2.0e-7f);
    EXPECT_EQ (dsp::fastTanh (0.0f), 0.0f);
    EXPECT_EQ (dsp::fastTanh (50.0f), 1.0f);
    EXPECT_EQ (dsp::fastTanh (-1.0e30f), -1.0f);

    for (const auto* kernels : availableVectorTargets())
    {
        SCOPED_TRACE (kernels->name);
        // The first pair leaves tanh unscaled. The second drives it by 3.5 and divides by
        // tanh(3.5), about 0.998, so that an input of 1 still comes out at about 1; it also
        // stretches the largest inputs from 12 to about 42.
        for (const auto& [inputScale, outputScale] : { std::pair { 1.0f, 1.0f }, std::pair { 3.5f, 1.0f / std::tanh (3.5f) } })
        {
            // Odd lengths, so that vector bodies and scalar tails both run.
            for (size_t start = 0; start < inputs.size(); start += 61)
            {
                // 61 leaves a tail at each common width: 1 after vectors of 4, 5 after vectors of
                // 8, 13 after vectors of 16. The last batch takes whatever inputs remain.
                const auto n = static_cast<int> (std::min<size_t> (61, inputs.size() - start));
                std::vector<float> batch (inputs.begin() + static_cast<long> (start), inputs.begin() + static_cast<long> (start) + n);
                // Works in place, so the expected values below are computed from inputs, not from
                // batch.
                kernels->saturate (batch.data(), n, inputScale, outputScale);
                for (int i = 0; i < n; ++i)
                {
                    const auto x = inputs[start + static_cast<size_t> (i)];
                    ASSERT_TRUE (sameBits (batch[static_cast<size_t> (i)], dsp::fastTanh (x * inputScale) * outputScale)) << x;
                }
            }
        }
    }
}

// The phase is an unsigned 32-bit counter that wraps modulo 2^32, and the kernel must wrap exactly
// as the scalar sum does. The starting phases after 0 lie just below a quarter, a half, three
// quarters and the whole of that range: from 0xfffffff0 a step of 7158 wraps at the second sample,
// to 7142.
TEST (VectorKernels, WobbleMatchesTheScalarSine)
{
    for (const auto* kernels : availableVectorTargets())
        for (const auto step : { 0u, 7158u, 170009u, 0x3fffffffu, 0x9e3779b9u })
            for (const auto phase : { 0u, 0x3ffff000u, 0x7fffffc0u, 0xbfffffffu, 0xfffffff0u })
                for (int n = 1; n <= longestRun; n += 3)
                {
                    auto left = randomValues (n, 1.0f, 30000.0f, n), right = randomValues (n, 1.0f, 30000.0f, n + 1);
                    // addWobble adds to what the arrays already hold, so the starting values are
                    // kept for the comparison.
                    const auto originalLeft = left, originalRight = right;
                    kernels->addWobble (phase, step, 168.0f, 146.16f, left.data(), right.data(), n);
                    for (int i = 0; i < n; ++i)
                    {
                        const auto s = dsp::sineOfPhase (phase + static_cast<std::uint32_t> (i) * step);
                        const auto k = static_cast<size_t> (i);
                        // Bits agree only if both sides round alike: here the product is rounded,
                        // then the sum. A fused multiply-add rounds once and can differ in the
                        // last bit. The right side subtracts the same sine with its own depth, so
                        // the two sides move in opposite directions.
                        ASSERT_TRUE (sameBits (left[k], originalLeft[k] + 168.0f * s)) << kernels->name << " step " << step << " i " << i;
                        ASSERT_TRUE (sameBits (right[k], originalRight[k] - 146.16f * s)) << kernels->name << " step " << step << " i " << i;
                    }
                }
}

// Checks both read kernels against one scalar interpolation: readVarying with scattered and then
// gliding delays, readSteady with a single delay for the whole run.
TEST (VectorKernels, ReadsMatchTheScalarReadPoints)
{
    constexpr int length = 1000;
    const auto line = randomValues (length, -1.0f, 1.0f, 3);
    // 997 samples for this line. The kernels and the scalar read get the same limit, so the random
    // delays, which go up to 1100, must be handled alike on both sides.
    const auto longestRead = static_cast<float> (length - 3);

    // Position is where the write head stands for that one sample, hence writePosition + i at the
    // calls. The result is a straight line between two stored samples: 0.2 and 0.6 with a fraction
    // of 0.25 give 0.3.
    auto scalarRead = [&] (int position, float delay)
    {
        const auto p = maths::readPointsBehind<Scalar, float, std::int32_t> (position, delay, length, longestRead);
        const auto a = line[static_cast<size_t> (p.earlier)];
        return a + (line[static_cast<size_t> (p.later)] - a) * p.fraction;
    };

    // The run itself never passes the end of the line: at 933 the full 67 samples end exactly at
    // 1000, and at 998 only a run of one is tried. Only the reads behind it wrap.
    for (const auto* kernels : availableVectorTargets())
        // Write positions at the start, in the middle and just before the end, where reads wrap.
        for (const auto writePosition : { 0, 1, 500, length - longestRun, length - 2 })
            for (int n = 1; n <= longestRun && writePosition + n <= length; n += 2)
            {
                SCOPED_TRACE (juce::String (kernels->name) + " at " + juce::String (writePosition) + ", " + juce::String (n));
                // Whole, fractional, below one sample, and beyond the longest read.
                auto delays = randomValues (n, 0.2f, 1100.0f, n);
                // Flooring every fifth delay mixes whole and fractional delays within one vector;
                // a delay below one sample becomes 0.
                for (int i = 0; i < n; i += 5)
                    delays[static_cast<size_t> (i)] = std::floor (delays[static_cast<size_t> (i)]);
                std::vector<float> out (static_cast<size_t> (n));
                kernels->readVarying (line.data(), length, writePosition, delays.data(), longestRead, out.data(), n);
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (sameBits (out[static_cast<size_t> (i)], scalarRead (writePosition + i, delays[static_cast<size_t> (i)]))) << i;

                // Delays that glide, as a wobble or a change of time does: heads that stay
                // close together, spread apart or bunch up, through the line's ends.
                for (const auto rate : { 0.0f, 0.013f, -0.37f, 0.93f, -1.0f, 1.6f, -13.5f, 15.0f })
                    for (float start = 1.0f; start < 1040.0f; start += 6.37f)
                    {
                        // The read head moves by 1 - rate per sample: 1 at rate 0, only 0.07 at
                        // 0.93, backwards by 0.6 at 1.6, and 14.5 forwards at -13.5. Steep rates
                        // also take delays below zero (start 1 at -13.5 gives -12.5 at the second
                        // sample) or far past the longest read, and the bits must still match.
                        for (int i = 0; i < n; ++i)
                            delays[static_cast<size_t> (i)] = start + rate * static_cast<float> (i);
                        kernels->readVarying (line.data(), length, writePosition, delays.data(), longestRead, out.data(), n);
                        for (int i = 0; i < n; ++i)
                            ASSERT_TRUE (sameBits (out[static_cast<size_t> (i)], scalarRead (writePosition + i, delays[static_cast<size_t> (i)])))
                                << "gliding from " << start << " by " << rate << ", " << i;
                    }

                // Covers whole delays, which need no interpolation, fractional ones, and the limit
                // itself.
                for (const auto steady : { 1.0f, 2.5f, 37.0f, 400.75f, longestRead })
                {
                    kernels->readSteady (line.data(), length, writePosition, steady, out.data(), n);
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE (sameBits (out[static_cast<size_t> (i)], scalarRead (writePosition + i, steady))) << steady << " " << i;
                }
            }
}

// Feeds all these kernels from arrays with differing seeds, so that a kernel reading the wrong
// argument shows up. The formulas written here fix the order of operations, since regrouping them
// could change the last bit.
TEST (VectorKernels, FeedbackHissAndMixMatchTheirScalarFormulas)
{
    for (const auto* kernels : availableVectorTargets())
        for (int n = 1; n <= longestRun; n += 2)
        {
            SCOPED_TRACE (juce::String (kernels->name) + ", " + juce::String (n));
            const auto input = randomValues (n, -1.0f, 1.0f, n), source = randomValues (n, -1.0f, 1.0f, n + 1);
            const auto feedback = randomValues (n, 0.0f, 0.92f, n + 2);
            std::vector<float> written (static_cast<size_t> (n));

            kernels->feedSteady (input.data(), source.data(), 0.6f, written.data(), n);
            for (size_t i = 0; i < written.size(); ++i)
                ASSERT_TRUE (sameBits (written[i], input[i] + 0.6f * source[i])) << i;
            kernels->feedVarying (input.data(), source.data(), feedback.data(), written.data(), n);
            for (size_t i = 0; i < written.size(); ++i)
                ASSERT_TRUE (sameBits (written[i], input[i] + feedback[i] * source[i])) << i;

            std::vector<std::uint32_t> draws (static_cast<size_t> (n));
            // nextInt without a limit covers the full 32-bit range, and the cast to unsigned keeps
            // its bits.
            juce::Random random (n);
            for (auto& d : draws)
                d = static_cast<std::uint32_t> (random.nextInt());
            draws[0] = n % 2 == 0 ? 0u : 0xffffffffu;
            std::vector<float> hiss (static_cast<size_t> (n));
            kernels->hissFromDraws (draws.data(), 0.0018f, hiss.data(), n);
            for (size_t i = 0; i < hiss.size(); ++i)
                ASSERT_TRUE (sameBits (hiss[i], dsp::noiseSample (draws[i]) * 0.0018f)) << i;

            const auto echoL = randomValues (n, -1.0f, 1.0f, n + 3), echoR = randomValues (n, -1.0f, 1.0f, n + 4);
            const auto width = randomValues (n, 0.0f, 2.0f, n + 5), mix = randomValues (n, 0.0f, 1.0f, n + 6);
            const auto gate = randomValues (n, 0.0f, 1.0f, n + 7);
            // Splits the echo into mid and side, scales the side by w, then moves the dry signal x
            // towards the result by share. Echoes of 0.8 and 0.4 have mid 0.6 and side 0.2: width
            // 0 gives 0.6 on both sides, width 2 gives 1.0 and 0.2. A share of 0 leaves x alone.
            auto expected = [&] (size_t i, float w, float share, bool leftSide)
            {
                const auto mid = (echoL[i] + echoR[i]) * 0.5f;
                const auto side = (echoL[i] - echoR[i]) * 0.5f * w;
                const auto x = leftSide ? input[i] : source[i];
                return x + ((leftSide ? mid + side : mid - side) - x) * share;
            };
            // A null right channel means mono. The left result still uses both echoes, and the
            // untouched right array must keep its source values.
            for (const bool stereo : { true, false })
            {
                auto left = input, right = source;
                kernels->mixSteady (echoL.data(), echoR.data(), 1.3f, 0.45f, left.data(), stereo ? right.data() : nullptr, n);
                for (size_t i = 0; i < left.size(); ++i)
                {
                    ASSERT_TRUE (sameBits (left[i], expected (i, 1.3f, 0.45f, true))) << i;
                    ASSERT_TRUE (sameBits (right[i], stereo ? expected (i, 1.3f, 0.45f, false) : source[i])) << i;
                }
                // mixSteady wrote over both arrays, so the dry signal is restored before the next
                // kernel mixes into it.
                left = input;
                right = source;
                kernels->mixVarying (echoL.data(), echoR.data(), width.data(), mix.data(), gate.data(), left.data(),
                                     stereo ? right.data() : nullptr, n);
                for (size_t i = 0; i < left.size(); ++i)
                {
                    // Mix and gate are multiplied together first, and that product is the share.
                    ASSERT_TRUE (sameBits (left[i], expected (i, width[i], mix[i] * gate[i], true))) << i;
                    ASSERT_TRUE (sameBits (right[i], stereo ? expected (i, width[i], mix[i] * gate[i], false) : source[i])) << i;
                }
            }
        }
}

// However the takes are split, the draws must form one unbroken sequence. The source and the
// scalar reference start from the same seed for each target, and the fixed random seed repeats the
// same take sizes. The seed must not be zero, because xorshift maps zero to itself.
TEST (VectorKernels, HissDrawsAreTheXorshiftSequence)
{
    for (const auto* kernels : availableVectorTargets())
    {
        dsp::HissSource hiss { 0xA341316Cu };
        auto expected = 0xA341316Cu;
        juce::Random random (8);
        // Takes of every size, so that batches are drawn while some draws are left over.
        for (int take = 0; take < 400; ++take)
        {
            // nextInt gives 0 to batchSize - 1, so a take asks for at least one draw and at most a
            // full batch.
            const auto count = 1 + random.nextInt (dsp::HissSource::batchSize);
            const auto* draws = hiss.take (count, *kernels);
            for (int i = 0; i < count; ++i)
            {
                // Advances before comparing: the first draw is the successor of the seed, not the
                // seed itself.
                expected = dsp::xorshift32 (expected);
                ASSERT_EQ (draws[i], expected) << kernels->name << " take " << take << " draw " << i;
            }
            // Must name the last draw handed out, even when the batch holds further draws that
            // have not been taken yet.
            ASSERT_EQ (hiss.getLastTaken(), expected);
        }
    }
}
