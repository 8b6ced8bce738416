#pragma once

#include <cstddef>

namespace vd::test
{

/** Counts mutex locks, heap allocations and frees (malloc, calloc, realloc and the aligned forms, which
    operator new and JUCE's containers all reach) made by the calling thread while
    the counter exists. Other threads are not counted. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    size_t allocations() const;
    size_t deallocations() const;

    /** pthread mutex locks (std::mutex, juce::CriticalSection) taken on this thread. */
    size_t locks() const;

    /** False in sanitizer builds, whose allocators must not be replaced. */
    static bool isAvailable();

private:
    size_t start, freesAtStart, locksAtStart;
};

} // namespace vd::test
