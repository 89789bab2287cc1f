#pragma once

#include <atomic>

namespace quenmara
{
// Raises one of the processor's flags (applyingFate, restoringState) for a scope and
// lowers it on every way out, exceptions included, so a failed operation can never
// leave FATE deaf or a restore stuck.
struct ScopedFlag
{
    explicit ScopedFlag (std::atomic<bool>& f) : flag (f) { flag.store (true); }
    ~ScopedFlag() { flag.store (false); }

    ScopedFlag (const ScopedFlag&) = delete;
    ScopedFlag& operator= (const ScopedFlag&) = delete;

    std::atomic<bool>& flag;
};
} // namespace quenmara
