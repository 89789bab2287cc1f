/*
 * Checks the bucket-brigade character at two levels: first the plain functions that turn knob
 * values into block settings, saturation, hiss and wobble, then a whole engine with that character
 * switched on. The function tests compare results with worked numbers, a double-precision sine or
 * the reference delay's noise. The engine tests look at what is carried from block to block: the
 * noise generator's state, the wobble phase and the audio already in the delay line.
 */
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "ProcessorHarness.h"
#include "ReferenceStereoDelay.h"
#include "dsp/DspHelpers.h"

using namespace quenmara;
using namespace quenmara::test;

TEST (BbdCharacter, BandwidthFollowsAgeToneAndDelay)
{
    // Two frequencies, because the reported bandwidth is not capped but the filter coefficient is.
    // In the last row 15000 Hz is reported, while the coefficient is that of 14400 Hz, 0.45 of the
    // 32 kHz rate.
    struct Case { const char* name; double sr; float leftMs, rightMs, age, tone; float expectedHz; float coefficientHz; };
    const Case cases[] {
        { "500/500 ms", 48000.0, 500, 500, 0.25f, 0.65f, 6309.0f, 6309.0f },
        { "default synced times at 120 BPM", 48000.0, 250, 500, 0.25f, 0.65f, 6753.0f, 6753.0f },
        { "worn and dark hits the floor", 48000.0, 10, 10, 1.0f, 0.0f, 450.0f, 450.0f },
        { "worn and dark, long delay", 48000.0, 4000, 4000, 1.0f, 0.0f, 450.0f, 450.0f },
        { "fresh and bright at 32 kHz is capped", 32000.0, 0.05f, 0.05f, 0.0f, 1.0f, 15000.0f, 14400.0f },
    };

    for (const auto& c : cases)
    {
        const auto toSamples = [&] (float ms) { return ms * (float) c.sr * 0.001f; };
        const auto s = dsp::computeBbdBlockSettings ({ c.age, 0.25f, 0.0f, 0.0f, c.tone }, true, c.sr,
                                                     toSamples (c.leftMs), toSamples (c.rightMs));
        EXPECT_NEAR (s.bandwidthHz, c.expectedHz, 1.0f) << c.name;
        EXPECT_NEAR (s.bandwidthCoeff, dsp::onePoleCoefficient (c.coefficientHz, (float) c.sr), 2e-4f) << c.name;
    }
}

TEST (BbdCharacter, SaturatorKeepsFullScaleAtAnyDrive)
{
    for (const auto drive : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        const auto s = dsp::computeBbdBlockSettings ({ 0.25f, drive, 0, 0, 0.5f }, true, 48000.0, 1000, 1000);
        EXPECT_NEAR (dsp::saturate (1.0f, s), 1.0f, 1e-6f) << drive;
        EXPECT_NEAR (dsp::saturate (-1.0f, s), -1.0f, 1e-6f) << drive;
        EXPECT_GT (dsp::saturate (0.2f, s), 0.2f) << "small values are pushed up at drive " << drive;
        // Above full scale the curve may still rise, but only towards 1 / tanh (drive). The slack
        // is there because a float tanh reaches 1 for large arguments, which can make both sides
        // equal.
        EXPECT_LT (dsp::saturate (3.0f, s), 1.0f / std::tanh (s.drive) + 1e-6f) << drive;
    }
}

TEST (BbdCharacter, HissDrawsMapExactlyAsInDouble)
{
    auto check = [] (std::uint32_t x)
    {
        // A failed ASSERT leaves only this lambda, so the loops below go on and report further
        // values.
        ASSERT_EQ (dsp::noiseSample (x), ReferenceStereoDelay::referenceNoise (x)) << x;
    };
    // Zero, both sides of the sign bit and both ends of the range. As an unsigned value 0xffffff80
    // lies halfway between two floats and rounds up to 2^32, while 0xffffff7f rounds down.
    for (const auto x : { 0u, 1u, 0x7fffffffu, 0x80000000u, 0x80000001u, 0xffffffffu, 0xffffff7fu, 0xffffff80u, 0x0000007fu })
        check (x);
    // Around every power of two, where rounding to 24 bits changes step.
    for (int bit = 0; bit < 32; ++bit)
        for (std::uint32_t delta = 0; delta < 300; ++delta)
        {
            // The unsigned arithmetic may wrap, which is well defined: 1 - 2 gives 0xffffffff, so
            // small bits also test the top of the range. 300 deltas span more than 256, the gap
            // between floats just below 2^32.
            check ((1u << bit) + delta);
            check ((1u << bit) - delta);
            check (0x80000000u + (1u << bit) - delta);
        }
    // Each state feeds the next, so the start must not be zero: xorshift would stay there.
    for (std::uint32_t x = 0xA341316Cu, i = 0; i < 1000000; ++i)
        check (x = dsp::xorshift32 (x));
}

TEST (BbdCharacter, WobbleDepthAndRate)
{
    const auto full = dsp::computeBbdBlockSettings ({ 0, 0, 0, 1.0f, 0 }, true, 48000.0, 1000, 1000);
    EXPECT_NEAR (full.wobbleDepthSamples, 168.0f, 1e-3f); // 3.5 ms
    EXPECT_TRUE (full.wobbleActive);

    // The rate, from the phase step: 0.08 Hz at the knob's bottom to 1.9 Hz at its top.
    const auto hertz = [] (std::uint32_t step, double sampleRate) { return step * sampleRate / 4294967296.0; };
    // The phase step is a whole number, and one unit is worth 48000 / 2^32, about 1.1e-5 Hz. The
    // tolerance therefore admits only rounding.
    EXPECT_NEAR (hertz (full.wobbleIncrement, 48000.0), 1.9, 1.0e-5);
    // The tolerance is set by the highest rate, where the step is smallest: 0.08 Hz at 192 kHz
    // needs 1789.57 units. Rounding to 1790 is off by 2.4e-4 of the rate and passes; cutting down
    // to 1789 would not.
    for (const auto sampleRate : { 44100.0, 48000.0, 192000.0 })
        EXPECT_NEAR (hertz (dsp::computeBbdBlockSettings ({ 0, 0, 0, 0.0f, 0 }, true, sampleRate, 1000, 1000).wobbleIncrement,
                            sampleRate),
                     0.08, 0.08 * 3.0e-4)
            << sampleRate;

    // The threshold itself still counts as off.
    for (const auto mod : { 0.0f, 0.0001f })
        EXPECT_FALSE (dsp::computeBbdBlockSettings ({ 0, 0, 0, mod, 0 }, true, 48000.0, 1000, 1000).wobbleActive);
    EXPECT_FALSE (dsp::computeBbdBlockSettings ({ 0, 0, 0, 1.0f, 0 }, false, 48000.0, 1000, 1000).wobbleActive);
}

namespace
{
EngineRun bbdRun (float noise, float mod, float leftMs = 250.0f, float rightMs = 375.0f)
{
    // The default times are where the read heads start, so a run that keeps them has no glide.
    auto settings = openDelay();
    settings.bbd = true;
    settings.bbdParameters = { 0.25f, 0.25f, noise, mod, 0.65f };
    EngineRun run (settings);
    run.setTimesMs (leftMs, rightMs);
    return run;
}
} // namespace

TEST (BbdCharacter, SilentHissStillAdvancesTheGenerator)
{
    auto run = bbdRun (0.0f, 0.0f);
    const auto before = run.engine.getNoiseState();

    const auto output = run.runSilence (1000);
    EXPECT_EQ (output.getMagnitude (0, 0, 1000), 0.0f);
    EXPECT_EQ (output.getMagnitude (1, 0, 1000), 0.0f);

    // Replays the generator outside the engine, so a skipped or extra draw shows up as a different
    // state.
    auto expected = before;
    for (int i = 0; i < 2 * 1000; ++i) // two draws per sample, left then right
        expected = dsp::xorshift32 (expected);
    EXPECT_EQ (run.engine.getNoiseState(), expected);

    // Digital mode draws nothing.
    run.settings.bbd = false;
    run.runSilence (1000);
    EXPECT_EQ (run.engine.getNoiseState(), expected);
}

TEST (BbdCharacter, WobblePhaseMovesOnlyWhileTheWobbleIsOn)
{
    for (const auto mod : { 0.0f, 0.0001f, 0.5f })
    {
        auto run = bbdRun (0.08f, mod);
        run.runSilence (2048);
        // The delays of 1 are arbitrary: the step has to come out the same as in the run, whose
        // delays are 250 and 375 ms.
        const auto step = dsp::computeBbdBlockSettings (run.settings.bbdParameters, true, 48000.0, 1, 1).wobbleIncrement;
        // Whole steps, one per sample: no rounding accumulates, whatever the blocks.
        EXPECT_EQ (run.engine.getWobblePhase(), mod <= 0.0001f ? 0u : static_cast<std::uint32_t> (2048u * step)) << mod;
    }
}

TEST (BbdCharacter, SineOfPhaseFollowsSin)
{
    const auto exact = [] (std::uint32_t phase) { return std::sin (2.0 * juce::MathConstants<double>::pi * phase / 4294967296.0); };
    // A full turn is 2^32, so 0x40000000 is a quarter. The quarter, half and three-quarter turns
    // are tested together with their neighbours.
    std::vector<std::uint32_t> phases { 0u, 1u, 0x3fffffffu, 0x40000000u, 0x40000001u, 0x7fffffffu, 0x80000000u,
                                        0x80000001u, 0xbfffffffu, 0xc0000000u, 0xc0000001u, 0xffffffffu };
    // Two million steps of 2147 cover 4294000000 of the 4294967296 phases, nearly the whole turn
    // without wrapping.
    for (std::uint32_t p = 12345u, i = 0; i < 2000000; ++i, p += 2147u)
        phases.push_back (p);

    double largestError = 0.0;
    for (const auto p : phases)
    {
        const auto s = dsp::sineOfPhase (p);
        largestError = std::max (largestError, std::abs (s - exact (p)));
        ASSERT_LE (std::abs (s), 1.0f + 1.0e-6f) << p;
        if (p != 0x80000000u) // the half turn is its own negative
        {
            ASSERT_EQ (dsp::sineOfPhase (0u - p), -s) << "odd symmetry at " << p;
        }
    }
    EXPECT_LE (largestError, 3.0e-7);
    // Exact zeros are asked for here; std::sin of a double pi gives a tiny nonzero value instead.
    EXPECT_EQ (dsp::sineOfPhase (0u), 0.0f);
    EXPECT_EQ (dsp::sineOfPhase (0x80000000u), 0.0f);
}

TEST (BbdCharacter, SwitchingToDigitalKeepsTheLine)
{
    auto run = bbdRun (0.0f, 0.0f, 100.0f, 100.0f);
    // 85 ms of silence, so the 45 ms glide to 100 ms is over before the impulse goes in.
    run.runSilence (4096);
    run.run (impulse (2, 1024), 256);
    run.settings.bbd = false;

    const auto output = run.runSilence (5000);
    // The echo written in BBD mode still arrives, band-limited, around 100 ms.
    EXPECT_GT (output.getMagnitude (0, 4800 - 1024 - 5, 200), 0.05f);
}
