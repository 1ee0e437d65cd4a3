#pragma once

#include "platform/zuwakeevent.h"

#include <atomic>

// Lets the mixer's meter tick rest while no meter moves: the render tells
// it of a raised peak, and only while it rests does that cost one write of
// the wake event. Lives as long as the process, so a render that outlasts
// the mixer still finds it.
class ZuMeterWake
{
public:
    static ZuMeterWake& instance();

    // Audio thread: a channel raised a meter's peak. No lock, no allocation.
    void peakRaised()
    {
        if (m_resting.load(std::memory_order_relaxed) && m_resting.exchange(false))
            m_event.raise();
    }

    // GUI thread: the tick rests from now on; a later peak raises the event.
    void rest() { m_resting.store(true); }
    // GUI thread: the tick runs again; true when it was resting.
    bool stopResting() { return m_resting.exchange(false); }
    bool isResting() const { return m_resting.load(); }

    // Readable once a peak woke the resting tick.
    int descriptor() const { return m_event.descriptor(); }
    void drain() { m_event.drain(); }

private:
    ZuMeterWake() = default;

    std::atomic<bool> m_resting{false};
    ZuWakeEvent m_event;
};
