#pragma once

#include <QtGlobal>

// High-resolution monotonic counter used for time stamps and spans: the
// monotonic clock, counted in nanoseconds.
class ZuPerformanceCounter
{
public:
    // Reads the counter; false when the clock cannot be read.
    static bool query(qint64* ticks);
    // Ticks per second of the counter.
    static qint64 frequency();
};
