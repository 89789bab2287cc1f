/*
 * Checks the BBD mode at two levels. computeBbdBlockSettings is called directly to compare the
 * numbers it derives from the knobs, and a whole processor is run over silence or an impulse to
 * see the effect on the noise generator, the wobble phasor and the delay line. BbdProcessor
 * prepares that processor, and QuenmaraProcessorTestAccess reads its internal state.
 */
#include <gtest/gtest.h>

#include "ProcessorHarness.h"
#include "engine/DspHelpers.h"

using namespace quenmara;
using namespace quenmara::test;

TEST (BbdCharacter, BandwidthFollowsAgeToneAndDelay)
{
    // expectedHz is the bandwidth reported, coefficientHz the one the filter coefficient is made
    // from. They part in the last row, where 15000 Hz is limited to 0.45 of the sample rate: 0.45
    // * 32000 = 14400.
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
        // A tanh curve scaled to pass through 1 at an input of 1 levels off at 1 / tanh (drive),
        // about 1.313 for a drive of 1. s.drive is the derived drive, not the knob's value.
        EXPECT_LT (dsp::saturate (3.0f, s), 1.0f / std::tanh (s.drive) + 1e-6f) << drive;
    }
}

TEST (BbdCharacter, WobbleDepthAndRate)
{
    const auto full = dsp::computeBbdBlockSettings ({ 0, 0, 0, 1.0f, 0 }, true, 48000.0, 1000, 1000);
    EXPECT_NEAR (full.wobbleDepthSamples, 168.0f, 1e-3f); // 3.5 ms
    // The sine and cosine describe one sample's rotation, so atan2 gives back its angle: 2 pi *
    // 1.9 / 48000, about 0.00025 radians, or one turn in some 25263 samples.
    EXPECT_NEAR (std::atan2 (full.wobbleSin, full.wobbleCos), juce::MathConstants<float>::twoPi * 1.9f / 48000.0f, 1e-7f);
    EXPECT_TRUE (full.wobbleActive);

    // A mod of 0.0001 still counts as off, so the wobble starts above that value and not above
    // zero.
    for (const auto mod : { 0.0f, 0.0001f })
        EXPECT_FALSE (dsp::computeBbdBlockSettings ({ 0, 0, 0, mod, 0 }, true, 48000.0, 1000, 1000).wobbleActive);
    EXPECT_FALSE (dsp::computeBbdBlockSettings ({ 0, 0, 0, 1.0f, 0 }, false, 48000.0, 1000, 1000).wobbleActive);
}

namespace
{
// A fully wet, unsynced processor in BBD mode. The test's settings are applied after the fixed
// ones and can override them, and prepareToPlay runs with all of them in place.
struct BbdProcessor
{
    explicit BbdProcessor (std::initializer_list<std::pair<const char*, float>> settings)
    {
        setParameter (processor, "delayEnabled", 1.0f);
        setParameter (processor, "mode", 1.0f);
        setParameter (processor, "mix", 1.0f);
        setParameter (processor, "sync", 0.0f);
        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);
        processor.prepareToPlay (48000.0, 256);
    }
    QuenmaraAudioProcessor processor;
};
} // namespace

TEST (BbdCharacter, SilentHissStillAdvancesTheGenerator)
{
    BbdProcessor bbd { { "bbdNoise", 0.0f }, { "bbdMod", 0.0f } };
    const auto before = QuenmaraProcessorTestAccess::noiseState (bbd.processor);

    juce::AudioBuffer<float> silence (2, 1000);
    silence.clear();
    const auto output = processInBlocks (bbd.processor, silence, 256);
    EXPECT_EQ (output.getMagnitude (0, 1000), 0.0f);
    EXPECT_EQ (output.getMagnitude (1, 0, 1000), 0.0f);

    // Replays the generator from its earlier state. The blocks are 256, 256, 256 and 232 samples
    // long, so the count of draws must follow the samples and not the blocks.
    auto expected = before;
    for (int i = 0; i < 2 * 1000; ++i) // two draws per sample, left then right
        expected = dsp::xorshift32 (expected);
    EXPECT_EQ (QuenmaraProcessorTestAccess::noiseState (bbd.processor), expected);

    // Digital mode draws nothing.
    setParameter (bbd.processor, "mode", 0.0f);
    processInBlocks (bbd.processor, silence, 256);
    EXPECT_EQ (QuenmaraProcessorTestAccess::noiseState (bbd.processor), expected);
}

TEST (BbdCharacter, WobbleOffLeavesThePhasorStill)
{
    for (const auto mod : { 0.0f, 0.0001f, 0.5f })
    {
        BbdProcessor bbd { { "bbdMod", mod } };
        juce::AudioBuffer<float> silence (2, 2048);
        silence.clear();
        processInBlocks (bbd.processor, silence, 256);
        const auto phasor = QuenmaraProcessorTestAccess::phasor (bbd.processor);
        if (mod <= 0.0001f)
        {
            EXPECT_EQ (phasor[0], 0.0f) << mod;
            EXPECT_EQ (phasor[1], 1.0f) << mod;
        }
        else
        {
            EXPECT_NE (phasor[0], 0.0f) << mod;
            // Repeated rotation in float lets the length drift from 1, so the pair has to be
            // pulled back to unit length as it turns.
            EXPECT_NEAR (std::hypot (phasor[0], phasor[1]), 1.0f, 1e-5f) << "renormalised";
        }
    }
}

TEST (BbdCharacter, SwitchingToDigitalKeepsTheLine)
{
    BbdProcessor bbd { { "timeL", 100.0f }, { "timeR", 100.0f }, { "feedback", 0.0f }, { "bbdNoise", 0.0f }, { "bbdMod", 0.0f } };
    // The impulse goes in 1024 samples before the switch, so its echo, due at 4800, falls at 4800
    // - 1024 = 3776 in the second buffer; the search starts five samples earlier.
    processInBlocks (bbd.processor, impulse (2, 1024), 256);
    setParameter (bbd.processor, "mode", 0.0f);

    juce::AudioBuffer<float> silence (2, 5000);
    silence.clear();
    const auto output = processInBlocks (bbd.processor, silence, 256);
    // The echo written in BBD mode still arrives, band-limited, around 100 ms.
    EXPECT_GT (output.getMagnitude (0, 4800 - 1024 - 5, 200), 0.05f);
}
