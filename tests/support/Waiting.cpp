#include "support/Waiting.h"

#include <chrono>
#include <thread>

namespace vd::test
{

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return true;
}

} // namespace vd::test
