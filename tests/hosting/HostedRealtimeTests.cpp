// The audio thread of a host that loaded the built bundles: every process call through
// the VST3 and LV2 wrappers, across the settings and after FATE rolls, allocates nothing
// and takes no lock but the wrapper's own. JUCE's wrappers take the plug-in's callback
// lock once on every call (nothing of ours takes it on another thread), so each call
// may lock once, always the same mutex, and never more.
//
// Only calls that carry no parameter change are counted: JUCE itself locks to tell a
// parameter's listeners of a change, in the host and in the plug-in alike. Only locks
// that the plug-in's library takes are counted: the host's are its own business (JUCE's
// VST3 hosting locks its MIDI event lists on every call). Allocations are counted
// whoever makes them, host included.

#include <dlfcn.h>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedPlugin.h"
#include "RealtimeCounting.h"

using namespace quenmara::hosting;
using namespace quenmara::test;

namespace
{
constexpr int blockSize = 512;

struct HostMove
{
    const char* name;
    float normalised;
};

// Every character, switch and time kind, the off/on fade, the most feedback and the
// narrowest width.
const HostMove moves[] {
    { "Delay Active", 1.0f }, { "Mix", 0.8f },        { "Delay Mode", 1.0f },   { "BBD Mod", 0.8f },
    { "BBD Noise", 0.5f },    { "Sync", 0.0f },       { "Free Time L", 0.4f },  { "Free Time R", 0.001f },
    { "Ping Pong", 1.0f },    { "Link L/R", 1.0f },   { "Delay Active", 0.0f }, { "Delay Active", 1.0f },
    { "Delay Mode", 0.0f },   { "Width", 0.0f },      { "Feedback", 1.0f },     { "Sync", 1.0f },
    { "Division L", 1.0f },
};

class AudioThread
{
public:
    AudioThread (Format f, juce::AudioPluginInstance& p) : format (f), instance (p) {}

    // Blocks that carry the move to the plug-in, uncounted.
    void deliver (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            processNoise();
    }

    // A FATE roll, seen through: the roll writes BBD Tone last and never as 0, so a 0
    // there first marks the roll still to come.
    void rollFate (int seed)
    {
        setNormalised (instance, "BBD Tone", 0.0f);
        ASSERT_TRUE (settle (format, instance, blockSize, [] (const juce::XmlElement& xml)
                             { return paramIn (xml, "bbdTone") == 0.0; }));
        setNormalised (instance, "Fate", static_cast<float> (seed) / 9999.0f);
        ASSERT_TRUE (settle (format, instance, blockSize, [&] (const juce::XmlElement& xml)
                             { return paramIn (xml, "fate") == seed && paramIn (xml, "bbdTone") > 0.0; }))
            << "FATE did not roll";
    }

    void countBlocks (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            const auto counted = count ([&] { instance.processBlock (buffer, midi); });
            ++calls;
            allocations += counted.allocations;
            if (counted.locks > 1)
                ++callsWithMoreThanOneLock;
            if (wrapperLock == nullptr)
                wrapperLock = counted.firstMutex;
            else if (counted.firstMutex != nullptr && counted.firstMutex != wrapperLock)
                ++callsOnAnotherMutex;
            fillWithNoise();
        }
    }

    int calls = 0, allocations = 0, callsWithMoreThanOneLock = 0, callsOnAnotherMutex = 0;

private:
    void fillWithNoise()
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    }

    void processNoise()
    {
        fillWithNoise();
        instance.processBlock (buffer, midi);
    }

    Format format;
    juce::AudioPluginInstance& instance;
    juce::AudioBuffer<float> buffer { channelsOf (instance), blockSize };
    juce::MidiBuffer midi;
    juce::Random random { 5 };
    const void* wrapperLock = nullptr;
};

// An address in the plug-in's own library, which the host has loaded by now.
const void* addressInPlugin (Format format)
{
    const juce::File bundle (format == Format::vst3 ? juce::String (QUENMARA_VST3_BUNDLE)
                                                    : juce::String (QUENMARA_LV2_FOLDER) + "/Quenmara.lv2");
    const auto libraries = bundle.findChildFiles (juce::File::findFiles, true, "*.so");
    if (libraries.size() != 1)
        return nullptr;

    auto* library = ::dlopen (libraries[0].getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    const auto* entry = ::dlsym (library, format == Format::vst3 ? "GetPluginFactory" : "lv2_descriptor");
    ::dlclose (library);
    return entry;
}

void checkProcessCalls (Format format)
{
    Host host (format);
    ASSERT_EQ (host.types.size(), 1) << nameOf (format) << " bundle not found";
    auto instance = host.create (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, blockSize);

    const auto* inPlugin = addressInPlugin (format);
    ASSERT_NE (inPlugin, nullptr) << "the plug-in's library is not loaded";
    struct OnlyThePluginsLocks
    {
        explicit OnlyThePluginsLocks (const void* inPlugin) { countOnlyLocksTakenBy (inPlugin); }
        ~OnlyThePluginsLocks() { countOnlyLocksTakenBy (nullptr); }
    } onlyThePluginsLocks (inPlugin);

    AudioThread audio (format, *instance);
    audio.deliver (4); // whatever the plug-in tells the host once it runs
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& move : moves)
        {
            SCOPED_TRACE (move.name);
            setNormalised (*instance, move.name, move.normalised);
            audio.deliver (2);
            audio.countBlocks (8); // 85 ms: past every fade and glide
        }

        audio.rollFate (4242 + round);
        audio.countBlocks (8);
    }
    instance->releaseResources();

    EXPECT_GT (audio.calls, 0);
    EXPECT_EQ (audio.allocations, 0) << "in " << audio.calls << " process calls";
    EXPECT_EQ (audio.callsWithMoreThanOneLock, 0) << "of " << audio.calls << " process calls";
    EXPECT_EQ (audio.callsOnAnotherMutex, 0) << "of " << audio.calls << " process calls locked another mutex than the first";
}
} // namespace

TEST (HostedRealtime, Vst3ProcessCallsNeitherAllocateNorLockBeyondTheWrapper) { checkProcessCalls (Format::vst3); }
TEST (HostedRealtime, Lv2ProcessCallsNeitherAllocateNorLockBeyondTheWrapper) { checkProcessCalls (Format::lv2); }
