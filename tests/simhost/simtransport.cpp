#include "simhost/simtransport.h"

#include "simhost/simnode.h"

namespace SimHost {

namespace {

const QString kTransportInterface = QStringLiteral("IHostTransportState");

} // namespace

SimTransport::SimTransport(SimLog* log)
    : SimObject(log, QStringLiteral("transport"))
{
    answer(Tarvik::IHostTransportState::iid, static_cast<Tarvik::IHostTransportState*>(this));
    answer(Tarvik::IHostTransport::iid, static_cast<Tarvik::IHostTransport*>(this));
}

SimTransport::~SimTransport()
{
    for (SimNode* node : qAsConst(m_values))
        node->release();
}

Tarvik::tresult SimTransport::reserved(int slot)
{
    return reservedSlot(kTransportInterface, slot);
}

double SimTransport::position()
{
    logCall(kTransportInterface, QStringLiteral("position"));
    return m_position;
}

bool SimTransport::isRecording()
{
    logCall(kTransportInterface, QStringLiteral("isRecording"));
    return m_recording;
}

double SimTransport::reservedReal14()
{
    logCall(kTransportInterface, QStringLiteral("reservedReal14"));
    return m_real14;
}

double SimTransport::reservedReal15()
{
    logCall(kTransportInterface, QStringLiteral("reservedReal15"));
    return m_real15;
}

bool SimTransport::reservedFlag17()
{
    logCall(kTransportInterface, QStringLiteral("reservedFlag17"));
    return m_flag17;
}

Tarvik::FUnknown* SimTransport::findValue(const char* name)
{
    const QByteArray key(name ? name : "");
    logCall(kTransportInterface, QStringLiteral("findValue"), QString::fromUtf8(key));
    SimNode* node = m_values.value(key);
    if (!node)
        return nullptr;
    node->addRef();
    return node->unknown();
}

void SimTransport::setAnswers(double real14, double real15, bool flag17)
{
    m_real14 = real14;
    m_real15 = real15;
    m_flag17 = flag17;
}

SimNode* SimTransport::addValue(const QByteArray& name)
{
    if (SimNode* node = m_values.value(name))
        return node;
    const int before = SimObject::liveCount();
    auto* node = new SimNode(log(), QByteArrayLiteral("value"), QString::fromUtf8(name));
    m_ownObjects += SimObject::liveCount() - before;
    m_values.insert(name, node);
    return node;
}

} // namespace SimHost
