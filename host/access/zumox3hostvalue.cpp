/*
 * Wraps one host value node: reads and writes go straight to the node, and changes come back
 * through notifyChange as the hostValueChanged signal. The constructor registers with the host's
 * update handler and detach undoes it, on destruction or when the node announces its end. Without
 * a node, writes do nothing and reads give zero, false or no action.
 */
#include "host/access/zumox3hostvalue.h"

#include "framework/sdkbase/iupdatehandler.h"
#include "framework/zufunknownobject.h"
#include "host/hostapi/ihostvalue.h"
#include "host/access/hostinterface.h"

#include <cmath>

ZuMox3HostValue::ZuMox3HostValue(ZuObject* owner, const QString& name, Tarvik::FUnknown* hostNode,
                                 Tarvik::FUnknown* contextSource, bool)
    : ZuObject(QStringLiteral("ZuMox3HostValue"), owner)
    , m_context(queryHost<Tarvik::IHostServices>(contextSource))
    , m_valueName(name)
    , m_hostNode(queryHost<Tarvik::IHostValue>(hostNode))
{
    // The object name is the same for every instance; the name passed in is kept apart in
    // m_valueName.
    setObjectName(QStringLiteral("ZuMox3HostValue"));
    if (!m_hostNode)
        return;
    if (auto* handler = hostService<Tarvik::IUpdateHandler>(m_context)) {
        handler->registerDependent(m_hostNode, this);
        handler->release();
    }
}

ZuMox3HostValue::~ZuMox3HostValue()
{
    detach();
    releaseInterface(m_hostNode);
    releaseInterface(m_context);
}

void ZuMox3HostValue::detach()
{
    // Makes repeated calls harmless: a node that announced its end is already gone when the
    // destructor calls again.
    if (!m_hostNode)
        return;
    auto* handler = hostService<Tarvik::IUpdateHandler>(m_context);
    // Without a handler the node stays held, and the destructor releases it.
    if (!handler)
        return;
    handler->unregisterDependent(m_hostNode, this);
    handler->release();
    releaseInterface(m_hostNode);
}

void ZuMox3HostValue::setValue(double value, bool, int extra)
{
    if (m_hostNode)
        m_hostNode->setValue(value, true, extra);
}

double ZuMox3HostValue::value()
{
    return m_hostNode ? m_hostNode->getValue() : 0.0;
}

float ZuMox3HostValue::floatValue()
{
    return m_hostNode ? m_hostNode->getFloatValue() : 0.0f;
}

void ZuMox3HostValue::setFloatValue(float value)
{
    if (!m_hostNode)
        return;
    const float current = m_hostNode->getFloatValue();
    // An equal value is not written again: 0.5 over 0.5 is skipped. If either side is NaN the
    // write goes through.
    if (current == value && !std::isnan(current) && !std::isnan(value))
        return;
    m_hostNode->setFloatValue(value, true);
}

void ZuMox3HostValue::connectListener(QObject* receiver)
{
    // Matched by name at run time, so the receiver must declare a slot with exactly this
    // signature.
    if (receiver)
        connect(this, SIGNAL(hostValueChanged(IZuHostValue*)), receiver, SLOT(hostValueChanged(IZuHostValue*)));
}

void ZuMox3HostValue::disconnectListener(QObject* receiver)
{
    // A null receiver means all receivers of this signal.
    if (receiver)
        disconnect(this, SIGNAL(hostValueChanged(IZuHostValue*)), receiver, SLOT(hostValueChanged(IZuHostValue*)));
    else
        disconnect(this, SIGNAL(hostValueChanged(IZuHostValue*)), nullptr, nullptr);
}

void ZuMox3HostValue::hostAction(int code)
{
    if (m_hostNode)
        m_hostNode->passAction(code);
}

bool ZuMox3HostValue::hostQuery(int code)
{
    return m_hostNode && m_hostNode->passQuery(code);
}

QString ZuMox3HostValue::name()
{
    return m_valueName;
}

Tarvik::tresult ZuMox3HostValue::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    return ZuFUnknownObject::queryDependent(this, iid, obj);
}

void ZuMox3HostValue::notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message)
{
    // The query yields the same interface as m_hostNode, so the two pointers can be compared.
    auto* changed = queryHost<Tarvik::IHostValue>(changedObject);
    if (!changed)
        return;
    if (changed == m_hostNode) {
        // The reference from the query is held until the end, so the node outlives the release
        // inside detach.
        if (message == kDestroyedMessage || message == kWillDestroyMessage)
            detach();
        else
            emit hostValueChanged(this);
    }
    changed->release();
}

std::int32_t ZuMox3HostValue::sdkAddRef()
{
    return ++m_sdkCount;
}

std::int32_t ZuMox3HostValue::sdkRelease()
{
    // Kept in a local because m_sdkCount is gone after the delete.
    const std::int32_t left = --m_sdkCount;
    if (left == 0)
        delete this;
    return left;
}
