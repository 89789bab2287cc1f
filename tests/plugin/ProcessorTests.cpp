/*
 * Drives the plug-in's processor directly in blocks and compares its output with sample positions
 * and values worked out beforehand. A small fixture sets the parameters, prepares the processor,
 * runs silence until it has settled and then feeds the signal under test, while fake play heads
 * supply the host's tempo. Layout and play head are set before that run, because the run itself
 * calls prepareToPlay. The last test makes the prepare, release and process calls on its own,
 * since their order is what it checks.
 */
#include <cmath>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "ProcessorHarness.h"

using namespace quenmara;
using namespace quenmara::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
} // namespace

//==============================================================================
// What only the processor does: layouts, the tempo from the play head, bypass.
namespace
{
// Returns a position on each call but puts a tempo in it only if one was given. Built with
// std::nullopt it is a host that has a position and no tempo, a different case from NoPosition
// below.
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

// A processor with an open delay, settled at its times.
struct OpenProcessor
{
    explicit OpenProcessor (std::initializer_list<std::pair<const char*, float>> settings = {})
    {
        // Fully wet and without feedback, each channel gives one clear echo, so the loudest sample
        // marks the delay time.
        for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                 { "delayEnabled", 1.0f }, { "mix", 1.0f }, { "feedback", 0.0f }, { "sync", 0.0f },
                 { "lowPass", 20000.0f }, { "highPass", 20.0f } })
            setParameter (processor, id, value);
        // Applied after the values above so that a test's own choice wins: the synced cases pass
        // sync 1 over the 0 set there.
        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);
    }

    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        // 4096 samples are about 85 ms, sixteen blocks of 256. The input follows with no
        // prepareToPlay in between, which keeps the settled state.
        juce::AudioBuffer<float> silence (input.getNumChannels(), 4096);
        silence.clear();
        processInBlocks (processor, silence, blockSize);
        return processInBlocks (processor, input, blockSize);
    }

    QuenmaraAudioProcessor processor;
};
} // namespace

TEST (DelayProcessor, BusLayouts)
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

TEST (DelayProcessor, TimesFromTheParametersTheHostTempoAndLink)
{
    // Declared outside the loop so that they outlive each processor that is handed a pointer to
    // them.
    FixedTempo at90 (90.0), atOne (1.0), noTempo (std::nullopt);
    NoPosition noPosition;

    struct Case
    {
        const char* name;
        juce::AudioPlayHead* playHead;
        std::initializer_list<std::pair<const char*, float>> settings;
        // Delays in samples at 48 kHz, so 100 ms is 4800. Division 9 is one beat: 24000 at 120
        // BPM, and 60 / 90 s or 32000 at 90 BPM. Division 2 is a sixth of a beat, 5333 at 90 BPM.
        // With link on, the right side takes the left time.
        int echoL, echoR;
    };
    const Case cases[] {
        { "free", nullptr, { { "timeL", 100.0f }, { "timeR", 300.0f } }, 4800, 14400 },
        { "free, linked", nullptr, { { "timeL", 100.0f }, { "timeR", 300.0f }, { "link", 1.0f } }, 4800, 4800 },
        { "synced, no play head: 120 BPM", nullptr, { { "sync", 1.0f }, { "divisionL", 9.0f }, { "divisionR", 7.0f } }, 24000, 18000 },
        { "synced, no position", &noPosition, { { "sync", 1.0f }, { "divisionL", 9.0f } }, 24000, 24000 },
        { "synced, no tempo", &noTempo, { { "sync", 1.0f }, { "divisionL", 9.0f } }, 24000, 24000 },
        { "synced, 1 BPM is not a tempo to trust", &atOne, { { "sync", 1.0f }, { "divisionL", 9.0f } }, 24000, 24000 },
        { "synced at 90 BPM", &at90, { { "sync", 1.0f }, { "divisionL", 9.0f }, { "divisionR", 2.0f } }, 32000, 5333 },
        { "synced, linked", &at90, { { "sync", 1.0f }, { "divisionL", 2.0f }, { "link", 1.0f } }, 5333, 5333 },
    };

    for (const auto& c : cases)
    {
        OpenProcessor open (c.settings);
        open.processor.setPlayHead (c.playHead);
        const auto output = open.run (impulse (2, 40000));
        EXPECT_EQ (loudestSample (output, 0), c.echoL) << c.name;
        EXPECT_EQ (loudestSample (output, 1), c.echoR) << c.name;
    }
}

TEST (DelayProcessor, MonoLayoutWritesOnlyTheFirstChannel)
{
    // At width 0 both echoes must reach the single channel: 50 ms is sample 2400 and 90 ms is
    // sample 4320, the centres of the two windows checked at the end.
    OpenProcessor open { { "timeL", 50.0f }, { "timeR", 90.0f }, { "width", 0.0f } };
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (open.processor.setBusesLayout (mono));

    juce::AudioBuffer<float> input (2, 6000);
    input.clear();
    input.setSample (0, 0, 1.0f);
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (1, i, 0.25f); // stands for whatever the host left there

    const auto output = open.run (input);
    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (1, i), 0.25f);

    EXPECT_GT (peakBetween (output, 0, 2395, 2405), 0.2f);
    EXPECT_GT (peakBetween (output, 0, 4315, 4325), 0.2f);
}

TEST (DelayProcessor, UnpreparedOrReleasedOrSwitchedOffPassesTheInputUntouched)
{
    const auto input = noise (2, 512, 5, 1.0f);
    OpenProcessor open;
    auto unchanged = [&] (const char* when)
    {
        const auto output = processInBlocks (open.processor, input, 512);
        EXPECT_TRUE (identical (output, input, 0) && identical (output, input, 1)) << when;
    };

    // The fixture has the delay on and fully wet, so an unchanged block here comes from the
    // missing preparation and not from the settings.
    unchanged ("before prepare");
    open.processor.prepareToPlay (sampleRate, 512);
    open.processor.releaseResources();
    unchanged ("after release");

    open.processor.prepareToPlay (sampleRate, 512);
    setParameter (open.processor, "delayEnabled", 0.0f);
    processInBlocks (open.processor, noise (2, 4096, 6), 512); // longer than the 25 ms fade
    unchanged ("switched off");
}
