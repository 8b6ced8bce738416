#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace vd::test
{

/** Runs the message loop of the test's (message) thread, so timers and async calls
    fire: for a fixed time, or until a condition holds (false when it never did). */
void pumpMessagesFor (int milliseconds);
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

} // namespace vd::test
