/*
 * Drives the stereo delay engine with impulses and noise, and checks what comes out against delays
 * worked out in samples at 48 kHz. Most tests first let the read heads settle, then change a
 * setting or send a signal and look for the echo at a known place. Others compare buffers bit for
 * bit, where the engine must pass its input through or give the same result twice. Engine state
 * lasts between calls, so the order of prepare, reset, process and setting changes is part of what
 * is tested.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "ProcessorHarness.h"

using namespace quenmara;
using namespace quenmara::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// An open delay at the given free times, with the read heads already arrived: they
// start at 250/375 ms and glide to the real times over 45 ms, and an impulse sent
// during the glide would be swept along.
EngineRun settled (float leftMs, float rightMs, dsp::DelaySettings settings = openDelay())
{
    EngineRun run (settings, sampleRate);
    run.setTimesMs (leftMs, rightMs);
    // 4096 samples are 85 ms, almost twice the glide. The silence also leaves the line empty for
    // the test's own signal.
    run.runSilence (4096);
    return run;
}
} // namespace

TEST (DelayEngine, UnpreparedOrReleasedLeavesTheBufferUntouched)
{
    const auto input = noise (2, 512, 7, 1.0f);
    dsp::StereoDelayEngine engine;

    auto check = [&]
    {
        // The engine works in place, so each check needs its own copy of the input.
        auto output = input;
        engine.process (output.getWritePointer (0), output.getWritePointer (1), 512, openDelay());
        EXPECT_TRUE (identical (output, input, 0) && identical (output, input, 1));
    };

    check();
    engine.prepare (sampleRate);
    // After release the engine must behave as it did before the first prepare.
    engine.release();
    check();
}

TEST (DelayEngine, LineHoldsSixteenSecondsPlusGuard)
{
    dsp::StereoDelayEngine engine;
    engine.prepare (44100.0);
    // 16 x 44100 = 705600, plus 8 guard samples. Preparing again at another rate, with no release
    // between, must resize the line.
    EXPECT_EQ (engine.getLineLength(), 705608);
    engine.prepare (48000.0);
    EXPECT_EQ (engine.getLineLength(), 768008);
}

TEST (DelayEngine, EchoTimes)
{
    struct Case { float leftMs, rightMs; int echoL, echoR; };
    const Case cases[] {
        { 100.0f, 300.0f, 4800, 14400 },
        { 1.0f, 1.0f, 48, 48 },
        { 750.0f, 20.0f, 36000, 960 },
        // Shorter than a sample still reads a whole sample back, never the one being written.
        { 0.001f, 0.01f, 1, 1 },
    };

    for (const auto& c : cases)
    {
        auto run = settled (c.leftMs, c.rightMs);
        // Long enough for the latest echo in the table, at sample 36000.
        const auto output = run.run (impulse (2, 40000), blockSize);
        EXPECT_EQ (loudestSample (output, 0, c.echoL == 1 ? 1 : 2), c.echoL) << c.leftMs << "/" << c.rightMs;
        EXPECT_EQ (loudestSample (output, 1, c.echoR == 1 ? 1 : 2), c.echoR) << c.leftMs << "/" << c.rightMs;
    }
}

TEST (DelayEngine, DivisionLengthsAndTheLongestDelay)
{
    dsp::StereoDelayEngine engine;
    engine.prepare (sampleRate);
    EXPECT_FLOAT_EQ (engine.divisionDelaySamples (9, 120.0), 24000.0f);  // "1/4" at 120 BPM: 0.5 s
    EXPECT_FLOAT_EQ (engine.divisionDelaySamples (7, 120.0), 18000.0f);  // "1/8 D": 0.375 s
    EXPECT_FLOAT_EQ (engine.divisionDelaySamples (14, 120.0), 96000.0f); // "1 BAR": 2 s
    // An index past the end is held to the last division, \"1 BAR\".
    EXPECT_FLOAT_EQ (engine.divisionDelaySamples (99, 120.0), 96000.0f);
    // An index below zero is held to the first division, an eighth of a beat, and a tempo of 0
    // counts as 1 BPM, or 60 s a beat. That makes 360000 samples.
    EXPECT_FLOAT_EQ (engine.divisionDelaySamples (-3, 0.0), 48000.0f * 0.125f * 60.0f);

    // "1 BAR" at 2 BPM would be 120 s: it is held to the line.
    auto run = settled (1.0f, 1.0f);
    run.settings.delayL = run.settings.delayR = engine.divisionDelaySamples (14, 2.0);
    // Lets the heads finish gliding from 1 ms to the far end of the line before the impulse is
    // written.
    run.runSilence (4096);
    // The longest delay stays 4 samples short of the line: 768004 of 768008 at 48 kHz.
    const auto longest = run.engine.getLineLength() - 4;
    // The extra 2000 samples keep the echo inside the buffer.
    juce::AudioBuffer<float> input (2, longest + 2000);
    input.clear();
    input.setSample (0, 0, 1.0f);
    const auto output = run.run (input, 4096);
    EXPECT_EQ (loudestSample (output, 0), longest);
}

TEST (DelayEngine, FeedbackDecaysByItsFactorAndPingPongAlternates)
{
    constexpr int d = 4800;
    for (const bool pingPong : { false, true })
    {
        SCOPED_TRACE (pingPong ? "ping-pong" : "straight");
        auto settings = openDelay();
        settings.feedback = 0.5f;
        settings.pingPong = pingPong;
        auto run = settled (100.0f, 100.0f, settings);
        // Only the left channel gets the impulse, so whatever appears on the right must have
        // crossed over. Five delays of length leave room for the window around the fourth echo.
        const auto output = run.run (impulse (2, 5 * d, true), blockSize);

        for (int echo = 1; echo <= 4; ++echo)
        {
            const auto from = echo * d - 10, to = echo * d + 10;
            // With ping-pong the echoes at 4800 and 14400 are on the left, those at 9600 and 19200
            // on the right. Without it all stay on the left.
            const auto expectedChannel = (pingPong && echo % 2 == 0) ? 1 : 0;
            const auto loud = peakBetween (output, expectedChannel, from, to);
            const auto quiet = peakBetween (output, 1 - expectedChannel, from, to);

            EXPECT_GT (loud, 0.1f) << "echo " << echo;
            EXPECT_LT (quiet, 1e-6f) << "echo " << echo;
            // The first echo has no earlier one to be measured against.
            if (echo > 1)
            {
                // The previous echo was on the other side in ping-pong: for echo 3 that is echo 2,
                // on the right.
                const auto previous = peakBetween (output, (pingPong && echo % 2 == 1) ? 1 : 0, from - d, to - d);
                EXPECT_NEAR (loud / previous, 0.5f, 1e-3f) << "echo " << echo;
            }
        }
    }
}

TEST (DelayEngine, MixExtremes)
{
    const auto input = noise (2, 20000, 3);
    {
        auto settings = openDelay();
        settings.mix = 0.0f;
        // Feedback keeps the line busy, so an exact match shows that none of it leaks into a dry
        // output.
        settings.feedback = 0.6f;
        auto dry = settled (250.0f, 375.0f, settings);
        const auto output = dry.run (input, blockSize);
        EXPECT_TRUE (identical (output, input, 0) && identical (output, input, 1));
    }
    {
        // Fully wet: the input itself is never heard, only its echo 100 ms later.
        auto wet = settled (100.0f, 100.0f);
        const auto output = wet.run (impulse (2, 6000), blockSize);
        EXPECT_NEAR (output.getSample (0, 0), 0.0f, 1e-6f);
        EXPECT_LT (peakBetween (output, 0, 0, 4790), 1e-6f);
        EXPECT_GT (peakBetween (output, 0, 4795, 4805), 0.5f);
    }
}

TEST (DelayEngine, WidthZeroMakesTheWetSignalMono)
{
    auto settings = openDelay();
    settings.width = 0.0f;
    // Different times and a left-only impulse make the two lines hold different signals; only the
    // width setting can make the outputs equal.
    auto run = settled (50.0f, 80.0f, settings);
    const auto output = run.run (impulse (2, 6000, true), blockSize);
    float largest = 0.0f;
    // Sample 0 is left out, since the impulse enters there on one side only.
    for (int i = 1; i < output.getNumSamples(); ++i)
    {
        EXPECT_NEAR (output.getSample (0, i), output.getSample (1, i), 1e-6f) << i;
        largest = std::max (largest, std::abs (output.getSample (0, i)));
    }
    EXPECT_GT (largest, 0.2f); // the echo is there, just centred
}

TEST (DelayEngine, BypassIsBitExactOnceTheFadeHasFinished)
{
    auto settings = openDelay();
    // High feedback and a 10 ms left delay fill the line with echoes, which a bypass that is not
    // complete would let through.
    settings.feedback = 0.8f;
    auto run = settled (10.0f, 375.0f, settings);
    const auto input = noise (2, 4096, 11);

    run.run (input, blockSize);
    run.settings.enabled = false;
    run.run (input, blockSize); // 85 ms: the 25 ms fade is long over

    const auto output = run.run (input, blockSize);
    EXPECT_TRUE (identical (output, input, 0) && identical (output, input, 1));
}

TEST (DelayEngine, ReEnablingAfterTheFadeStartsSilentButAQuickToggleKeepsTheEchoes)
{
    struct Case { int offSamples; bool echoSurvives; };
    // The fade lasts 25 ms, or 1200 samples. 256 samples off ends inside it, 2048 well after it.
    const Case cases[] { { 256, true }, { 2048, false } };

    for (const auto& c : cases)
    {
        auto run = settled (100.0f, 100.0f);
        run.run (impulse (2, 512), blockSize);
        run.settings.enabled = false;
        run.runSilence (c.offSamples);
        run.settings.enabled = true;

        // The impulse went in 512 samples before the switch-off, so its echo is due at 4800 - 512
        // - 256 = 4032 in the first case and at 2240 in the second. Both fall within these 6000
        // samples.
        const auto output = run.runSilence (6000);
        const auto echo = output.getMagnitude (0, 0, 6000);
        if (c.echoSurvives)
            EXPECT_GT (echo, 0.5f) << "off for " << c.offSamples;
        else
            EXPECT_EQ (echo, 0.0f) << "off for " << c.offSamples;
    }
}

TEST (DelayEngine, MonoRunsBothLinesFromTheOneInput)
{
    auto settings = openDelay();
    settings.width = 0.0f; // so the one output hears both lines
    auto run = settled (50.0f, 90.0f, settings);

    juce::AudioBuffer<float> input (1, 6000);
    input.clear();
    input.setSample (0, 0, 1.0f);
    const auto output = run.run (input, blockSize);

    // The two lines echo at 50 ms and 90 ms, samples 2400 and 4320. Finding both in one output
    // shows that both were fed.
    EXPECT_GT (peakBetween (output, 0, 2395, 2405), 0.2f);
    EXPECT_GT (peakBetween (output, 0, 4315, 4325), 0.2f);
}

TEST (DelayEngine, TimeChangeSettlesAtTheNewTime)
{
    auto run = settled (250.0f, 250.0f);
    run.setTimesMs (500.0f, 500.0f);
    // The impulse is written while the heads still glide. They arrive after about 2160 samples,
    // long before the echo is due at 24000, so it must come at the new time.
    const auto output = run.run (impulse (2, 30000), blockSize);
    EXPECT_EQ (loudestSample (output, 0), 24000);
}

TEST (DelayEngine, SettingsThatAreNotNumbersNeverReachTheLine)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    // The lambdas capture nothing, so they convert to plain function pointers and fit in the
    // table.
    struct Case { const char* name; void (*spoil) (dsp::DelaySettings&, float); };
    const Case cases[] {
        { "delays", [] (auto& s, float v) { s.delayL = v; s.delayR = -v; } },
        { "levels", [] (auto& s, float v) { s.mix = v; s.feedback = v; s.width = v; } },
        { "filters", [] (auto& s, float v) { s.highPassHz = v; s.lowPassHz = v; } },
        { "bucket brigade", [] (auto& s, float v) { s.bbd = true; s.bbdParameters = { v, v, v, v, v }; } },
    };

    for (const auto& c : cases)
        for (const auto bad : { nan, inf, -inf })
        {
            SCOPED_TRACE (juce::String (c.name) + " " + juce::String (bad));
            auto run = settled (100.0f, 200.0f);
            // The values are spoilt only after settling, so they hit an engine that is already
            // running, as a bad setting would in use.
            c.spoil (run.settings, bad);
            // 20000 samples are several times both delays, so a bad value written to the line
            // would have time to come out again.
            const auto output = run.run (noise (2, 20000, 9), 256);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (output.getSample (ch, i))) << i;
        }
}

// The engine works its filter poles and bucket-brigade settings out again only when what
// they depend on changes. Each case changes one such setting between two blocks: the
// second block must then sound different from the same block with nothing changed.
TEST (DelayEngine, EveryCoefficientSettingChangedBetweenBlocksIsHeard)
{
    auto base = openDelay();
    base.mix = 0.5f;
    base.feedback = 0.5f;
    // Delays of a few hundred samples, with feedback, bring the changed sound back many times
    // within the 2048-sample second block.
    base.delayL = 300.0f;
    base.delayR = 200.0f;
    base.bbd = true;
    base.bbdParameters = { 0.3f, 0.3f, 0.3f, 0.3f, 0.5f };

    struct Case { const char* name; void (*change) (dsp::DelaySettings&); };
    const Case cases[] {
        { "high-pass", [] (dsp::DelaySettings& s) { s.highPassHz = 400.0f; } },
        { "low-pass", [] (dsp::DelaySettings& s) { s.lowPassHz = 2000.0f; } },
        { "age", [] (dsp::DelaySettings& s) { s.bbdParameters.age = 0.8f; } },
        { "drive", [] (dsp::DelaySettings& s) { s.bbdParameters.drive = 0.9f; } },
        { "noise", [] (dsp::DelaySettings& s) { s.bbdParameters.noise = 0.9f; } },
        { "mod", [] (dsp::DelaySettings& s) { s.bbdParameters.mod = 0.9f; } },
        { "tone", [] (dsp::DelaySettings& s) { s.bbdParameters.tone = 0.1f; } },
    };

    const auto input = noise (2, 4096, 3);
    auto render = [&] (const dsp::DelaySettings& second)
    {
        // A new run for each render, so every case starts from the same state and only the second
        // block's settings differ.
        EngineRun run (base);
        auto first = input;
        run.engine.process (first.getWritePointer (0), first.getWritePointer (1), 2048, base);
        // Continues at sample 2048 in the same buffer. The first halves are rendered alike, so any
        // difference comes from this call.
        run.engine.process (first.getWritePointer (0, 2048), first.getWritePointer (1, 2048), 2048, second);
        return first;
    };
    const auto unchanged = render (base);
    for (const auto& c : cases)
    {
        auto changed = base;
        c.change (changed);
        const auto output = render (changed);
        // Looks at the left channel only. Equality means the engine went on using values worked
        // out for the old setting.
        EXPECT_TRUE (identical (output, unchanged, 0) == false) << c.name;
    }

    // The same settings at another rate: the poles belong to the rate. (Without hiss,
    // whose sequence goes on across a prepare, and long enough for the read heads to
    // glide from where a reset leaves them to the echoes.)
    auto quiet = base;
    quiet.bbdParameters.noise = 0.0f;
    const auto later = noise (2, 16384, 4);
    auto renderAt96k = [&] (bool after44k)
    {
        EngineRun run (quiet, after44k ? 44100.0 : 96000.0);
        if (after44k)
        {
            auto first = input;
            run.engine.process (first.getWritePointer (0), first.getWritePointer (1), first.getNumSamples(), quiet);
            // Changes the rate on a used engine, then resets it, because the old audio and head
            // positions must not carry over. What could still differ from a new engine is a value
            // kept from 44.1 kHz.
            run.engine.prepare (96000.0);
            run.engine.reset (quiet);
        }
        auto buffer = later;
        run.engine.process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(), quiet);
        return buffer;
    };
    const auto fresh = renderAt96k (false);
    const auto reprepared = renderAt96k (true);
    // Bit for bit, so even a slightly stale filter pole would show.
    EXPECT_TRUE (identical (fresh, reprepared, 0) && identical (fresh, reprepared, 1));
}
