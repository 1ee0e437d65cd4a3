#pragma once

#include <functional>

// Runs the calling thread's event loop while a test waits.
namespace orvanta::test {

constexpr int kDefaultWaitMs = 3000;

// Processes events until done() answers true or the time is up; answers done().
bool spinUntil(const std::function<bool()>& done, int timeoutMs = kDefaultWaitMs);
// Processes events for the given time.
void spinFor(int ms);

} // namespace orvanta::test
