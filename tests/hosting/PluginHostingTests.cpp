// Loads the built VST3 and LV2 bundles through JUCE's own plug-in hosting, the way a
// host would, and checks that what comes up is Quenmara with its 22 parameters.
// This program has its own copy of JUCE (with hosting switched on) and never links
// the plug-in's code: it only sees the bundles on disk.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "TemporaryHome.h"

namespace
{
const juce::StringArray expectedParameterNames {
    "Delay Active", "Invoke Delay With Sortil", "Fate", "Chaos", "Mix", "Delay Mode", "Sync", "Link L/R",
    "Division L", "Division R", "Free Time L", "Free Time R", "Feedback", "Width", "High Pass", "Low Pass",
    "Ping Pong", "BBD Age", "BBD Drive", "BBD Noise", "BBD Mod", "BBD Tone"
};

// LV2 hosts list parameters by their symbols rather than in the plug-in's order, so
// only VST3 can be held to the order.
void checkInstance (juce::AudioPluginFormat& format, const juce::PluginDescription& description, bool inHostOrder)
{
    EXPECT_EQ (description.name, "Quenmara");
    EXPECT_EQ (description.manufacturerName, "Corvanthe Audio");
    EXPECT_FALSE (description.isInstrument);

    juce::String error;
    auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    juce::StringArray names;
    for (auto* parameter : instance->getParameters())
        if (parameter->getName (100) != "Bypass") // some wrappers add their own
            names.add (parameter->getName (100));
    auto expected = expectedParameterNames;
    if (! inHostOrder)
    {
        names.sort (false);
        expected.sort (false);
    }
    EXPECT_EQ (names.joinIntoString (","), expected.joinIntoString (","));

    // A block of audio passes through without disturbing anything.
    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), 512);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.5f); // the delay starts switched off
    instance->releaseResources();
}
} // namespace

TEST (PluginHosting, Vst3BundleLoadsWithItsParameters)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, QUENMARA_VST3_BUNDLE);
    ASSERT_EQ (types.size(), 1) << QUENMARA_VST3_BUNDLE;
    checkInstance (format, *types[0], true);
}

TEST (PluginHosting, Lv2BundleLoadsWithItsParameters)
{
    juce::LV2PluginFormat format;
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (QUENMARA_LV2_FOLDER), true, false);
    ASSERT_TRUE (uris.contains (QUENMARA_LV2_URI)) << uris.joinIntoString (" ");

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, QUENMARA_LV2_URI);
    ASSERT_EQ (types.size(), 1);
    checkInstance (format, *types[0], false);
}

int main (int argc, char** argv)
{
    // The hosted plug-in reads and writes its data folder: keep it off the real one.
    quenmara::test::TemporaryHome home;

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
