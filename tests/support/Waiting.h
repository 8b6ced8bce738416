#pragma once

#include <functional>

namespace vd::test
{

/** Polls `condition` every 2 ms until it holds or `timeoutMs` have passed; returns
    whether it held. Threads that run in real time are waited for this way, with
    generous timeouts, never with fixed sleeps. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

} // namespace vd::test
