/*
 * Waits without fixed sleeps. waitUntil tests its condition, then dispatches one pending message
 * or sleeps a millisecond, until the deadline; pumpMessagesFor is the same wait with a condition
 * that never holds.
 */
#include "support/Waiting.h"

#include <juce_events/juce_events.h>

namespace juce::detail
{
    // JUCE's own single step of the Linux message loop (what runDispatchLoopUntil uses).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace vd::test
{

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    const auto onMessageThread = juce::MessageManager::getInstanceWithoutCreating() != nullptr
                              && juce::MessageManager::getInstance()->isThisTheMessageThread();

    while (! condition())
    {
        // The last word belongs to the condition, so one that came true during the final sleep or
        // message still counts.
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return condition();

        if (! onMessageThread || ! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void pumpMessagesFor (int milliseconds)
{
    waitUntil ([] { return false; }, milliseconds);
}

bool passesOnSomeAttempt (const std::function<bool()>& attempt, int attempts)
{
    for (int i = 0; i < attempts; ++i)
        if (attempt())
            return true;

    return false;
}

bool runInRealTime (double blockMs, const std::function<bool (int64_t)>& block, int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (int64_t index = 0;; ++index)
    {
        // Due times count from the start, not from the previous block, so delays do not add up:
        // with 10 ms blocks, block 3 is due at 30 ms even if block 2 ran late.
        const auto wait = start + (double) index * blockMs - juce::Time::getMillisecondCounterHiRes();

        if (wait >= 1.0)
            juce::Thread::sleep ((int) wait);

        if (block (index))
            return true;

        if (juce::Time::getMillisecondCounterHiRes() - start > timeoutMs)
            return false;
    }
}

} // namespace vd::test
