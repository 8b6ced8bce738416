/*
 * Wraps the C allocation functions, free and the mutex lock so that each call adds to a tally of
 * the calling thread while a counter is open there, then passes to the real function. A counter
 * keeps the tallies it found at construction and reports the difference, so nothing is reset and
 * nested counters can overlap. Sanitizer builds leave the wrappers out and the tallies stay at
 * zero, so isAvailable tells whether a zero means anything.
 */
#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstdint>
#include <dlfcn.h>
#include <pthread.h>

namespace
{
    thread_local size_t allocationsOnThisThread = 0;
    thread_local size_t freesOnThisThread = 0;
    thread_local size_t locksOnThisThread = 0;
    // A depth, not a flag: closing an inner counter takes it from 2 to 1 and the outer one goes on
    // counting.
    thread_local int openCounters = 0;

    inline void count() noexcept
    {
        if (openCounters > 0)
            ++allocationsOnThisThread;
    }
}

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define VANDREL_COUNTS_ALLOCATIONS 0
#else
 #define VANDREL_COUNTS_ALLOCATIONS 1

// glibc's own entry points: the program's malloc family and mutex lock wrap them and count.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)                     { count(); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size)           { count(); return __libc_calloc (n, size); }
    // Counts as one allocation whether the block grows, shrinks or moves, and never as a free.
    void* realloc (void* p, size_t size)           { count(); return __libc_realloc (p, size); }
    void* memalign (size_t a, size_t size)         { count(); return __libc_memalign (a, size); }
    void* aligned_alloc (size_t a, size_t size)    { count(); return __libc_memalign (a, size); }
    void free (void* p)
    {
        // Freeing null releases nothing, so it is not counted.
        if (p != nullptr && openCounters > 0)
            ++freesOnThisThread;

        __libc_free (p);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        using Lock = int (*) (pthread_mutex_t*);
        // RTLD_NEXT finds the definition after this one; a default lookup could return this
        // wrapper, which would then call itself without end.
        static const auto realLock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

        if (openCounters > 0)
            ++locksOnThisThread;

        return realLock (mutex);
    }

    int posix_memalign (void** out, size_t a, size_t size)
    {
        count();
        auto* p = __libc_memalign (a, size);

        // Failure is reported by the return value, and *out stays untouched.
        if (p == nullptr)
            return ENOMEM;

        *out = p;
        return 0;
    }
}
#endif

namespace vd::test
{

AllocationCounter::AllocationCounter()
    : start (allocationsOnThisThread), freesAtStart (freesOnThisThread), locksAtStart (locksOnThisThread)
{
    ++openCounters;
}

AllocationCounter::~AllocationCounter()                                    { --openCounters; }
size_t AllocationCounter::allocations() const                              { return allocationsOnThisThread - start; }
size_t AllocationCounter::deallocations() const                            { return freesOnThisThread - freesAtStart; }
size_t AllocationCounter::locks() const                                    { return locksOnThisThread - locksAtStart; }
bool AllocationCounter::isAvailable()                                      { return VANDREL_COUNTS_ALLOCATIONS != 0; }

} // namespace vd::test
