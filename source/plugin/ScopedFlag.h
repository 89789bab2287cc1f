#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

namespace quenmara
{
// Raised by the thread that writes parameters on the plug-in's own behalf (a FATE roll,
// a preset, INIT) for as long as it writes. Every thread sees that it is raised, but
// only the raising thread is told that a change is one of those writes: a change of
// FATE that a host makes on another thread meanwhile is the host's, and must still roll.
// One thread raises it at a time (the message thread); raising it again on that thread
// nests.
class OwnWritesFlag
{
public:
    bool load() const noexcept { return owner.load() != nullptr; }

    // Lock- and allocation-free: parameterChanged asks this on the audio thread too.
    bool isRaisedByThisThread() const noexcept
    {
        const auto raisedBy = owner.load();
        return raisedBy != nullptr && raisedBy == juce::Thread::getCurrentThreadId();
    }

private:
    friend struct ScopedFlag;

    std::atomic<juce::Thread::ThreadID> owner { nullptr };
    int depth = 0; // touched only by the owner
};

// Raises one of the processor's flags (applyingFate, restoringState) for a scope and
// lowers it on every way out, exceptions included, so a failed operation can never
// leave FATE deaf or a restore stuck.
struct ScopedFlag
{
    explicit ScopedFlag (std::atomic<bool>& f) : flag (&f) { flag->store (true); }

    explicit ScopedFlag (OwnWritesFlag& f) : ownWrites (&f)
    {
        const auto self = juce::Thread::getCurrentThreadId();
        auto expected = decltype (self) { nullptr };
        if (ownWrites->owner.compare_exchange_strong (expected, self) || expected == self)
        {
            ++ownWrites->depth;
        }
        else
        {
            // Another thread is writing for the plug-in: this thread's writes cannot be
            // marked as its own, so a FATE change among them would queue a roll.
            jassertfalse;
            ownWrites = nullptr;
        }
    }

    ~ScopedFlag()
    {
        if (flag != nullptr)
            flag->store (false);
        else if (ownWrites != nullptr && --ownWrites->depth == 0)
            ownWrites->owner.store (nullptr);
    }

    ScopedFlag (const ScopedFlag&) = delete;
    ScopedFlag& operator= (const ScopedFlag&) = delete;

private:
    std::atomic<bool>* flag = nullptr;
    OwnWritesFlag* ownWrites = nullptr;
};
} // namespace quenmara
