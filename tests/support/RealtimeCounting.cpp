/*
 * Defines the allocation functions and two pthread mutex calls in the program itself, so that
 * callers in the program and in loaded libraries bind to these versions. Each wrapper tallies into
 * thread-local state while its thread's flag is up, then hands over to the C library.
 * startCountingThisThread clears the tally and raises the flag; stopCountingThisThread lowers it
 * and returns a copy. The caller address range is shared by all threads, so it has to be set
 * before counting starts.
 */
#include "RealtimeCounting.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <iterator>

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <pthread.h>

// glibc also exports its allocator under these names. Calling them directly avoids a dlsym lookup,
// which may itself allocate and so re-enter the wrappers.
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
// Thread-local, so that other threads' work never shows in a count. The program's own
// (static) thread-local storage exists before any code runs on a thread, so reading it
// here cannot allocate.
thread_local bool counting = false;
// The mutexes field also tells how many entries of mutexesSeen are in use, so resetting this tally
// empties that list without touching it.
thread_local quenmara::test::Counted counted;
// The distinct mutexes seen, as far as there is room to remember them.
thread_local const void* mutexesSeen[16];

void noteAllocation() noexcept
{
    if (counting)
        ++counted.allocations;
}

// The address range of the library whose locks are counted; empty counts all.
std::atomic<std::uintptr_t> imageStart { 0 }, imageEnd { 0 };

bool isCountedCaller (const void* caller) noexcept
{
    const auto start = imageStart.load (std::memory_order_relaxed);
    const auto address = reinterpret_cast<std::uintptr_t> (caller);
    return start == 0 || (address >= start && address < imageEnd.load (std::memory_order_relaxed));
}

// The count of different mutexes is exact up to 16. Past that, a mutex that found no slot is
// counted again at each lock.
void noteLock (const void* mutex, const void* caller) noexcept
{
    if (! counting || ! isCountedCaller (caller))
        return;

    ++counted.locks;
    const auto seen = std::min (counted.mutexes, static_cast<int> (std::size (mutexesSeen)));
    if (std::find (mutexesSeen, mutexesSeen + seen, mutex) != mutexesSeen + seen)
        return;

    if (seen < static_cast<int> (std::size (mutexesSeen)))
        mutexesSeen[seen] = mutex;
    if (counted.mutexes++ == 0)
        counted.firstMutex = mutex;
}

template <typename Function>
Function realFunction (const char* name) noexcept
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

namespace quenmara::test
{
void countOnlyLocksTakenBy (const void* anyAddressInIt) noexcept
{
    struct Search
    {
        std::uintptr_t address, start = 0, end = 0;
    } search { reinterpret_cast<std::uintptr_t> (anyAddressInIt) };

    if (anyAddressInIt != nullptr)
        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
        {
            auto& s = *static_cast<Search*> (data);
            std::uintptr_t low = UINTPTR_MAX, high = 0;
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD)
                    continue;
                // Segment addresses are relative to where the object was loaded, so dlpi_addr is
                // added to get real ones.
                low = std::min<std::uintptr_t> (low, info->dlpi_addr + segment.p_vaddr);
                high = std::max<std::uintptr_t> (high, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
            }
            // Returning 0 moves on to the next loaded object; any other value ends the walk.
            if (s.address < low || s.address >= high)
                return 0;
            s.start = low;
            s.end = high;
            return 1;
        }, &search);

    imageEnd.store (search.end);
    imageStart.store (search.start);
}

void startCountingThisThread() noexcept
{
    counted = {};
    counting = true;
}

Counted stopCountingThisThread() noexcept
{
    counting = false;
    return counted;
}
} // namespace quenmara::test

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
    // posix_memalign reports failure by its return value, and a null result for size 0 is not a
    // failure.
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
    // The return address has to be taken here: inside noteLock it would point into this wrapper
    // instead of the code that wants the lock.
    noteLock (mutex, __builtin_return_address (0));
    return real (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    static const auto real = realFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    // Counted before the attempt, so a try that finds the mutex busy counts too.
    noteLock (mutex, __builtin_return_address (0));
    return real (mutex);
}
}
