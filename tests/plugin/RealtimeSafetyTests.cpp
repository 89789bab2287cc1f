// The audio thread of the plug-in in this program: its blocks, and the automation that
// reaches it there (RealtimeCounting.h has how the counting is done).

#include <mutex>
#include <thread>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "ProcessorHarness.h"
#include "RealtimeCounting.h"

using namespace quenmara::test;

TEST (RealtimeSafety, TheCountersSeeAllocationsAndLocks)
{
    // Without this, a test below could pass because nothing was being counted.
    std::mutex mutex;
    const auto counted = count ([&]
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Held in a volatile, or the compiler drops a pair it can see is unused.
        void* volatile memory = std::malloc (64);
        std::free (memory);
        juce::String text ("built on the heap, long enough to need memory of its own");
    });
    EXPECT_GE (counted.locks, 1);
    EXPECT_GE (counted.allocations, 3);

    // The hosting test tells the wrapper's one lock from any other by the mutexes.
    std::mutex other;
    const auto threeOnTwo = count ([&]
    {
        { const std::lock_guard<std::mutex> lock (mutex); }
        { const std::lock_guard<std::mutex> lock (other); }
        { const std::lock_guard<std::mutex> lock (mutex); }
    });
    EXPECT_EQ (threeOnTwo.locks, 3);
    EXPECT_EQ (threeOnTwo.mutexes, 2);

    // Locks told apart by the library that takes them: these are this program's own.
    const auto lockHere = [&] { const std::lock_guard<std::mutex> lock (mutex); };
    countOnlyLocksTakenBy (reinterpret_cast<const void*> (&startCountingThisThread));
    const auto ours = count (lockHere);
    countOnlyLocksTakenBy (dlsym (RTLD_DEFAULT, "gnu_get_libc_version"));
    const auto theCLibrarys = count (lockHere);
    countOnlyLocksTakenBy (nullptr);
    EXPECT_EQ (ours.locks, 1);
    EXPECT_EQ (theCLibrarys.locks, 0);
}

// The audio thread of a host: blocks in every mode and setting, across the off/on
// fade, with FATE, sync and the times automated from that same thread.
TEST (RealtimeSafety, TheAudioThreadNeitherAllocatesNorLocks)
{
    QuenmaraAudioProcessor processor;
    setParameter (processor, "delayEnabled", 1.0f);
    processor.prepareToPlay (48000.0, 512);

    struct Step
    {
        const char* id;
        float value;
    };
    const Step program[] {
        { "sync", 1.0f },    { "mode", 1.0f },     { "bbdMod", 0.8f },       { "bbdNoise", 0.5f },
        { "sync", 0.0f },    { "timeL", 730.0f },  { "timeR", 2.0f },        { "pingPong", 1.0f },
        { "link", 1.0f },    { "fate", 4242.0f },  { "delayEnabled", 0.0f }, { "timeL", 20.0f },
        { "mix", 0.9f },     { "delayEnabled", 1.0f }, { "mode", 0.0f },     { "width", 0.0f },
        { "feedback", 0.9f }, { "sync", 1.0f },    { "divisionL", 14.0f },   { "fate", 17.0f },
    };

    Counted inBlocks, inAutomation;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (5);

        for (int round = 0; round < 3; ++round)
            for (const auto& step : program)
            {
                const auto automation = count ([&] { setParameter (processor, step.id, step.value); });
                if (std::string (step.id) != "fate") // fate is measured against a baseline below
                    inAutomation += automation;

                for (int block = 0; block < 8; ++block) // 85 ms: past every fade and glide
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < 512; ++i)
                            buffer.setSample (ch, i, random.nextFloat() - 0.5f);

                    inBlocks += count ([&] { processor.processBlock (buffer, midi); });
                }
            }
    });
    audio.join();

    EXPECT_EQ (inBlocks.allocations, 0);
    EXPECT_EQ (inBlocks.locks, 0);
}

// JUCE itself takes a lock to tell a parameter's listeners of a change, whichever
// parameter it is; what we add for fate must add nothing to that.
TEST (RealtimeSafety, AutomatingFateCostsNoMoreThanAParameterNobodyListensTo)
{
    QuenmaraAudioProcessor processor;
    Counted fate, invoke;
    std::thread audio ([&]
    {
        for (int i = 0; i < 50; ++i)
        {
            fate += count ([&] { setParameter (processor, "fate", static_cast<float> (100 + i)); });
            invoke += count ([&] { setParameter (processor, "invoke", static_cast<float> (i % 2)); });
        }
    });
    audio.join();

    EXPECT_EQ (fate.allocations, invoke.allocations);
    EXPECT_EQ (fate.locks, invoke.locks);
    EXPECT_EQ (processor.pendingFateSeed.load(), 149) << "the newest seed waits for the message thread";
}
