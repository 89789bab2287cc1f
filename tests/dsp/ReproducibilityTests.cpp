// The same input and settings must give the same samples however a host (or the
// command-line renderer) cuts the audio into blocks, and the sound of fixed FATE seeds
// must never change by accident.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "ProcessorHarness.h"
#include "VectorTargets.h"
#include "dsp/FateRoll.h"

using namespace quenmara;
using namespace quenmara::test;

namespace
{
constexpr double sampleRate = 48000.0;

// Block sizes a host may use: one sample at a time, a common size, a large one, and
// sizes that change every block (odd ones, and ones around the engine's run length).
std::vector<int> changingBlockSizes (int total)
{
    juce::Random random (5);
    std::vector<int> sizes;
    for (int done = 0; done < total;)
    {
        const auto size = random.nextBool() ? 1 + random.nextInt (700) : 60 + random.nextInt (10);
        sizes.push_back (size);
        done += size;
    }
    return sizes;
}

juce::AudioBuffer<float> renderInBlocks (const dsp::DelaySettings& settings, juce::AudioBuffer<float> buffer,
                                         const std::vector<int>& blockSizes,
                                         const dsp::VectorKernels& kernels = dsp::bestVectorKernels())
{
    EngineRun run (settings, sampleRate);
    run.engine.useVectorTarget (kernels.target);
    const bool stereo = buffer.getNumChannels() >= 2;
    size_t next = 0;
    for (int start = 0; start < buffer.getNumSamples();)
    {
        const auto length = std::min (blockSizes[next++ % blockSizes.size()], buffer.getNumSamples() - start);
        run.engine.process (buffer.getWritePointer (0, start), stereo ? buffer.getWritePointer (1, start) : nullptr,
                            length, settings);
        start += length;
    }
    return buffer;
}

// Noise with loud bursts, so that in BBD mode the saturator works hard too.
juce::AudioBuffer<float> noiseWithBursts (int channels, int samples)
{
    auto buffer = noise (channels, samples, 29, 0.3f);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; i += 9000)
            buffer.applyGain (ch, i, std::min (600, samples - i), 3.0f);
    return buffer;
}
} // namespace

TEST (Reproducibility, OutputDoesNotDependOnTheBlockSize)
{
    auto base = openDelay();
    base.mix = 0.6f;
    base.feedback = 0.6f;
    base.pingPong = true;
    base.highPassHz = 80.0f;
    base.lowPassHz = 9000.0f;
    base.width = 1.3f;
    base.delayL = 14000.5f;
    base.delayR = 9000.25f;

    auto bbd = [&] (dsp::BbdParameters p)
    {
        auto s = base;
        s.bbd = true;
        s.bbdParameters = p;
        return s;
    };
    auto shortDelays = [] (dsp::DelaySettings s)
    {
        s.delayL = 40.5f;
        s.delayR = 3.0f;
        return s;
    };

    struct Case { const char* name; dsp::DelaySettings settings; int channels; };
    const Case cases[] {
        { "Digital", base, 2 },
        { "Digital, delays shorter than a block", shortDelays (base), 2 },
        { "BBD with wobble, hiss and drive", bbd ({ 0.4f, 0.7f, 0.5f, 0.8f, 0.6f }), 2 },
        { "BBD, wobble at its deepest", bbd ({ 0.25f, 0.25f, 0.3f, 1.0f, 0.65f }), 2 },
        { "BBD without wobble", bbd ({ 0.25f, 0.25f, 0.3f, 0.0f, 0.65f }), 2 },
        { "BBD, delays shorter than a block", shortDelays (bbd ({ 0.25f, 0.25f, 0.3f, 0.5f, 0.65f })), 2 },
        { "BBD mono", bbd ({ 0.25f, 0.5f, 0.3f, 0.5f, 0.65f }), 1 },
    };

    constexpr int samples = 3 * 48000;
    const std::vector<std::vector<int>> blockings { { 4096 }, { 1 }, { 64 }, changingBlockSizes (samples) };
    const char* const blockingNames[] { "4096", "1", "64", "changing" };

    for (const auto& c : cases)
    {
        const auto input = noiseWithBursts (c.channels, samples);
        const auto expected = renderInBlocks (c.settings, input, blockings[0]);
        for (size_t b = 1; b < blockings.size(); ++b)
        {
            const auto output = renderInBlocks (c.settings, input, blockings[b]);
            for (int ch = 0; ch < c.channels; ++ch)
            {
                int firstDifference = -1;
                float largest = 0.0f;
                for (int i = 0; i < samples; ++i)
                {
                    const auto x = output.getSample (ch, i), y = expected.getSample (ch, i);
                    if (std::memcmp (&x, &y, sizeof x) != 0)
                    {
                        firstDifference = firstDifference < 0 ? i : firstDifference;
                        largest = std::max (largest, std::abs (x - y));
                    }
                }
                EXPECT_EQ (firstDifference, -1) << c.name << ", blocks of " << blockingNames[b] << " against 4096, channel "
                                                << ch << ": largest difference " << largest;
            }
        }
    }
}

//==============================================================================
// Golden renders: short signals through both characters at fixed FATE seeds, kept as
// checksums of the output's bits. A change of any of them is a change of sound; one
// that is meant updates the checksum in the same commit and says why.
namespace
{
constexpr int goldenSamples = 72000; // 1.5 s

// Test signals made only of integer steps and exactly rounded float arithmetic, so that
// they are the same on every machine (a library sine might not be).
enum class Signal { clicks, sweep, noiseBursts };

juce::AudioBuffer<float> makeSignal (Signal signal, int channels)
{
    juce::AudioBuffer<float> buffer (channels, goldenSamples);
    buffer.clear();
    switch (signal)
    {
        case Signal::clicks:
            for (int i = 0, k = 0; i < goldenSamples; i += 11000, ++k)
                buffer.setSample (k % channels, i, k % 3 == 2 ? -0.9f : 0.9f);
            break;
        case Signal::sweep:
        {
            // 40 Hz rising linearly to about 14 kHz, the right channel a quarter turn ahead.
            std::uint32_t phase = 0, step = dsp::phaseIncrement (40.0, sampleRate);
            const auto rise = (dsp::phaseIncrement (14000.0, sampleRate) - step) / static_cast<std::uint32_t> (goldenSamples);
            for (int i = 0; i < goldenSamples; ++i, phase += step, step += rise)
                for (int ch = 0; ch < channels; ++ch)
                    buffer.setSample (ch, i, 0.7f * dsp::sineOfPhase (phase + static_cast<std::uint32_t> (ch) * 0x40000000u));
            break;
        }
        case Signal::noiseBursts:
        {
            juce::Random random (77);
            for (int i = 0; i < goldenSamples; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    buffer.setSample (ch, i, (i / 9000) % 3 == 0 ? random.nextFloat() * 1.8f - 0.9f : 0.0f);
            break;
        }
    }
    return buffer;
}

std::uint64_t checksum (const juce::AudioBuffer<float>& buffer)
{
    std::uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            const auto value = buffer.getSample (ch, i);
            std::memcpy (&bits, &value, sizeof bits);
            for (int byte = 0; byte < 4; ++byte, bits >>= 8)
                hash = (hash ^ (bits & 0xffu)) * 0x100000001b3ull;
        }
    return hash;
}

struct GoldenCase
{
    const char* name;
    fate::Inputs fate;
    Signal signal;
    int channels;
    std::uint64_t expected;
};

// The engine's settings from a roll, as the plug-in forms them at 120 BPM with MIX at 0.5.
dsp::DelaySettings settingsFromRoll (const GoldenCase& c, const dsp::StereoDelayEngine& engine)
{
    const auto roll = fate::rollFate (c.fate);
    dsp::DelaySettings s;
    s.enabled = true;
    s.mix = 0.5f;
    s.delayL = c.fate.sync ? engine.divisionDelaySamples (roll.divisionL, 120.0) : engine.freeDelaySamples (roll.timeL);
    s.delayR = c.fate.sync ? engine.divisionDelaySamples (roll.divisionR, 120.0) : engine.freeDelaySamples (roll.timeR);
    s.feedback = roll.feedback;
    s.width = roll.width;
    s.highPassHz = roll.highPass;
    s.lowPassHz = roll.lowPass;
    s.pingPong = roll.pingPong;
    s.bbd = c.fate.bbd;
    s.bbdParameters = { roll.bbdAge, roll.bbdDrive, roll.bbdNoise, roll.bbdMod, roll.bbdTone };
    return s;
}

juce::AudioBuffer<float> renderGolden (const GoldenCase& c, const dsp::VectorKernels& kernels)
{
    dsp::StereoDelayEngine engine;
    engine.prepare (sampleRate);
    const auto settings = settingsFromRoll (c, engine);
    return renderInBlocks (settings, makeSignal (c.signal, c.channels), { 512 }, kernels);
}

// How far a render strays from its dry input: the echoes must be there.
float wetDeparture (const GoldenCase& c, const juce::AudioBuffer<float>& output)
{
    const auto dry = makeSignal (c.signal, c.channels);
    float largest = 0.0f;
    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < goldenSamples; ++i)
            largest = std::max (largest, std::abs (output.getSample (ch, i) - dry.getSample (ch, i)));
    return largest;
}

// seed, chaos, sync, link, BBD
const GoldenCase goldenCases[] {
    { "Digital, synced, sweep", { 7, 0.35f, true, false, false }, Signal::sweep, 2, 0xdb33319a98ef921aull },
    { "Digital, free times, clicks", { 2024, 0.8f, false, false, false }, Signal::clicks, 2, 0xb49df46c51f87c37ull },
    { "BBD, synced, noise bursts", { 42, 0.35f, true, false, true }, Signal::noiseBursts, 2, 0x00c1a3177b90025eull },
    { "BBD at full chaos, sweep", { 4321, 1.0f, true, false, true }, Signal::sweep, 2, 0x36bcd24221a51eaeull },
    { "BBD mono, linked free times, clicks", { 9999, 0.6f, false, true, true }, Signal::clicks, 1, 0x6ab455597ff97140ull },
};
} // namespace

// Every vector target this processor runs, each forced in turn, renders the same bits.
TEST (Reproducibility, GoldenRendersKeepTheirSoundOnEveryVectorTarget)
{
    for (const auto* kernels : availableVectorTargets())
        for (const auto& c : goldenCases)
        {
            const auto output = renderGolden (c, *kernels);
            EXPECT_GT (wetDeparture (c, output), 0.05f) << c.name << ": the echoes are heard";
            EXPECT_EQ (checksum (output), c.expected) << c.name << " on " << kernels->name << ": 0x" << std::hex << checksum (output);
        }
}
