/*
 * Steps JUCE's message loop by hand on the calling thread, testing a condition between messages
 * until it holds or time runs out.
 */
#include "support/MessagePump.h"

namespace juce::detail
{
    // JUCE's own single step of the Linux message loop (what runDispatchLoopUntil uses).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace vd::test
{

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

    for (;;)
    {
        if (condition())
            return true;

        // Checked after the condition, so a timeout of 0 still tests it once.
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;

        // Sleeps only when nothing was dispatched.
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}

void pumpMessagesFor (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}

} // namespace vd::test
