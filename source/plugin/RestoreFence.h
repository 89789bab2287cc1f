#pragma once

#include <atomic>
#include <cstdint>

#include <juce_core/juce_core.h>

namespace quenmara
{
// Lets a host's state restore end a FATE roll in progress, whichever thread each runs
// on, so that once the restore returns every parameter holds the restored value.
//
// A roll takes a ticket before it reads its seed and makes each write through the
// fence. A restore moves the fence on when it begins and again when it ends, both under
// the lock that every write holds: a write with an older ticket is refused, and one
// already under way finishes before the restore replaces anything, so no write of an
// ended roll can land after the restored values. A ticket taken while a restore runs is
// refused too, since the restore moves the fence again as it ends, and no write lands
// while a restore runs.
//
// Message thread and the host's state thread only; the audio thread never comes here.
class RestoreFence
{
public:
    using Ticket = std::uint64_t;

    Ticket takeTicket() const noexcept { return generation.load(); }

    // Runs `write` unless a restore has begun since `ticket` was taken; returns whether
    // it ran.
    template <typename Write>
    bool writeUnlessRestored (Ticket ticket, Write&& write)
    {
        const juce::ScopedLock sl (lock);
        if (generation.load() != ticket || restoresUnderWay > 0)
            return false;

        write();
        return true;
    }

    // Holds the fence for the length of a restore. The lock is re-entrant, so a restore
    // that a host starts from inside a roll's own write (on the same thread) ends it too.
    class Restore
    {
    public:
        explicit Restore (RestoreFence& f) : fence (f)
        {
            fence.lock.enter();
            fence.generation.fetch_add (1);
            ++fence.restoresUnderWay;
        }

        ~Restore()
        {
            --fence.restoresUnderWay;
            fence.generation.fetch_add (1);
            fence.lock.exit();
        }

        Restore (const Restore&) = delete;
        Restore& operator= (const Restore&) = delete;

    private:
        RestoreFence& fence;
    };

private:
    std::atomic<Ticket> generation { 0 };
    juce::CriticalSection lock;
    // Touched under the lock only, so a write finds a restore under way only when it is
    // made on the restoring thread itself (a roll's write from inside a host callback).
    int restoresUnderWay = 0;
};
} // namespace quenmara
