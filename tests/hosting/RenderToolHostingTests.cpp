// quenmara-render against the built VST3: the same input at the same settings and the same
// FATE seed, rendered by the tool and by the plug-in through JUCE's hosting, gives the
// same samples, to the bit. Only the built tool and the bundle on disk are used.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <sndfile.h>

#include "BlockFeeder.h"
#include "HostedPlugin.h"
#include "render/RenderBlock.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// The BBD character's output depends on where block boundaries fall, so the plug-in gets
// the blocks the tool gives its engine.
constexpr int blockSize = quenmara::render::renderBlockFrames;
constexpr double sampleRate = 48000.0;

struct Samples
{
    int channels = 0;
    std::vector<float> interleaved;
    juce::int64 frames() const { return static_cast<juce::int64> (interleaved.size()) / std::max (1, channels); }
};

// Decaying noise bursts, different per channel, then silence.
Samples input (int channels)
{
    Samples s { channels, {} };
    juce::Random random (99);
    for (int i = 0; i < static_cast<int> (0.6 * sampleRate); ++i)
        for (int c = 0; c < channels; ++c)
        {
            const auto age = i % 12000;
            s.interleaved.push_back (age < 2400 ? std::exp (-age / 400.0f) * (random.nextFloat() - 0.5f) : 0.0f);
        }
    return s;
}

bool writeFloatWav (const juce::File& file, const Samples& s)
{
    SF_INFO info {};
    info.channels = s.channels;
    info.samplerate = static_cast<int> (sampleRate);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (handle == nullptr)
        return false;
    sf_writef_float (handle, s.interleaved.data(), s.frames());
    return sf_close (handle) == 0;
}

Samples readWav (const juce::File& file)
{
    SF_INFO info {};
    Samples s;
    if (auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info))
    {
        s.channels = info.channels;
        s.interleaved.resize (static_cast<size_t> (info.frames * info.channels));
        sf_readf_float (handle, s.interleaved.data(), info.frames);
        sf_close (handle);
    }
    return s;
}

struct TempoPlayHead : juce::AudioPlayHead
{
    explicit TempoPlayHead (double beatsPerMinute) : bpm (beatsPerMinute) {}
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setBpm (bpm);
        return position;
    }
    double bpm;
};

// A setting as the tool's --set takes it and as a host sets it, normalised.
struct Setting
{
    const char* toolArgument; // "id=value"
    const char* hostName;
    float normalised;
};

struct Case
{
    const char* name;
    int channels;
    int seed;
    float chaos;
    std::vector<Setting> settings;
    double tempo; // 0: none given, the plug-in's 120
};

using quenmara::hosting::parameterNamed;
using quenmara::hosting::setNormalised;

float hostValue (juce::AudioPluginInstance& instance, const juce::String& name)
{
    auto* parameter = parameterNamed (instance, name);
    return parameter != nullptr ? parameter->getValue() : -1.0f;
}

// Delivers the plug-in's messages (its FATE roll runs on the message thread) and feeds it
// blocks, which carry the host's changes to it, until `done`. The delay is switched off
// meanwhile, so the blocks leave its state untouched.
bool settle (juce::AudioPluginInstance& instance, const std::function<bool()>& done, bool processBlocks = true)
{
    juce::AudioBuffer<float> silence (instance.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (! done())
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        if (processBlocks)
        {
            silence.clear();
            instance.processBlock (silence, midi);
        }
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

Samples renderWithPlugin (const Case& c, const Samples& dry, juce::int64 frames)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, QUENMARA_VST3_BUNDLE);
    EXPECT_EQ (types.size(), 1);
    if (types.size() != 1)
        return {};
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    if (instance == nullptr)
        return {};

    const auto set = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioPluginInstance::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    EXPECT_TRUE (instance->setBusesLayout (layout));
    TempoPlayHead playHead (c.tempo);
    if (c.tempo > 0.0)
        instance->setPlayHead (&playHead);
    instance->prepareToPlay (sampleRate, blockSize);

    // The settings first, with BBD Tone at 0, which no roll ever leaves it at: a tone above
    // 0 afterwards shows that the roll has come.
    setNormalised (*instance, "Chaos", c.chaos);
    for (const auto& setting : c.settings)
        setNormalised (*instance, setting.hostName, setting.normalised);
    setNormalised (*instance, "BBD Tone", 0.0f);
    EXPECT_TRUE (settle (*instance, [&] { return hostValue (*instance, "BBD Tone") == 0.0f; }));
    setNormalised (*instance, "Fate", static_cast<float> (c.seed) / 9999.0f);
    EXPECT_TRUE (settle (*instance, [&] { return hostValue (*instance, "BBD Tone") > 0.0f; })) << "FATE did not roll";

    // The delay on, without a block in between, then a fresh start as the tool makes one.
    setNormalised (*instance, "Delay Active", 1.0f);
    EXPECT_TRUE (settle (*instance, [&] { return hostValue (*instance, "Delay Active") == 1.0f; }, false));
    instance->releaseResources();
    instance->prepareToPlay (sampleRate, blockSize);

    Samples wet { c.channels, quenmara::test::processInBlocks (*instance, dry.interleaved, c.channels, frames, blockSize) };
    instance->releaseResources();
    return wet;
}

const Case cases[] {
    { "stereo BBD, free times", 2, 1234, 0.7f,
      { { "mode=bbd", "Delay Mode", 1.0f }, { "sync=off", "Sync", 0.0f }, { "mix=60", "Mix", 0.6f } }, 0.0 },
    { "mono Digital, synced", 1, 77, 0.3f, { { "mix=100", "Mix", 1.0f } }, 0.0 },
    { "stereo BBD, synced at 92 BPM, linked", 2, 9999, 1.0f, { { "mode=bbd", "Delay Mode", 1.0f }, { "link=on", "Link L/R", 1.0f } }, 92.0 },
};
} // namespace

TEST (RenderToolHosting, TheToolRendersWhatTheVst3RendersAtTheSameSettingsAndSeed)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenmara-render-hosting", {}, false);
    ASSERT_TRUE (folder.createDirectory().wasOk());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto dry = input (c.channels);
        const auto inputFile = folder.getChildFile (juce::String (c.channels) + "ch.wav");
        ASSERT_TRUE (writeFloatWav (inputFile, dry));

        juce::StringArray command { QUENMARA_RENDER_TOOL, inputFile.getFullPathName(), "--out", folder.getFullPathName(), "--fate",
                                    juce::String (c.seed), "--chaos", juce::String (c.chaos * 100.0f), "--tail", "2", "--force", "--quiet" };
        for (const auto& setting : c.settings)
            command.addArray ({ "--set", setting.toolArgument });
        if (c.tempo > 0.0)
            command.addArray ({ "--tempo", juce::String (c.tempo) });

        juce::ChildProcess tool;
        ASSERT_TRUE (tool.start (command));
        const auto said = tool.readAllProcessOutput();
        ASSERT_TRUE (tool.waitForProcessToFinish (60000));
        ASSERT_EQ (tool.getExitCode(), 0u) << said;

        const auto rendered = readWav (folder.getChildFile (juce::String (c.channels) + "ch_fate" + juce::String (c.seed).paddedLeft ('0', 4) + ".wav"));
        ASSERT_EQ (rendered.channels, c.channels);
        ASSERT_GT (rendered.frames(), dry.frames());

        const auto hosted = renderWithPlugin (c, dry, rendered.frames());
        ASSERT_EQ (hosted.interleaved.size(), rendered.interleaved.size());
        const auto mismatch = std::mismatch (rendered.interleaved.begin(), rendered.interleaved.end(), hosted.interleaved.begin());
        if (mismatch.first != rendered.interleaved.end())
        {
            const auto index = mismatch.first - rendered.interleaved.begin();
            ADD_FAILURE() << "first difference at frame " << index / c.channels << ", channel " << index % c.channels << ": tool "
                          << *mismatch.first << ", VST3 " << *mismatch.second;
        }
    }
    folder.deleteRecursively();
}
