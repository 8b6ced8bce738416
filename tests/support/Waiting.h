#pragma once

#include <cstdint>
#include <functional>

namespace vd::test
{

/** Polls `condition` until it holds or `timeoutMs` have passed; returns whether it held.
    Threads that run in real time are waited for this way, with generous timeouts, never
    with fixed sleeps. On the message thread the message loop runs meanwhile, so timers
    and asynchronous calls fire. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

/** Runs the message loop of the calling (message) thread for a fixed time. */
void pumpMessagesFor (int milliseconds);

/** For checks of what a change repaints on the display. The display exposes a window anew
    at moments of its own (mostly while it is being shown, now and then much later on a busy
    machine), and the paint that follows cannot be told from one the change asked for. A
    change repaints the same way every time, though: an `attempt` (wait for a quiet display,
    make the change, check what was painted) that failed only for an expose passes when made
    again, while one that fails for a fault fails every time. Returns whether one of
    `attempts` attempts passed. */
bool passesOnSomeAttempt (const std::function<bool()>& attempt, int attempts = 3);

/** Calls `block` for block 0, 1, 2, ... paced at one block per `blockMs` of wall time,
    as an audio device would, until it returns true or `timeoutMs` have passed; returns
    whether it did. */
bool runInRealTime (double blockMs, const std::function<bool (int64_t block)>& block, int timeoutMs);

} // namespace vd::test
