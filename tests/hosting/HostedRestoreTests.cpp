// What a host reads back after restoring a state into the built VST3 and LV2: the
// restored values, whatever it had set before. JUCE hands a restored value to a
// parameter only when it reads differently from the current one, so a raw value that a
// host set and that reads the same (an on/off switch at 0.26) would stay on show; and
// JUCE's LV2 wrapper tells the host only of values that changed.

#include <cmath>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedPlugin.h"

using namespace quenmara::hosting;

namespace
{
constexpr int blockSize = 256;

// Raw values a host may set that read the same as the ones in the state.
struct StrayValue
{
    const char* name;
    float saved, stray;
};
const StrayValue strayValues[] {
    { "Sync", 0.0f, 0.26f },         // off either way
    { "Delay Active", 1.0f, 0.74f }, // on either way
    { "Free Time L", 0.5f, 0.5f },   // between two 0.1 ms steps: saved as the step it reads
};

bool sameHostValues (juce::AudioPluginInstance& a, juce::AudioPluginInstance& b)
{
    for (int i = 0; i < a.getParameters().size(); ++i)
        if (std::abs (a.getParameters()[i]->getValue() - b.getParameters()[i]->getValue()) > 1.0e-6f)
            return false;
    return true;
}

// Blocks and messages: what carries values between host and plug-in.
void runBlocks (Format format, juce::AudioPluginInstance& instance, int rounds)
{
    for (int i = 0; i < rounds; ++i)
        settle (format, instance, blockSize, [] (const juce::XmlElement&) { return true; });
}

void checkRestoredValues (Format format)
{
    Host host (format);
    ASSERT_EQ (host.types.size(), 1) << nameOf (format) << " bundle not found";

    juce::MemoryBlock saved;
    {
        auto saving = host.create (48000.0, blockSize);
        ASSERT_NE (saving, nullptr);
        saving->prepareToPlay (48000.0, blockSize);
        for (const auto& stray : strayValues)
            setNormalised (*saving, stray.name, stray.saved);
        runBlocks (format, *saving, 4);
        saving->getStateInformation (saved);
        saving->releaseResources();
    }

    auto reference = host.create (48000.0, blockSize);
    auto restoring = host.create (48000.0, blockSize);
    ASSERT_TRUE (reference != nullptr && restoring != nullptr);
    for (auto* instance : { reference.get(), restoring.get() })
        instance->prepareToPlay (48000.0, blockSize);

    for (const auto& stray : strayValues)
        setNormalised (*restoring, stray.name, stray.stray);
    runBlocks (format, *restoring, 4); // the plug-in has the raw values now

    reference->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    restoring->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    runBlocks (format, *reference, 10);

    // The LV2 tells its host with the next blocks; give it the time it takes.
    const auto giveUp = juce::Time::getMillisecondCounter() + 3000;
    while (! sameHostValues (*restoring, *reference) && juce::Time::getMillisecondCounter() < giveUp)
        runBlocks (format, *restoring, 1);

    for (int i = 0; i < restoring->getParameters().size(); ++i)
        EXPECT_NEAR (restoring->getParameters()[i]->getValue(), reference->getParameters()[i]->getValue(), 1.0e-6f)
            << restoring->getParameters()[i]->getName (100);

    reference->releaseResources();
    restoring->releaseResources();
}
} // namespace

TEST (HostedRestore, Vst3EveryParameterReadsItsRestoredValueWhateverTheHostHadSet) { checkRestoredValues (Format::vst3); }
TEST (HostedRestore, Lv2EveryParameterReadsItsRestoredValueWhateverTheHostHadSet) { checkRestoredValues (Format::lv2); }
