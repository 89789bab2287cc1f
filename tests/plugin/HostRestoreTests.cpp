#include <gtest/gtest.h>

#include "ProcessorHarness.h"

using namespace quenmara::test;

// What a host reads back after restoring a state: the restored values, whatever raw
// values it had set before. JUCE passes a restored value on only when it reads
// differently from the current one, so a raw value that reads the same would stay.
TEST (HostRestore, EveryParameterReadsExactlyItsRestoredValue)
{
    struct StrayValue
    {
        const char* id;
        float normalised; // what the host set; it reads as the restored value
    };
    const StrayValue strayValues[] {
        { "sync", 0.26f },         // off, as restored
        { "delayEnabled", 0.74f }, // on, as restored
        { "timeL", 0.5f },         // between two 0.1 ms steps, on the restored step
        { "mode", 0.9f },          // a choice: JUCE snaps it as it arrives
    };

    juce::MemoryBlock saved;
    {
        QuenmaraAudioProcessor saving;
        for (const auto& stray : strayValues)
            setNormalised (saving, stray.id, stray.normalised);
        saving.getStateInformation (saved);
    }

    QuenmaraAudioProcessor reference;
    reference.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    QuenmaraAudioProcessor processor;
    for (const auto& stray : strayValues)
        setNormalised (processor, stray.id, stray.normalised);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    for (const auto& stray : strayValues)
    {
        // A float parameter's own round trip through its range may cost a rounding step.
        auto& p = parameter (processor, stray.id);
        EXPECT_NEAR (p.getValue(), p.convertTo0to1 (getParameter (processor, stray.id)), 1.0e-6f) << stray.id;
    }
    EXPECT_EQ (parameterValues (processor), parameterValues (reference));
}

// The preset a session remembers is the file that was loaded, not the name written inside
// it: after loading a copy of "Tape", the session reopens on the copy.
TEST (HostRestore, TheSessionRemembersTheLoadedPresetFile)
{
    TemporaryHome home;
    const auto folder = QuenmaraAudioProcessor::getUserPresetDirectory();

    QuenmaraAudioProcessor saving;
    juce::String error;
    ASSERT_TRUE (saving.saveUserPreset ("Tape", error)) << error;
    const auto copy = folder.getChildFile ("Tape copy.qmpreset");
    ASSERT_TRUE (folder.getChildFile ("Tape.qmpreset").copyFileTo (copy));
    ASSERT_TRUE (saving.loadUserPreset (copy, error)) << error;

    juce::MemoryBlock saved;
    saving.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Tape copy");

    QuenmaraAudioProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (restored.getCurrentPresetName(), "Tape copy");
}
