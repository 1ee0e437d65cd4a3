#pragma once

#include "framework/izuobjecttimerclient.h"

#include <QList>

class ZuObjectCoreTimer;

// Gives a class window-less timers that call objectTimerEvent with a small
// key on the thread that started them, from that thread's event loop.
class ZuObjectTimer : public IZuObjectTimerClient
{
public:
    ZuObjectTimer();
    // Forwards the key to objectTimerEvent.
    void timerShot(int key) override;
    // Stops and deletes every timer of this owner.
    virtual ~ZuObjectTimer();

    ZuObjectTimer(const ZuObjectTimer&) = delete;
    ZuObjectTimer& operator=(const ZuObjectTimer&) = delete;

    // Starts a timer; its key is the number of timers started before it
    // (0, 1, 2 ...; stopped ones still count). A timer that cannot start keeps
    // its key and never fires.
    int startObjectTimer(int intervalMs, bool repeating);
    // Stops the running timers with that key; they keep their place.
    void killObjectTimers(int key);
    // Starts the stopped timers with that key again, at the interval.
    void restartObjectTimers(int key, int intervalMs);

protected:
    // A timer of this owner has elapsed; empty here.
    virtual void objectTimerEvent(int key);

private:
    QList<ZuObjectCoreTimer*> m_timers; // owned, in creation order
};
