/*
 * Replaces the global new and delete with malloc-backed versions that can count, then runs a fresh
 * processor through each delay setup and expects a count of zero. Counting is on only while a
 * CountedScope lives, which is just around processBlock, so construction, prepareToPlay and
 * parameter changes may allocate freely. The flag and the counter are shared by the whole process,
 * so an allocation on another thread inside that window counts too.
 */
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "ProcessorHarness.h"

// Every allocation in this test binary goes through these, so a test can prove that a
// stretch of code allocated nothing at all.
namespace
{
// Constant-initialised, so allocations made by other static initialisers before main can already
// read it.
std::atomic<bool> countingAllocations { false };
std::atomic<int> allocationCount { 0 };

void* countedAllocation (std::size_t size)
{
    if (countingAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    // malloc may return null for zero bytes, which would look like a failure here, so at least one
    // byte is requested.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

struct CountedScope
{
    CountedScope() { countingAllocations = true; }
    ~CountedScope() { countingAllocations = false; }
};
} // namespace

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
// The sized forms end in free as well, since the memory came from malloc.
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }

using namespace quenmara::test;

TEST (RealtimeSafety, ProcessBlockNeverAllocates)
{
    struct Case { const char* name; std::initializer_list<std::pair<const char*, float>> settings; };
    const Case cases[] {
        { "digital synced", { { "sync", 1.0f } } },
        { "digital free ping-pong", { { "sync", 0.0f }, { "pingPong", 1.0f } } },
        { "bbd with wobble and hiss", { { "mode", 1.0f }, { "bbdMod", 0.8f }, { "bbdNoise", 0.5f } } },
    };

    for (const auto& c : cases)
    {
        QuenmaraAudioProcessor processor;
        setParameter (processor, "delayEnabled", 1.0f);
        for (const auto& [id, value] : c.settings)
            setParameter (processor, id, value);
        processor.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        buffer.clear();
        // A single impulse starts the signal; the buffer is not refilled afterwards, so each block
        // takes in what the previous one left there.
        buffer.setSample (0, 0, 1.0f);

        allocationCount = 0;
        for (int block = 0; block < 50; ++block)
        {
            {
                CountedScope counting;
                processor.processBlock (buffer, midi);
            }
            // Runs after the block is processed, so blocks 0 to 20 are on, 21 to 40 off and 41 to
            // 49 on again.
            if (block == 20) // switching off and on again exercises the fade and the reset
                setParameter (processor, "delayEnabled", 0.0f);
            if (block == 40)
                setParameter (processor, "delayEnabled", 1.0f);
        }
        EXPECT_EQ (allocationCount.load(), 0) << c.name;
    }
}
