/*
 * Events are appended under the queue's lock, and the loop takes them off one at a time,
 * dispatches each and deletes it, sleeping once the queue is empty.
 */
#include "midi/zumidiinputthread.h"

#include "midi/zumididevice.h"
#include "midi/zumidievent.h"

ZuMidiInputThread::ZuMidiInputThread(ZuMidiDevice* device)
    : ZuEventThread(nullptr), m_device(device)
{
    setObjectName(QStringLiteral("ZuMidiInputThread"));
}

ZuMidiInputThread::~ZuMidiInputThread()
{
    // The loop uses the queue and the device, so it has to end before the members go.
    stopThread(kStopMs);
    waitForLoopEnd();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    qDeleteAll(m_queue);
    m_queue.clear();
}

void ZuMidiInputThread::queueEvent(ZuMidiEvent* event)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.append(event);
}

int ZuMidiInputThread::queuedEvents()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

ZuMidiEvent* ZuMidiInputThread::takeFirst()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.isEmpty() ? nullptr : m_queue.takeFirst();
}

void ZuMidiInputThread::run()
{
    while (isActive()) {
        waitForWakeUp(kWaitForever);
        // Looking at the active flag before each event lets a stop cut in while events are still
        // queued.
        while (isActive()) {
            ZuMidiEvent* event = takeFirst();
            if (!event)
                break;
            if (m_device)
                m_device->dispatchMidiEvent(event);
            delete event;
        }
    }
    markLoopEnded();
}
