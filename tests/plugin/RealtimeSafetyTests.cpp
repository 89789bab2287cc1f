// What the audio thread does must never allocate or take a lock: either can wait on
// another thread. This program replaces the C library's allocation and mutex entry
// points with counting ones, so a test can prove that a stretch of code on one thread
// did neither, whatever library it went through.

#include <atomic>
#include <cstdlib>
#include <thread>

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include "ProcessorHarness.h"

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// Counting is switched on per thread: only the thread under test is counted.
thread_local bool countingThisThread = false;
std::atomic<int> allocations { 0 }, locks { 0 };

void noteAllocation() noexcept
{
    if (countingThisThread)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

void noteLock() noexcept
{
    if (countingThisThread)
        locks.fetch_add (1, std::memory_order_relaxed);
}

template <typename Function>
Function realFunction (const char* name) noexcept
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

struct Counted
{
    int allocations = 0, locks = 0;
};

// Runs `work` on the calling thread with counting on, and returns what it did.
template <typename Work>
Counted count (Work&& work)
{
    const auto allocationsBefore = allocations.load(), locksBefore = locks.load();
    countingThisThread = true;
    work();
    countingThisThread = false;
    return { allocations.load() - allocationsBefore, locks.load() - locksBefore };
}
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* memory, size_t size)
{
    noteAllocation();
    return __libc_realloc (memory, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr || size == 0 ? 0 : ENOMEM;
}

void free (void* memory)
{
    // Giving memory back can take the allocator's lock just as taking it can.
    if (memory != nullptr)
        noteAllocation();
    __libc_free (memory);
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    static const auto real = realFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    noteLock();
    return real (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    static const auto real = realFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    noteLock();
    return real (mutex);
}
}

using namespace quenmara::test;

TEST (RealtimeSafety, TheCountersSeeAllocationsAndLocks)
{
    // Without this, a test below could pass because nothing was being counted.
    std::mutex mutex;
    const auto counted = count ([&]
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto* memory = std::malloc (64);
        std::free (memory);
        juce::String text ("built on the heap, long enough to need memory of its own");
    });
    EXPECT_GE (counted.locks, 1);
    EXPECT_GE (counted.allocations, 3);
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
                {
                    inAutomation.allocations += automation.allocations;
                    inAutomation.locks += automation.locks;
                }

                for (int block = 0; block < 8; ++block) // 85 ms: past every fade and glide
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < 512; ++i)
                            buffer.setSample (ch, i, random.nextFloat() - 0.5f);

                    const auto counted = count ([&] { processor.processBlock (buffer, midi); });
                    inBlocks.allocations += counted.allocations;
                    inBlocks.locks += counted.locks;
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
            const auto f = count ([&] { setParameter (processor, "fate", static_cast<float> (100 + i)); });
            const auto v = count ([&] { setParameter (processor, "invoke", static_cast<float> (i % 2)); });
            fate.allocations += f.allocations;
            fate.locks += f.locks;
            invoke.allocations += v.allocations;
            invoke.locks += v.locks;
        }
    });
    audio.join();

    EXPECT_EQ (fate.allocations, invoke.allocations);
    EXPECT_EQ (fate.locks, invoke.locks);
    EXPECT_EQ (processor.pendingFateSeed.load(), 149) << "the newest seed waits for the message thread";
}
