#pragma once

// What the audio thread does must never allocate or take a lock: either can wait on
// another thread. A program that compiles RealtimeCounting.cpp in has the C library's
// allocation and mutex entry points replaced with counting ones, so a test can prove
// that a stretch of code on one thread did neither, whatever library it went through,
// a plug-in loaded from disk included. No JUCE here: the hosting test has its own.

#include <cstddef>

namespace quenmara::test
{
struct Counted
{
    int allocations = 0, locks = 0;
    // How many different mutexes those locks were on, and the first of them.
    int mutexes = 0;
    const void* firstMutex = nullptr;
};

// Counts only the locks that code in one loaded library or program takes (the one
// holding `anyAddressInIt`), where a thread also runs another's code: a host's own
// locks are not the plug-in's. nullptr counts every lock again. Call it while nothing
// is being counted.
void countOnlyLocksTakenBy (const void* anyAddressInIt) noexcept;

// Counting is switched on per thread: only the calling thread is counted.
void startCountingThisThread() noexcept;
Counted stopCountingThisThread() noexcept;

// Runs `work` on the calling thread with counting on, and returns what it did.
template <typename Work>
Counted count (Work&& work)
{
    startCountingThisThread();
    work();
    return stopCountingThisThread();
}

inline Counted& operator+= (Counted& total, const Counted& more) noexcept
{
    total.allocations += more.allocations;
    total.locks += more.locks;
    total.mutexes += more.mutexes;
    if (total.firstMutex == nullptr)
        total.firstMutex = more.firstMutex;
    return total;
}
} // namespace quenmara::test
