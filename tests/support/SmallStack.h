#pragma once

#include <cstddef>
#include <functional>
#include <pthread.h>

namespace quenmara::test
{
// The stack many hosts give the worker threads they load sessions on (and the smallest
// of those we know of): outside text must be read safely there, not only on a main
// thread's 8 MB.
inline constexpr size_t hostThreadStackBytes = 512 * 1024;

// Runs `work` on a thread of its own whose stack holds `stackBytes`, and waits for it.
// Returns false when no such thread could be started (`work` did not run). Header-only,
// so that the fuzzers can use it too.
inline bool runOnStackOf (size_t stackBytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    if (pthread_attr_init (&attributes) != 0)
        return false;

    pthread_t thread {};
    const auto entry = [] (void* argument) -> void*
    {
        (*static_cast<const std::function<void()>*> (argument))();
        return nullptr;
    };

    const bool started = pthread_attr_setstacksize (&attributes, stackBytes) == 0
                         && pthread_create (&thread, &attributes, entry, const_cast<std::function<void()>*> (&work)) == 0;
    pthread_attr_destroy (&attributes);

    if (started)
        pthread_join (thread, nullptr);

    return started;
}

inline bool runOnHostThreadStack (const std::function<void()>& work)
{
    return runOnStackOf (hostThreadStackBytes, work);
}
} // namespace quenmara::test
