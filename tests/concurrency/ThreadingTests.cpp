// The plug-in as a busy host drives it: the host saves and restores the state on a
// thread of its own, the audio thread processes and automates parameters, and the
// message thread draws cards, steps the history, reloads the deck, saves and loads
// presets and rolls FATE, all at once. In the ordinary build this checks that nothing
// breaks or deadlocks; built with ThreadSanitizer (make tsan) it checks every access
// that two threads share.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "ProcessorHarness.h"

using namespace quenmara::test;

TEST (Threading, StateSaveAndRestoreWhileTheMessageAndAudioThreadsWork)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    setParameter (processor, "delayEnabled", 1.0f);

    // A state from another instance to restore over and over.
    juce::MemoryBlock otherState;
    {
        QuenmaraAudioProcessor other;
        setParameter (other, "mix", 0.8f);
        other.drawNextSortil();
        other.getStateInformation (otherState);
    }

    constexpr int rounds = 150;
    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };

    std::thread host ([&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            processor.setStateInformation (i % 2 == 0 ? otherState.getData() : saved.getData(),
                                           static_cast<int> (i % 2 == 0 ? otherState.getSize() : saved.getSize()));
            restores.fetch_add (1);
        }
    });

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const char* automated[] { "fate", "sync", "timeL", "mode", "feedback", "divisionL" };
        for (int i = 0; ! stop.load(); ++i)
        {
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);
            auto& p = parameter (processor, automated[i % 6]);
            p.setValueNotifyingHost (static_cast<float> ((i * 37) % 100) / 100.0f);
            processor.processBlock (buffer, midi);
        }
    });

    // The message thread: what the editor and its timer do.
    juce::String error;
    for (int i = 0; restores.load() < rounds; ++i)
    {
        processor.drawNextSortil();
        processor.deck.stepBack();
        processor.deck.stepForward();
        if (i % 10 == 0)
            processor.deck.loadFromFile (SortilDeck::getUserIdeasFile(), error, true, false);
        if (i % 7 == 0)
            processor.saveUserPreset ("Busy " + juce::String (i % 3), error);
        if (i % 7 == 3 && ! processor.getUserPresets().isEmpty())
            processor.loadUserPreset (processor.getUserPresets()[0], error);
        if (i % 5 == 0)
            processor.applyFateToParameters (i);
        processor.setSavedEditorSize (960 + i % 700, 740 + i % 500);
        processor.getCurrentPresetName();
        processor.getCurrentSortilId();
        dispatchPendingMessages();
    }

    stop = true;
    host.join();
    audio.join();

    // Whatever the interleaving, the instance is whole: a card on show and a state that
    // restores into a fresh instance.
    EXPECT_TRUE (processor.getCurrentSortilId().isNotEmpty());
    juce::MemoryBlock finalState;
    processor.getStateInformation (finalState);
    QuenmaraAudioProcessor fresh;
    fresh.setStateInformation (finalState.getData(), static_cast<int> (finalState.getSize()));
    EXPECT_EQ (fresh.getCurrentSortilId(), processor.getCurrentSortilId());
}
