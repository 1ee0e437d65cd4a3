/*
 * Joins the monotonic clock's seconds and nanoseconds into one count, so 2 s and 5 ns read as
 * 2000000005; a null pointer answers false.
 */
#include "platform/zuperformancecounter.h"

#include <ctime>

namespace {
constexpr qint64 kCounterNsPerSecond = 1000000000;
}

bool ZuPerformanceCounter::query(qint64* ticks)
{
    timespec now{};
    if (!ticks || clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    *ticks = static_cast<qint64>(now.tv_sec) * kCounterNsPerSecond + now.tv_nsec;
    return true;
}

qint64 ZuPerformanceCounter::frequency()
{
    return kCounterNsPerSecond;
}
