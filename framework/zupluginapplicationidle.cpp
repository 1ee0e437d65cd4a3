#include "framework/zupluginapplicationidle.h"

#include "framework/zuapplicationbase.h"
#include "framework/zupluginapplicationidleclient.h"
#include "platform/zuthreadtimer.h"

#include <QThread>

namespace {

// Touched only on the GUI thread that runs the entry points.
ZuPluginApplicationIdle* idleObject = nullptr;

} // namespace

ZuPluginApplicationIdle::ZuPluginApplicationIdle()
{
    idleObject = this;
}

ZuPluginApplicationIdle::~ZuPluginApplicationIdle()
{
    if (m_timerId != 0) {
        ZuThreadTimer::kill(m_timerId);
        m_timerId = 0;
    }
    if (idleObject == this)
        idleObject = nullptr;
}

ZuPluginApplicationIdle* ZuPluginApplicationIdle::instance()
{
    return idleObject;
}

void ZuPluginApplicationIdle::setClient(ZuPluginApplicationIdleClient* client)
{
    if (m_client)
        return;
    m_client = client;
    if (m_client && m_timerId == 0) {
        m_intervalMs = kPumpIntervalMs;
        m_timerId = ZuThreadTimer::set(m_intervalMs, &ZuPluginApplicationIdle::idleTimerProc);
    }
}

void ZuPluginApplicationIdle::removeClient(ZuPluginApplicationIdleClient* client)
{
    if (client != m_client)
        return;
    m_client = nullptr;
    if (m_timerId != 0) {
        ZuThreadTimer::kill(m_timerId);
        m_timerId = 0;
    }
}

void ZuPluginApplicationIdle::idleTimerProc(void*, unsigned, quintptr timerId, quint32)
{
    ZuPluginApplicationIdle* idle = idleObject;
    if (!idle || timerId != idle->m_timerId || !idle->m_client)
        return;
    idle->m_client->idle();
    // The client's idle may have removed it, or the object.
    idle = idleObject;
    if (!idle || idle->m_timerId == 0)
        return;
    idle->setInterval(restsNow() ? kRestingIntervalMs : kPumpIntervalMs);
}

bool ZuPluginApplicationIdle::restsNow()
{
    // Inside a host a Qt loop runs only for a modal box, and the host's own
    // loop takes over the moment it closes: the pump keeps its pace there.
    return ZuApplicationBase::applicationMode() == ZuApplicationBase::kModeStandAlone
        && QThread::currentThread()->loopLevel() > 0;
}

void ZuPluginApplicationIdle::setInterval(unsigned intervalMs)
{
    if (intervalMs == m_intervalMs)
        return;
    ZuThreadTimer::kill(m_timerId);
    m_intervalMs = intervalMs;
    m_timerId = ZuThreadTimer::set(m_intervalMs, &ZuPluginApplicationIdle::idleTimerProc);
}
