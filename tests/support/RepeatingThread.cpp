/*
 * Repeats a callback on its own thread, testing a stop flag between steps.
 */
#include "support/RepeatingThread.h"

namespace vd::test
{

RepeatingThread::RepeatingThread (std::function<void()> stepToRepeat)
    : step (std::move (stepToRepeat)),
      thread ([this]
      {
          while (running.load())
          {
              step();
              ++steps;
          }
      })
{
}

RepeatingThread::~RepeatingThread()
{
    stop();
}

void RepeatingThread::stop()
{
    // Cleared before the join, which would otherwise wait forever.
    running = false;

    if (thread.joinable())
        thread.join();
}

} // namespace vd::test
