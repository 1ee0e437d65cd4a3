/*
 * Runs timers that need no window and routes each expiry back to its owner through one shared
 * list. A successful start puts the timer on the list and stop takes it off. The system hands
 * objectTimerProc nothing but a timer id, so it searches the list for the match.
 */
#include "framework/zuobjectcoretimer.h"

#include "framework/zuobjecttimer.h"
#include "platform/zuthreadtimer.h"

namespace {

QList<ZuObjectCoreTimer*>& runningTimers()
{
    static QList<ZuObjectCoreTimer*> timers;
    return timers;
}

} // namespace

ZuObjectCoreTimer::ZuObjectCoreTimer(int key, ZuObjectTimer* owner, bool repeating)
    : m_key(key), m_owner(owner), m_repeating(repeating)
{
}

ZuObjectCoreTimer::~ZuObjectCoreTimer()
{
    if (isRunning())
        stop();
}

bool ZuObjectCoreTimer::start(int intervalMs)
{
    if (isRunning())
        return true;
    // A negative interval such as -5 becomes 0; cast straight to unsigned it would be a delay of
    // weeks.
    m_timerId = ZuThreadTimer::set(unsigned(qMax(0, intervalMs)), objectTimerProc);
    if (m_timerId == 0)
        return false;
    runningTimers().append(this);
    return true;
}

void ZuObjectCoreTimer::stop()
{
    ZuThreadTimer::kill(m_timerId);
    m_timerId = 0;
    runningTimers().removeAll(this);
}

int ZuObjectCoreTimer::key() const
{
    return m_key;
}

ZuObjectTimer* ZuObjectCoreTimer::owner() const
{
    return m_owner;
}

quintptr ZuObjectCoreTimer::timerId() const
{
    return m_timerId;
}

bool ZuObjectCoreTimer::isRepeating() const
{
    return m_repeating;
}

bool ZuObjectCoreTimer::isRunning() const
{
    return m_timerId != 0;
}

const QList<ZuObjectCoreTimer*>& ZuObjectCoreTimer::registry()
{
    return runningTimers();
}

void objectTimerProc(void*, unsigned, quintptr timerId, quint32)
{
    // Walks a copy, because timerShot may start, stop or delete timers and so change the list
    // mid-loop.
    const QList<ZuObjectCoreTimer*> pass = runningTimers();
    for (ZuObjectCoreTimer* timer : pass) {
        // A callback earlier in this pass may have stopped or deleted it.
        if (!runningTimers().contains(timer) || timer->timerId() != timerId)
            continue;
        // Owner and key are read up front, and the timer is not touched after timerShot, which may
        // delete it.
        ZuObjectTimer* owner = timer->owner();
        const int key = timer->key();
        // A single-shot timer stops at its expiry and calls its owner once.
        if (!timer->isRepeating())
            timer->stop();
        owner->timerShot(key);
    }
}
