#include "framework/zupluginapplicationidle.h"

#include "framework/zupluginapplicationidleclient.h"
#include "platform/zuthreadtimer.h"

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
    if (m_client && m_timerId == 0)
        m_timerId = ZuThreadTimer::set(kPumpIntervalMs, &ZuPluginApplicationIdle::idleTimerProc);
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
    if (idle && timerId == idle->m_timerId && idle->m_client)
        idle->m_client->idle();
}
