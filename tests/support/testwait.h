#pragma once

#include <functional>

// Runs the calling thread's event loop while a test waits.
namespace orvanta::test {

// Generous: a loaded machine or a sanitizer build may be slow; passing tests
// never wait this long.
constexpr int kDefaultWaitMs = 30000;

// Processes events until done() answers true or the time is up; answers done().
bool spinUntil(const std::function<bool()>& done, int timeoutMs = kDefaultWaitMs);
// Processes events for the given time.
void spinFor(int ms);

} // namespace orvanta::test
