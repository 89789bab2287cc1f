// The same input and settings must give the same samples however a host (or the
// command-line renderer) cuts the audio into blocks.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "ProcessorHarness.h"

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
                                         const std::vector<int>& blockSizes)
{
    EngineRun run (settings, sampleRate);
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
