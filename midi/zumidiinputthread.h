#pragma once

#include "framework/zueventthread.h"

#include <QList>

#include <mutex>

class ZuMidiDevice;
class ZuMidiEvent;

// The high-priority thread of a MIDI device: hands the queued input events
// one by one to the device's receivers, outside the queue's lock. A wake-up
// that comes while it dispatches is kept, so the queue is looked at again
// before the thread sleeps.
class ZuMidiInputThread : public ZuEventThread
{
    Q_OBJECT

public:
    // How long a stop waits for the loop.
    static constexpr unsigned kStopMs = 2000;

    explicit ZuMidiInputThread(ZuMidiDevice* device);
    // Stops the thread; events still queued are deleted undispatched.
    ~ZuMidiInputThread() override;

    // Any thread: appends the event, taking it over; the caller wakes the thread.
    void queueEvent(ZuMidiEvent* event);
    // Events waiting.
    int queuedEvents();

protected:
    void run() override;

private:
    // The first queued event, taken off the queue; null when it is empty.
    ZuMidiEvent* takeFirst();

    QList<ZuMidiEvent*> m_queue;
    std::mutex m_queueMutex;
    ZuMidiDevice* m_device = nullptr;
};
