#include "support/AllocationCounter.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

// The no-allocation tests are only as good as this counter: it must see operator new
// and JUCE's malloc-based containers, and only on the calling thread.
TEST (AllocationCounter, SeesNewAndMallocOnThisThreadOnly)
{
    if (! vd::test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    vd::test::AllocationCounter counter;
    EXPECT_EQ (counter.allocations(), 0u);

    auto vector = std::make_unique<std::vector<int>> (100);
    EXPECT_EQ (counter.allocations(), 2u);

    juce::HeapBlock<float> block (256);
    block[0] = 1.0f;
    const volatile float keep = block[0];
    juce::ignoreUnused (keep);
    EXPECT_EQ (counter.allocations(), 3u);

    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    juce::CriticalSection section;
    section.enter();
    section.exit();
    EXPECT_EQ (counter.locks(), 2u);

    std::thread other ([] { std::vector<int> elsewhere (1000); });
    const auto beforeJoin = counter.allocations();
    other.join();
    EXPECT_EQ (counter.allocations(), beforeJoin);
}
