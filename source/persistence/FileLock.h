#pragma once

#include <memory>

#include <juce_core/juce_core.h>

namespace quenmara
{
// A turn at a file that several writers read and rewrite: threads and plug-in instances
// of this process and other processes (two hosts sharing the user's data folder) take
// turns through one lock file. JUCE 7.0.5's InterProcessLock will not do: it keeps its
// file in /var/tmp, and its fcntl locks belong to the whole process, so two instances in
// one host both get the turn. Here a mutex of the process comes first, then an flock on
// the lock file, which belongs to the file opened and so excludes other processes.
//
// Waits at most `timeoutMs` for the turn; isHeld() tells whether it came. No turn comes
// while the lock file cannot be created (an unwritable folder). The lock file stays
// behind: removing it would let a waiter lock a file that a newcomer no longer sees.
class ScopedFileLock
{
public:
    ScopedFileLock (const juce::File& lockFile, int timeoutMs);
    ~ScopedFileLock();

    bool isHeld() const noexcept;

private:
    struct Held;
    std::unique_ptr<Held> held;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileLock)
};

// The lock file for turns at `file`: beside it, hidden, named after it.
juce::File lockFileFor (const juce::File& file);
} // namespace quenmara
