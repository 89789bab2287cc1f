// Loads the built VST3 and LV2 bundles through JUCE's own plug-in hosting, the way a
// host would, and checks that what comes up is Quenmara with its 22 parameters, filed
// under a delay category and with the right labels on its choices.
// This program has its own copy of JUCE (with hosting switched on) and never links
// the plug-in's code: it only sees the bundles on disk.

#include <algorithm>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "BareXServer.h"
#include "TemporaryHome.h"

namespace juce
{
// JUCE's own per-platform queue pump; this program has no JUCE application to run a
// message loop for it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
const juce::StringArray expectedParameterNames {
    "Delay Active", "Invoke Delay With Sortil", "Fate", "Chaos", "Mix", "Delay Mode", "Sync", "Link L/R",
    "Division L", "Division R", "Free Time L", "Free Time R", "Feedback", "Width", "High Pass", "Low Pass",
    "Ping Pong", "BBD Age", "BBD Drive", "BBD Noise", "BBD Mod", "BBD Tone"
};

// What a host's generic controls and automation lanes show for the enumerated
// parameters: the label at the default, and the value behind another label. The LV2
// host reads both from the scale points in the bundle's Turtle, the VST3 host asks the
// plug-in.
struct ChoiceCase
{
    const char* name;
    const char* textAtDefault;
    const char* otherText;
    float otherValue;
};

const ChoiceCase choiceCases[] {
    { "Division L", "1/8", "1 BAR", 1.0f },
    { "Division R", "1/4", "1/32 D", 1.0f / 14.0f },
    { "Delay Mode", "Digital", "BBD", 1.0f },
    { "Sync", "On", "Off", 0.0f },
};

void checkChoiceTexts (juce::AudioPluginInstance& instance)
{
    for (const auto& c : choiceCases)
    {
        SCOPED_TRACE (c.name);
        const auto& parameters = instance.getParameters();
        const auto found = std::find_if (parameters.begin(), parameters.end(),
                                         [&] (auto* p) { return p->getName (100) == c.name; });
        ASSERT_NE (found, parameters.end());
        auto& parameter = **found;
        EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 100), juce::String (c.textAtDefault));
        EXPECT_NEAR (parameter.getValueForText (c.otherText), c.otherValue, 1.0e-6f);
        EXPECT_EQ (parameter.getText (c.otherValue, 100), juce::String (c.otherText));
    }
}

// LV2 hosts list parameters by their symbols rather than in the plug-in's order, so
// only VST3 can be held to the order. The category is what a host's browser files
// the plug-in under.
void checkInstance (juce::AudioPluginFormat& format, const juce::PluginDescription& description, bool inHostOrder,
                    const juce::String& category)
{
    EXPECT_EQ (description.name, "Quenmara");
    EXPECT_EQ (description.manufacturerName, "Corvanthe Audio");
    EXPECT_EQ (description.category, category);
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
    checkChoiceTexts (*instance);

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

void runMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

// The plug-in remembers its window size here whenever its editor closes.
juce::File editorSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Corvanthe/Quenmara/QuenmaraSettings.json");
}

// A host's audio callback: feeds the instance block after block on a thread of its
// own until it goes out of scope.
class AudioRunner
{
public:
    explicit AudioRunner (juce::AudioPluginInstance& p) : instance (p)
    {
        instance.prepareToPlay (48000.0, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioRunner()
    {
        running = false;
        thread.join();
        instance.releaseResources();
    }

    std::atomic<int> blocks { 0 };

private:
    static constexpr int blockSize = 256;

    void run()
    {
        juce::AudioBuffer<float> buffer (juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        while (running)
        {
            buffer.clear();
            buffer.setSample (0, 0, 0.25f);
            {
                const juce::ScopedLock lock (instance.getCallbackLock());
                instance.processBlock (buffer, midi);
            }
            ++blocks;
            juce::Thread::sleep (5);
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> running { true };
    std::thread thread;
};

// Opens the plug-in's editor in a real window and closes it again, several times,
// while audio runs, the way a user clicking a host's plug-in button does.
void openAndCloseEditorWhileAudioRuns (juce::AudioPluginFormat& format, const juce::PluginDescription& description)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, 48000.0, 256, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (instance->hasEditor());

    {
        AudioRunner audio (*instance);

        for (int round = 0; round < 4; ++round)
        {
            editorSettingsFile().deleteFile();

            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr) << "round " << round;
            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
            editor->setVisible (true);

            // The window takes the plug-in editor's own size once it is up: the
            // skin's 1200 x 925 on a first opening, not some generic list of sliders.
            for (int wait = 0; wait < 100 && editor->getWidth() != 1200; ++wait)
                runMessagesFor (20);
            EXPECT_EQ (editor->getWidth(), 1200) << "round " << round;
            EXPECT_EQ (editor->getHeight(), 925) << "round " << round;
            runMessagesFor (150);

            editor.reset();
            runMessagesFor (50);

            // Closing the plug-in's editor remembered its size: it really was open.
            EXPECT_TRUE (editorSettingsFile().existsAsFile()) << "round " << round;
        }

        EXPECT_GT (audio.blocks.load(), 20);
    }

    EXPECT_EQ (instance->getActiveEditor(), nullptr);
}
} // namespace

TEST (PluginHosting, Vst3BundleLoadsWithItsParameters)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, QUENMARA_VST3_BUNDLE);
    ASSERT_EQ (types.size(), 1) << QUENMARA_VST3_BUNDLE;
    checkInstance (format, *types[0], true, "Fx|Delay");
}

TEST (PluginHosting, Vst3EditorOpensAndClosesWhileAudioRuns)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, QUENMARA_VST3_BUNDLE);
    ASSERT_EQ (types.size(), 1);
    openAndCloseEditorWhileAudioRuns (format, *types[0]);
}

TEST (PluginHosting, Lv2BundleLoadsWithItsParameters)
{
    juce::LV2PluginFormat format;
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (QUENMARA_LV2_FOLDER), true, false);
    ASSERT_TRUE (uris.contains (QUENMARA_LV2_URI)) << uris.joinIntoString (" ");

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, QUENMARA_LV2_URI);
    ASSERT_EQ (types.size(), 1);
    checkInstance (format, *types[0], false, "Delay Plugin");
}

TEST (PluginHosting, Lv2EditorOpensAndClosesWhileAudioRuns)
{
    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (QUENMARA_LV2_FOLDER), true, false);
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, QUENMARA_LV2_URI);
    ASSERT_EQ (types.size(), 1);
    openAndCloseEditorWhileAudioRuns (format, *types[0]);
}

int main (int argc, char** argv)
{
    // The hosted plug-in reads and writes its data folder: keep it off the real one.
    quenmara::test::TemporaryHome home;
    // Editors open in real windows; xvfb-run's server has no window manager.
    quenmara::test::prepareBareXServer();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
