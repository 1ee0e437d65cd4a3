/*
 * Keeps one owner's timers in a list that does not shrink before destruction, so a key is the
 * timer's index and stays valid after a stop.
 */
#include "framework/zuobjecttimer.h"

#include "framework/zuobjectcoretimer.h"

ZuObjectTimer::ZuObjectTimer() = default;

void ZuObjectTimer::timerShot(int key)
{
    objectTimerEvent(key);
}

ZuObjectTimer::~ZuObjectTimer()
{
    const QList<ZuObjectCoreTimer*> timers = m_timers;
    m_timers.clear();
    for (ZuObjectCoreTimer* timer : timers)
        delete timer; // stops it when running
}

int ZuObjectTimer::startObjectTimer(int intervalMs, bool repeating)
{
    const int key = m_timers.size();
    auto* timer = new ZuObjectCoreTimer(key, this, repeating);
    // A failed start is not reported: the timer stays listed with id 0, so restartObjectTimers can
    // try it again.
    timer->start(intervalMs);
    m_timers.append(timer);
    return key;
}

void ZuObjectTimer::killObjectTimers(int key)
{
    for (ZuObjectCoreTimer* timer : qAsConst(m_timers)) {
        if (timer->key() == key && timer->isRunning())
            timer->stop();
    }
}

void ZuObjectTimer::restartObjectTimers(int key, int intervalMs)
{
    for (ZuObjectCoreTimer* timer : qAsConst(m_timers)) {
        // A running timer keeps its old interval; stop it with killObjectTimers first to change
        // it.
        if (timer->key() == key && !timer->isRunning())
            timer->start(intervalMs);
    }
}

void ZuObjectTimer::objectTimerEvent(int)
{
}
