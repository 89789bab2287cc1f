// The tool against the plug-in's own processor in this process, fed as a host feeds it:
// the input and then silence in blocks of one size, mono through the mono layout. The
// built VST3 is compared the same way by the hosting test; this one needs no bundle.

#include <gtest/gtest.h>

#include "BlockFeeder.h"
#include "RenderTestSupport.h"
#include "plugin/QuenmaraAudioProcessor.h"
#include "render/ParameterStore.h"
#include "render/RenderBlock.h"

namespace
{
struct Case
{
    const char* name;
    int channels;
    double seconds; // not a whole number of blocks, so a block holds the end of the input and the start of the tail
    std::vector<std::string> options;
};

// The processor with the settings `options` give the tool, rendered over `frames`.
quenmara::test::Audio renderWithProcessor (const Case& c, const quenmara::test::Audio& dry, juce::int64 frames)
{
    quenmara::render::ParameterStore store;
    juce::String error;
    EXPECT_TRUE (store.set ("delayEnabled", "on", {}, error));
    std::optional<int> seed;
    for (size_t i = 0; i + 1 < c.options.size(); i += 2)
    {
        const juce::String option (c.options[i]), value (c.options[i + 1]);
        if (option == "--fate")
            seed = value.getIntValue();
        else
            EXPECT_TRUE (store.set (value.upToFirstOccurrenceOf ("=", false, false), value.fromFirstOccurrenceOf ("=", false, false), {}, error)) << error;
    }
    if (seed)
        store.roll (*seed);

    QuenmaraAudioProcessor processor;
    for (const auto* id : quenmara::parameterIdsInOrder)
        processor.apvts.getParameter (id)->setValueNotifyingHost (store.find (id)->getValue());

    const auto layout = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    EXPECT_TRUE (processor.setBusesLayout ({ { layout }, { layout } }));
    constexpr auto blockSize = quenmara::render::renderBlockFrames;
    processor.prepareToPlay (dry.sampleRate, blockSize);

    return { c.channels, dry.sampleRate, quenmara::test::processInBlocks (processor, dry.samples, c.channels, frames, blockSize) };
}

TEST (RenderEquivalence, TheToolRendersWhatTheProcessorRenders)
{
    const Case cases[] {
        { "stereo BBD, rolled", 2, 0.6, { "--fate", "1234", "--set", "chaos=70", "--set", "mode=bbd" } },
        { "mono Digital, rolled", 1, 0.55, { "--fate", "77", "--set", "chaos=30", "--set", "mix=100" } },
        { "stereo Digital, ping-pong", 2, 0.31, { "--set", "pingPong=on", "--set", "sync=off", "--set", "timeL=40" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        quenmara::test::ScratchFolder scratch;
        const auto dry = quenmara::test::bursts (c.channels, c.seconds);
        quenmara::test::writeAudio (scratch / "dry.wav", dry);

        auto arguments = c.options;
        arguments.insert (arguments.end(), { scratch.argument ("dry.wav"), "--out", scratch.argument ("out"), "--tail", "2", "--quiet" });
        const auto run = quenmara::test::runTool (arguments);
        ASSERT_EQ (run.status, 0) << run.err;
        const auto written = quenmara::test::filesIn (scratch / "out");
        ASSERT_EQ (written.size(), 1);
        const auto rendered = quenmara::test::readAudio (scratch / ("out/" + written[0]));

        const auto expected = renderWithProcessor (c, dry, rendered.frames());
        ASSERT_EQ (rendered.samples.size(), expected.samples.size());
        const auto [tool, processor] = std::mismatch (rendered.samples.begin(), rendered.samples.end(), expected.samples.begin());
        EXPECT_EQ (tool, rendered.samples.end()) << "first difference at frame " << (tool - rendered.samples.begin()) / c.channels;
    }
}
} // namespace
