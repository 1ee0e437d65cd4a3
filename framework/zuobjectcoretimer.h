#pragma once

#include <QList>
#include <QtGlobal>

class ZuObjectTimer;

// One window-less timer of a ZuObjectTimer. While running it is listed in the
// process-wide timer registry, through which objectTimerProc finds it. The
// registry has no lock: start, stop and expiry happen on the GUI thread.
class ZuObjectCoreTimer
{
public:
    ZuObjectCoreTimer(int key, ZuObjectTimer* owner, bool repeating);
    // Stops the timer when running.
    virtual ~ZuObjectCoreTimer();

    ZuObjectCoreTimer(const ZuObjectCoreTimer&) = delete;
    ZuObjectCoreTimer& operator=(const ZuObjectCoreTimer&) = delete;

    // Starts the system timer and registers; false when it could not start.
    bool start(int intervalMs);
    // Kills the system timer, clears the id and leaves the registry.
    void stop();

    // Fields.
    int key() const;
    ZuObjectTimer* owner() const;
    quintptr timerId() const;
    bool isRepeating() const;
    bool isRunning() const;

    // The running core timers of all owners.
    static const QList<ZuObjectCoreTimer*>& registry();

private:
    int m_key = 0;
    ZuObjectTimer* m_owner = nullptr; // not owned
    quintptr m_timerId = 0;           // 0 while not running
    bool m_repeating = false;
};

// The timer procedure of every core timer (window, message, timer id, time):
// calls the owner of the running core timer with that id.
void objectTimerProc(void* window, unsigned message, quintptr timerId, quint32 time);
