#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

// Process-wide event recorder; it lives from start-up to shut-down and
// nothing records into it yet.
class ZuEventRecorder : public ZuSingleton<ZuEventRecorder, ZuObject>
{
public:
    ZuEventRecorder(ZuObject* owner, int capacity);

    // Number of events the buffer is meant to hold.
    int capacity() const { return m_capacity; }
    // Events recorded so far.
    int count() const { return m_count; }

private:
    // Kept for the recorder to come; nothing allocates or advances them yet.
    [[maybe_unused]] void* m_buffer = nullptr;
    int m_capacity = 0;
    [[maybe_unused]] int m_writePosition = 0;
    int m_count = 0;
};
