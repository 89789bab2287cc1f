#include "FileLock.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

#include "DataFolder.h"

namespace quenmara
{
namespace
{
    using Clock = std::chrono::steady_clock;

    // One mutex per lock file for the life of the process; there are only ever a few.
    std::mutex& processMutexFor (const juce::File& lockFile)
    {
        static std::mutex registryLock;
        static std::map<juce::String, std::mutex> mutexes;

        const std::scoped_lock guard (registryLock);
        return mutexes[lockFile.getFullPathName()];
    }

    // Polled like the turn across processes, rather than a timed lock: ThreadSanitizer does
    // not see the clock-based wait glibc uses for one and reports its unlock as a fault.
    std::unique_lock<std::mutex> lockBefore (std::mutex& mutex, Clock::time_point deadline)
    {
        std::unique_lock lock (mutex, std::try_to_lock);
        while (! lock.owns_lock() && Clock::now() < deadline)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            lock.try_lock();
        }
        return lock;
    }

   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // Holds the flock for as long as its descriptor stays open.
    class ProcessesTurn
    {
    public:
        ProcessesTurn (const juce::File& lockFile, Clock::time_point deadline)
            : fd (::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
        {
            // Polled rather than blocking, so that the wait has an end.
            while (fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) != 0)
            {
                if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline)
                {
                    ::close (fd);
                    fd = -1;
                }
                else
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                }
            }
        }

        ~ProcessesTurn()
        {
            if (fd >= 0)
                ::close (fd);
        }

        bool isHeld() const noexcept { return fd >= 0; }

    private:
        int fd;

        JUCE_DECLARE_NON_COPYABLE (ProcessesTurn)
    };
   #else
    class ProcessesTurn
    {
    public:
        ProcessesTurn (const juce::File& lockFile, Clock::time_point deadline)
            : lock ("Quenmara-" + juce::String::toHexString (lockFile.getFullPathName().hashCode64()))
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
            held = lock.enter (static_cast<int> (juce::jmax<juce::int64> (0, left)));
        }

        bool isHeld() const noexcept { return held; }

    private:
        juce::InterProcessLock lock;
        bool held = false;

        JUCE_DECLARE_NON_COPYABLE (ProcessesTurn)
    };
   #endif
} // namespace

// Released in the reverse order: the other processes' turn first, then this process's.
struct ScopedFileLock::Held
{
    std::unique_lock<std::mutex> inProcess;
    std::optional<ProcessesTurn> acrossProcesses;
};

ScopedFileLock::ScopedFileLock (const juce::File& lockFile, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));
    auto attempt = std::make_unique<Held>();
    attempt->inProcess = lockBefore (processMutexFor (lockFile), deadline);
    if (! attempt->inProcess.owns_lock())
        return;

    attempt->acrossProcesses.emplace (lockFile, deadline);
    if (attempt->acrossProcesses->isHeld())
        held = std::move (attempt);
}

ScopedFileLock::~ScopedFileLock() = default;

bool ScopedFileLock::isHeld() const noexcept { return held != nullptr; }

juce::File lockFileFor (const juce::File& file)
{
    return childFileNamed (file.getParentDirectory(), "." + file.getFileName() + ".lock");
}
} // namespace quenmara
