/*
 * Sends impulses, noise and silence through a whole processor and measures where the echoes come
 * back, how loud they are and when the signal must stay untouched. OpenDelay sets the parameters,
 * prepares the processor and runs it until its read heads have settled; a test then processes its
 * own input in blocks and searches the output with loudestSample or peakBetween. Tests of
 * preparation, layouts and mono build their processor directly. Positions are in samples at 48
 * kHz, so one millisecond is 48 of them.
 */
#include <gtest/gtest.h>

#include "ProcessorHarness.h"

using namespace quenmara::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// A processor with the wet path wide open and no feedback, so an impulse comes back
// as one clean echo per channel.
struct OpenDelay
{
    // The test's settings come after the fixed ones and may replace them. Preparation follows, so
    // it starts from the final values.
    explicit OpenDelay (std::initializer_list<std::pair<const char*, float>> settings = {})
    {
        setParameter (processor, "delayEnabled", 1.0f);
        setParameter (processor, "mix", 1.0f);
        setParameter (processor, "feedback", 0.0f);
        setParameter (processor, "sync", 0.0f);
        setParameter (processor, "lowPass", 20000.0f);
        setParameter (processor, "highPass", 20.0f);
        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);
        processor.prepareToPlay (sampleRate, blockSize);

        // The read heads start at 250/375 ms and glide to the real times over 45 ms;
        // let them arrive so an impulse is not swept past on the way.
        juce::AudioBuffer<float> silence (2, 4096);
        silence.clear();
        // 4096 samples are 85 ms, nearly twice the length of the glide.
        processInBlocks (processor, silence, blockSize);
    }

    QuenmaraAudioProcessor processor;
};

// Starts at sample 1 by default, so that an impulse at sample 0 is not taken for its own echo. The
// comparison is strict: of equal peaks the first wins, and a silent buffer gives back `from`.
int loudestSample (const juce::AudioBuffer<float>& buffer, int channel, int from = 1)
{
    int best = from;
    for (int i = from; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;
    return best;
}

// `to` is exclusive, and the result is the largest absolute value, so a negative peak counts too.
float peakBetween (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    return buffer.getMagnitude (channel, from, to - from);
}

// Without a value it still reports a position, just one with no tempo in it, whereas NoPosition
// below reports none at all. The processor has to fall back in both cases.
struct FixedTempo : juce::AudioPlayHead
{
    explicit FixedTempo (std::optional<double> bpmToReport) : bpm (bpmToReport) {}
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
    std::optional<double> bpm;
};

struct NoPosition : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return {}; }
};
} // namespace

TEST (DelayEngine, UnpreparedOrReleasedLeavesTheBufferUntouched)
{
    QuenmaraAudioProcessor processor;
    setParameter (processor, "delayEnabled", 1.0f);
    juce::Random random (7);
    juce::AudioBuffer<float> input (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    // Compares bytes, so even a change in rounding fails. It runs before prepareToPlay and again
    // after releaseResources, with the delay switched on so that a bypass cannot be what leaves
    // the signal alone.
    auto check = [&]
    {
        auto output = processInBlocks (processor, input, 512);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (output.getReadPointer (ch), input.getReadPointer (ch), 512 * sizeof (float)), 0);
    };

    check();
    processor.prepareToPlay (sampleRate, 512);
    processor.releaseResources();
    check();
}

TEST (DelayEngine, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    // The check asks about a layout without applying it, so one processor serves for every row.
    QuenmaraAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// 16 s are 705600 samples at 44.1 kHz and 768000 at 48 kHz, with a guard of 8 on top. The second
// call has to resize the line of a processor already prepared.
TEST (DelayEngine, LineHoldsSixteenSecondsPlusGuard)
{
    QuenmaraAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    EXPECT_EQ (QuenmaraProcessorTestAccess::lineLength (processor), 705608);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (QuenmaraProcessorTestAccess::lineLength (processor), 768008);
}

TEST (DelayEngine, FreeAndLinkedEchoTimes)
{
    struct Case { float timeL, timeR; bool link; int echoL, echoR; };
    // With link on, the right line takes the left time and its own 300 ms, 14400 samples, has no
    // effect. The buffer of 40000 leaves room for the longest echo, at 750 * 48 = 36000.
    const Case cases[] {
        { 100.0f, 300.0f, false, 4800, 14400 },
        { 100.0f, 300.0f, true, 4800, 4800 },
        { 1.0f, 1.0f, false, 48, 48 },
        { 750.0f, 20.0f, false, 36000, 960 },
    };

    for (const auto& c : cases)
    {
        OpenDelay delay { { "timeL", c.timeL }, { "timeR", c.timeR }, { "link", c.link ? 1.0f : 0.0f } };
        const auto output = processInBlocks (delay.processor, impulse (2, 40000), blockSize);
        EXPECT_EQ (loudestSample (output, 0), c.echoL) << c.timeL << "/" << c.timeR;
        EXPECT_EQ (loudestSample (output, 1), c.echoR) << c.timeL << "/" << c.timeR;
    }
}

TEST (DelayEngine, SyncedTimesFollowTheHostTempoOrFallBackTo120)
{
    FixedTempo at90 (90.0), atOne (1.0), noTempo (std::nullopt);
    NoPosition noPosition;

    struct Case { juce::AudioPlayHead* playHead; int division; int expectedEcho; };
    // A quarter note lasts 60 / tempo seconds, so 32000 samples at 90 BPM. A sixteenth triplet is
    // two thirds of a quarter of that: 32000 / 4 * 2 / 3 = 5333.33.
    const Case cases[] {
        { nullptr, 9, 24000 },      // "1/4" at 120 BPM: 0.5 s
        { nullptr, 7, 18000 },      // "1/8 D": 0.375 s
        { &noPosition, 9, 24000 },
        { &noTempo, 9, 24000 },
        { &atOne, 9, 24000 },       // 1 BPM is not a tempo to trust
        { &at90, 9, 32000 },        // "1/4" at 90 BPM
        { &at90, 2, 5333 },         // "1/16 T" at 90 BPM: 5333.33 samples
    };

    for (const auto& c : cases)
    {
        OpenDelay delay { { "sync", 1.0f }, { "divisionL", (float) c.division }, { "divisionR", (float) c.division } };
        // Set after the constructor's run-in, so at 90 BPM the heads glide once more. Those 45 ms,
        // 2160 samples, are over before the earliest echo at 5333.
        delay.processor.setPlayHead (c.playHead);
        const auto output = processInBlocks (delay.processor, impulse (2, 40000, true), blockSize);
        EXPECT_EQ (loudestSample (output, 0), c.expectedEcho) << "division " << c.division;
    }

    OpenDelay delay;
    EXPECT_FLOAT_EQ (delay.processor.getDelaySamplesForDivision (14, 120.0), 96000.0f); // "1 BAR": 2 s
    // A division past the end gives the same 2 s as the last one. Below, -3 gives an eighth of a
    // beat and a tempo of 0 counts as 1 BPM, hence 48000 * 0.125 * 60 = 360000 samples.
    EXPECT_FLOAT_EQ (delay.processor.getDelaySamplesForDivision (99, 120.0), 96000.0f);
    EXPECT_FLOAT_EQ (delay.processor.getDelaySamplesForDivision (-3, 0.0), 48000.0f * 0.125f * 60.0f);
}

TEST (DelayEngine, VerySlowTempoIsClampedToTheLine)
{
    FixedTempo crawl (2.0); // "1 BAR" at 2 BPM would be 120 s
    OpenDelay delay { { "sync", 1.0f }, { "divisionL", 14.0f }, { "divisionR", 14.0f }, { "link", 1.0f } };
    delay.processor.setPlayHead (&crawl);

    // The longest delay ends four samples short of the line's length: 768008 - 4 = 768004. The
    // buffer runs 2000 samples further so that the echo falls inside it.
    const auto longest = QuenmaraProcessorTestAccess::lineLength (delay.processor) - 4;
    juce::AudioBuffer<float> input (2, longest + 2000);
    input.clear();
    input.setSample (0, 0, 1.0f);
    const auto output = processInBlocks (delay.processor, input, 4096);
    EXPECT_EQ (loudestSample (output, 0), longest);
}

TEST (DelayEngine, FeedbackDecaysByItsFactorAndPingPongAlternates)
{
    constexpr int d = 4800;
    for (const bool pingPong : { false, true })
    {
        SCOPED_TRACE (pingPong ? "ping-pong" : "straight");
        OpenDelay delay { { "timeL", 100.0f }, { "timeR", 100.0f }, { "feedback", 0.5f },
                          { "pingPong", pingPong ? 1.0f : 0.0f } };
        const auto output = processInBlocks (delay.processor, impulse (2, 5 * d, true), blockSize);

        for (int echo = 1; echo <= 4; ++echo)
        {
            const auto from = echo * d - 10, to = echo * d + 10;
            // Ping-pong returns odd echoes on the left, where the impulse went in, and even ones
            // on the right. The other channel must stay silent in both modes.
            const auto expectedChannel = (pingPong && echo % 2 == 0) ? 1 : 0;
            const auto loud = peakBetween (output, expectedChannel, from, to);
            const auto quiet = peakBetween (output, 1 - expectedChannel, from, to);

            EXPECT_GT (loud, 0.1f) << "echo " << echo;
            EXPECT_LT (quiet, 1e-6f) << "echo " << echo;
            if (echo > 1)
            {
                const auto previous = peakBetween (output, (pingPong && echo % 2 == 1) ? 1 : 0, from - d, to - d);
                // Halving to within 0.001 means that a pass loses level to the feedback factor
                // alone; a filter inside the loop would lower the peak further with each turn.
                EXPECT_NEAR (loud / previous, 0.5f, 1e-3f) << "echo " << echo;
            }
        }
    }
}

TEST (DelayEngine, MixExtremes)
{
    juce::Random random (3);
    juce::AudioBuffer<float> input (2, 20000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, random.nextFloat() - 0.5f);

    {
        // The line is still fed with 0.6 feedback, yet at mix 0 the output must match the input
        // bit for bit, so no rounding may enter the dry path.
        OpenDelay dry { { "mix", 0.0f }, { "feedback", 0.6f } };
        const auto output = processInBlocks (dry.processor, input, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (output.getReadPointer (ch), input.getReadPointer (ch), 20000 * sizeof (float)), 0);
    }
    {
        // Fully wet: the input itself is never heard, only its echo 100 ms later.
        OpenDelay wet { { "timeL", 100.0f }, { "timeR", 100.0f } };
        const auto output = processInBlocks (wet.processor, impulse (2, 6000), blockSize);
        EXPECT_NEAR (output.getSample (0, 0), 0.0f, 1e-6f);
        EXPECT_LT (peakBetween (output, 0, 0, 4790), 1e-6f);
        EXPECT_GT (peakBetween (output, 0, 4795, 4805), 0.5f);
    }
}

TEST (DelayEngine, WidthZeroMakesTheWetSignalMono)
{
    // The left impulse comes back after 50 ms, at sample 2400, and width 0 has to share it equally
    // between both channels. Sample 0, where the impulse goes in, is left out of the comparison.
    OpenDelay delay { { "width", 0.0f }, { "timeL", 50.0f }, { "timeR", 80.0f } };
    const auto output = processInBlocks (delay.processor, impulse (2, 6000, true), blockSize);
    float largest = 0.0f;
    for (int i = 1; i < output.getNumSamples(); ++i)
    {
        EXPECT_NEAR (output.getSample (0, i), output.getSample (1, i), 1e-6f) << i;
        largest = std::max (largest, std::abs (output.getSample (0, i)));
    }
    EXPECT_GT (largest, 0.2f); // the echo is there, just centred
}

TEST (DelayEngine, BypassIsBitExactOnceTheFadeHasFinished)
{
    // High feedback keeps echoes 10 ms apart circulating on the left when the delay is switched
    // off, so any remainder of them would break the exact match.
    OpenDelay delay { { "feedback", 0.8f }, { "timeL", 10.0f } };
    juce::Random random (11);
    juce::AudioBuffer<float> input (2, 4096);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            input.setSample (ch, i, random.nextFloat() - 0.5f);

    processInBlocks (delay.processor, input, blockSize);
    setParameter (delay.processor, "delayEnabled", 0.0f);
    processInBlocks (delay.processor, input, blockSize); // 85 ms: the 25 ms fade is long over

    const auto output = processInBlocks (delay.processor, input, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (output.getReadPointer (ch), input.getReadPointer (ch), 4096 * sizeof (float)), 0);
}

TEST (DelayEngine, ReEnablingAfterTheFadeStartsSilentButAQuickToggleKeepsTheEchoes)
{
    struct Case { int offSamples; bool echoSurvives; };
    // 256 samples are 5.3 ms, inside the 25 ms fade, so the line is kept; 2048 are 42.7 ms, beyond
    // it, and the line starts empty. The echo is due at 4800 - 512 - 256 = 4032 or 4800 - 512 -
    // 2048 = 2240 of the last buffer, so in neither case can it be missed because the buffer is
    // too short.
    const Case cases[] { { 256, true }, { 2048, false } };

    for (const auto& c : cases)
    {
        OpenDelay delay { { "timeL", 100.0f }, { "timeR", 100.0f } };
        processInBlocks (delay.processor, impulse (2, 512), blockSize);
        setParameter (delay.processor, "delayEnabled", 0.0f);
        juce::AudioBuffer<float> silence (2, c.offSamples);
        silence.clear();
        processInBlocks (delay.processor, silence, blockSize);
        setParameter (delay.processor, "delayEnabled", 1.0f);

        juce::AudioBuffer<float> rest (2, 6000);
        rest.clear();
        const auto output = processInBlocks (delay.processor, rest, blockSize);
        const auto echo = output.getMagnitude (0, 0, rest.getNumSamples());
        if (c.echoSurvives)
            EXPECT_GT (echo, 0.5f) << "off for " << c.offSamples;
        else
            EXPECT_EQ (echo, 0.0f) << "off for " << c.offSamples;
    }
}

TEST (DelayEngine, MonoLayoutWritesOnlyTheFirstChannel)
{
    QuenmaraAudioProcessor processor;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));

    setParameter (processor, "delayEnabled", 1.0f);
    setParameter (processor, "mix", 1.0f);
    setParameter (processor, "sync", 0.0f);
    setParameter (processor, "timeL", 50.0f);
    setParameter (processor, "timeR", 90.0f);
    setParameter (processor, "feedback", 0.0f);
    setParameter (processor, "width", 0.0f); // so the mono output hears both lines
    processor.prepareToPlay (sampleRate, blockSize);

    // The buffer has two channels although the layout has one; the second must come back exactly
    // as it went in.
    juce::AudioBuffer<float> input (2, 6000);
    input.clear();
    input.setSample (0, 0, 1.0f);
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (1, i, 0.25f); // stands for whatever the host left there

    const auto output = processInBlocks (processor, input, blockSize);
    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (1, i), 0.25f);

    // Both lines ran from the single input and are folded into the one output.
    EXPECT_GT (peakBetween (output, 0, 2395, 2405), 0.2f);
    // 50 and 90 ms are samples 2400 and 4320. There is no run-in here, but the glide's 45 ms end
    // at 2160, before the first echo is due.
    EXPECT_GT (peakBetween (output, 0, 4315, 4325), 0.2f);
}

TEST (DelayEngine, TimeChangeSettlesAtTheNewTime)
{
    OpenDelay delay { { "timeL", 250.0f }, { "timeR", 250.0f } };
    juce::AudioBuffer<float> silence (2, 4096);
    silence.clear();
    processInBlocks (delay.processor, silence, blockSize);

    setParameter (delay.processor, "timeL", 500.0f);
    setParameter (delay.processor, "timeR", 500.0f);
    // The impulse goes in while the heads still glide from 250 to 500 ms. They arrive long before
    // sample 12000, where the old time would have put the echo, so it is heard at 500 * 48 =
    // 24000.
    auto output = processInBlocks (delay.processor, impulse (2, 30000), blockSize);
    EXPECT_EQ (loudestSample (output, 0), 24000);
}
