#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace vd::test
{

/** Runs `step` over and over on a thread of its own, as an audio device or a host's
    worker would, until `stop` or the destructor. The destructor stops and joins the
    thread, so a test that ends early (a fatal assertion returns from it) still joins
    before what the thread uses goes away. Declare it after everything `step` touches. */
class RepeatingThread
{
public:
    explicit RepeatingThread (std::function<void()> step);
    ~RepeatingThread();

    /** Asks the thread to finish its current step and waits for it; later calls do nothing. */
    void stop();

    /** Steps completed so far. */
    int64_t getSteps() const noexcept   { return steps.load(); }

private:
    std::function<void()> step;
    std::atomic<bool> running { true };
    std::atomic<int64_t> steps { 0 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RepeatingThread)
};

} // namespace vd::test
