// The optimised engine against the plain one it replaced (ReferenceStereoDelay): every
// output sample within a millionth (-120 dBFS). Not bit for bit: the filters' recursions
// are written as two products and a sum, which rounds differently from the plain
// s + (x - s) * a, and the saturator no longer calls std::tanh.

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "ProcessorHarness.h"
#include "ReferenceStereoDelay.h"

using namespace quenmara;
using namespace quenmara::test;

namespace
{
// One stretch of a scenario: these settings for this many samples, in blocks of this size.
struct Stretch
{
    dsp::DelaySettings settings;
    int samples;
    int blockSize;
};

struct Difference
{
    float largest = 0.0f;
    int firstDifferentSample = -1;
};

Difference compareRuns (double sampleRate, const std::vector<Stretch>& stretches, bool stereo, int seed)
{
    dsp::StereoDelayEngine engine;
    ReferenceStereoDelay reference;
    engine.prepare (sampleRate);
    reference.prepare (sampleRate);
    engine.reset (stretches.front().settings);
    reference.reset (stretches.front().settings);

    juce::Random random (seed);
    Difference difference;
    int done = 0;
    std::vector<float> a[2], b[2];

    for (const auto& stretch : stretches)
    {
        for (int start = 0; start < stretch.samples; start += stretch.blockSize)
        {
            const auto n = std::min (stretch.blockSize, stretch.samples - start);
            for (int ch = 0; ch < 2; ++ch)
            {
                a[ch].resize (static_cast<size_t> (n));
                for (auto& x : a[ch])
                    x = (random.nextFloat() * 2.0f - 1.0f) * 0.5f;
                b[ch] = a[ch];
            }

            engine.process (a[0].data(), stereo ? a[1].data() : nullptr, n, stretch.settings);
            reference.process (b[0].data(), stereo ? b[1].data() : nullptr, n, stretch.settings);

            for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const auto x = a[ch][static_cast<size_t> (i)], y = b[ch][static_cast<size_t> (i)];
                    if (std::memcmp (&x, &y, sizeof (float)) != 0)
                    {
                        if (difference.firstDifferentSample < 0)
                            difference.firstDifferentSample = done + i;
                        difference.largest = std::max (difference.largest, std::isfinite (x - y) ? std::abs (x - y) : 1.0e9f);
                    }
                }
            done += n;
        }
    }
    return difference;
}

dsp::DelaySettings digital (float leftSamples, float rightSamples)
{
    auto s = openDelay();
    s.mix = 0.5f;
    s.feedback = 0.6f;
    s.highPassHz = 25.0f;
    s.lowPassHz = 14000.0f;
    s.delayL = leftSamples;
    s.delayR = rightSamples;
    s.bbdParameters = { 0.25f, 0.25f, 0.08f, 0.12f, 0.65f };
    return s;
}

dsp::DelaySettings bbd (float leftSamples, float rightSamples, dsp::BbdParameters p = { 0.25f, 0.25f, 0.3f, 0.5f, 0.65f })
{
    auto s = digital (leftSamples, rightSamples);
    s.bbd = true;
    s.bbdParameters = p;
    return s;
}

template <typename Change>
dsp::DelaySettings with (dsp::DelaySettings s, Change change)
{
    change (s);
    return s;
}
} // namespace

TEST (EngineEquivalence, DigitalStaysWithinAMillionthOfTheReference)
{
    struct Case { const char* name; double sampleRate; bool stereo; std::vector<Stretch> stretches; };
    const std::vector<Case> cases {
        { "steady synced times", 48000.0, true, { { digital (24000.0f, 12000.0f), 48000, 256 } } },
        { "odd and single-sample blocks", 48000.0, true,
          { { digital (4800.3f, 7000.7f), 9000, 1 }, { digital (4800.3f, 7000.7f), 9000, 17 }, { digital (4800.3f, 7000.7f), 9000, 4096 } } },
        { "times gliding and changing mid-glide", 48000.0, true,
          { { digital (12000.0f, 18000.0f), 4000, 256 }, { digital (3000.5f, 500.25f), 1000, 64 },
            { digital (9000.0f, 900.0f), 3000, 100 }, { digital (48000.0f, 2.0f), 6000, 333 } } },
        // Either read head may glide while the other stands still: a shortcut for steady
        // reads must look at both.
        { "the right time gliding while the left stands still", 48000.0, true,
          { { digital (4800.0f, 4800.0f), 6000, 256 }, { digital (4800.0f, 9000.5f), 6000, 256 } } },
        { "the left time gliding while the right stands still", 48000.0, true,
          { { digital (4800.0f, 4800.0f), 6000, 256 }, { digital (700.25f, 4800.0f), 6000, 256 } } },
        { "very short delays, below a block", 48000.0, true,
          { { digital (1.0f, 1.5f), 3000, 256 }, { digital (2.25f, 3.0f), 3000, 64 }, { digital (0.2f, 40.0f), 3000, 512 },
            { digital (63.5f, 64.0f), 3000, 128 } } },
        { "ping-pong, levels moving", 48000.0, true,
          { { with (digital (5000.0f, 7000.0f), [] (auto& s) { s.pingPong = true; }), 6000, 256 },
            { with (digital (5000.0f, 7000.0f), [] (auto& s) { s.mix = 1.0f; s.feedback = 0.92f; s.width = 2.0f; }), 6000, 256 },
            { with (digital (5000.0f, 7000.0f), [] (auto& s) { s.mix = 0.0f; s.width = 0.0f; s.highPassHz = 4000.0f; s.lowPassHz = 300.0f; }), 6000, 256 } } },
        { "switched off, on again quickly and after the fade", 48000.0, true,
          { { digital (4800.0f, 4800.0f), 4000, 256 }, { with (digital (4800.0f, 4800.0f), [] (auto& s) { s.enabled = false; }), 512, 256 },
            { digital (4800.0f, 4800.0f), 4000, 256 }, { with (digital (4800.0f, 4800.0f), [] (auto& s) { s.enabled = false; }), 4000, 256 },
            { digital (2400.0f, 3000.0f), 4000, 256 } } },
        { "mono", 48000.0, false, { { digital (3000.0f, 5000.0f), 20000, 256 } } },
        // At 8 kHz the 16 s line is short enough to wrap several times in a test.
        { "the write head wrapping around the line", 8000.0, true,
          { { digital (127990.0f, 100000.5f), 300000, 4096 }, { digital (7.5f, 127000.0f), 100000, 1000 } } },
    };

    for (const auto& c : cases)
    {
        const auto difference = compareRuns (c.sampleRate, c.stretches, c.stereo, 17);
        EXPECT_LE (difference.largest, 1.0e-6f) << c.name << ": first difference at sample "
                                                << difference.firstDifferentSample;
    }
}

TEST (EngineEquivalence, BucketBrigadeStaysWithinAMillionthOfTheReference)
{
    const dsp::BbdParameters still { 0.25f, 0.25f, 0.08f, 0.0f, 0.65f };

    struct Case { const char* name; double sampleRate; bool stereo; std::vector<Stretch> stretches; };
    const std::vector<Case> cases {
        { "wobble and hiss, synced", 48000.0, true, { { bbd (24000.0f, 12000.0f), 96000, 256 } } },
        { "no wobble", 48000.0, true, { { bbd (24000.0f, 12000.0f, still), 48000, 256 } } },
        { "no wobble, the right time gliding while the left stands still", 48000.0, true,
          { { bbd (4800.0f, 4800.0f, still), 6000, 256 }, { bbd (4800.0f, 9000.5f, still), 6000, 256 } } },
        { "short delays and odd blocks", 48000.0, true,
          { { bbd (2.0f, 90.0f), 5000, 1 }, { bbd (200.5f, 3.5f), 5000, 17 }, { bbd (30.0f, 30.0f), 5000, 4096 } } },
        { "switching character back and forth", 48000.0, true,
          { { bbd (5000.0f, 6000.0f), 5000, 256 }, { digital (5000.0f, 6000.0f), 5000, 256 }, { bbd (5000.0f, 6000.0f), 5000, 256 } } },
        { "mono", 48000.0, false, { { bbd (3000.0f, 5000.0f), 20000, 256 } } },
        { "the write head wrapping around the line", 8000.0, true, { { bbd (127000.0f, 64000.0f), 300000, 4096 } } },
    };

    for (const auto& c : cases)
    {
        const auto difference = compareRuns (c.sampleRate, c.stretches, c.stereo, 23);
        EXPECT_LE (difference.largest, 1.0e-6f) << c.name << ": first difference at sample " << difference.firstDifferentSample;
    }
}

// The saturator's gain for small signals is drive / tanh (drive); with feedback it makes
// a loop gain that can exceed one. Such a loop grows until it saturates and then
// amplifies any difference in the last bit of tanh: there even a correctly rounded tanh
// differs from std::tanh by up to 1e-3 (measured). Where the loop gain stays at or below
// one the saturator's few units in the last place stay within a millionth; beyond, the
// engine is held to the spread that any exact tanh would show.
TEST (EngineEquivalence, BucketBrigadeAcrossDriveAndFeedback)
{
    for (const auto drive : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        for (const auto feedback : { 0.35f, 0.6f, 0.8f, 0.92f })
            for (const auto hiss : { 0.0f, 1.0f })
            {
                auto settings = bbd (3000.0f, 4000.0f, { 1.0f, drive, hiss, 1.0f, 1.0f });
                settings.feedback = feedback;
                settings.mix = 1.0f;
                const auto g = 1.0f + 5.0f * drive;
                const auto loopGain = feedback * g / std::tanh (g);
                const auto difference = compareRuns (48000.0, { { settings, 96000, 256 } }, true, 23);
                EXPECT_LE (difference.largest, loopGain <= 1.0f ? 1.0e-6f : 2.0e-3f)
                    << "drive " << drive << " feedback " << feedback << " hiss " << hiss << " loop gain " << loopGain;
            }
}

TEST (EngineEquivalence, RandomProgramsAgree)
{
    // Settings and block sizes drawn at random, as automation might send them.
    for (int seed = 1; seed <= 12; ++seed)
    {
        juce::Random random (seed);
        std::vector<Stretch> stretches;
        for (int i = 0; i < 40; ++i)
        {
            auto s = random.nextFloat() < 0.3f ? bbd (1.0f, 1.0f) : digital (1.0f, 1.0f);
            s.delayL = random.nextFloat() < 0.1f ? 1.0f + random.nextFloat() * 5.0f : random.nextFloat() * 30000.0f;
            s.delayR = random.nextFloat() < 0.5f ? s.delayL : random.nextFloat() * 30000.0f;
            s.mix = random.nextFloat();
            s.feedback = random.nextFloat() * 0.92f;
            s.width = random.nextFloat() * 2.0f;
            s.highPassHz = 20.0f + random.nextFloat() * 3980.0f;
            s.lowPassHz = 300.0f + random.nextFloat() * 19700.0f;
            s.pingPong = random.nextBool();
            s.enabled = random.nextFloat() < 0.9f;
            s.bbdParameters = { random.nextFloat(), random.nextFloat(), random.nextFloat(), random.nextFloat(), random.nextFloat() };
            stretches.push_back ({ s, 1 + random.nextInt (3000), 1 + random.nextInt (600) });
        }

        const auto difference = compareRuns (48000.0, stretches, seed % 4 != 0, seed);
        EXPECT_LE (difference.largest, 1.0e-6f) << "seed " << seed << ", first difference at sample "
                                                << difference.firstDifferentSample;
    }
}
