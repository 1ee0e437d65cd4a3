/*
 * Simulates a transport whose state the test sets and the plug-in reads through two interfaces of
 * the same object. Position and recording state are single fields, so both interfaces report the
 * same values and differ only in the name they are logged under. Registered slaves hear of ticks,
 * starts and stops through tellSlaves. Named values are nodes that addValue creates and findValue
 * hands out.
 */
#include "simhost/simtransport.h"

#include "host/hostapi/itransportslave.h"
#include "simhost/simnode.h"

namespace SimHost {

namespace {

const QString kTransportInterface = QStringLiteral("IHostTransportState");
const QString kReadingsInterface = QStringLiteral("IHostTransport");

} // namespace

SimTransport::SimTransport(SimLog* log)
    : SimObject(log, QStringLiteral("transport"))
{
    answer(Tarvik::IHostTransportState::iid, static_cast<Tarvik::IHostTransportState*>(this));
    answer(Tarvik::IHostTransport::iid, static_cast<Tarvik::IHostTransport*>(this));
}

// Releases the value nodes, which the transport holds; slaves are kept as plain pointers, so there
// is nothing to release for them.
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

Tarvik::tresult SimTransport::addTransportSlave(Tarvik::ITransportSlave* slave)
{
    logCall(kTransportInterface, QStringLiteral("addTransportSlave"));
    // Refusing duplicates keeps each slave in the list at most once, so it gets one call per
    // notification and a single removal ends its registration.
    if (!slave || m_slaves.contains(slave))
        return Tarvik::kResultFalse;
    m_slaves.append(slave);
    return Tarvik::kResultOk;
}

Tarvik::tresult SimTransport::removeTransportSlave(Tarvik::ITransportSlave* slave)
{
    logCall(kTransportInterface, QStringLiteral("removeTransportSlave"));
    // Removing a slave that is not registered, null included, gives kResultFalse.
    return m_slaves.removeAll(slave) > 0 ? Tarvik::kResultOk : Tarvik::kResultFalse;
}

double SimTransport::currentPosition()
{
    logCall(kReadingsInterface, QStringLiteral("currentPosition"));
    return m_position;
}

bool SimTransport::recordState()
{
    logCall(kReadingsInterface, QStringLiteral("recordState"));
    return m_recording;
}

bool SimTransport::transportFlag()
{
    logCall(kReadingsInterface, QStringLiteral("transportFlag"));
    return m_transportFlag;
}

void SimTransport::tick()
{
    tellSlaves(&Tarvik::ITransportSlave::transportIdle);
}

// Only notifies the slaves: position, recording state and transport flag stay as the test set
// them, and the same holds for stop and tick.
void SimTransport::start()
{
    tellSlaves(&Tarvik::ITransportSlave::transportStarted);
}

void SimTransport::stop()
{
    tellSlaves(&Tarvik::ITransportSlave::transportStopped);
}

void SimTransport::tellSlaves(void (Tarvik::ITransportSlave::*call)())
{
    // The copy keeps the loop valid when a slave adds or removes registrations during its call. A
    // slave added meanwhile is first told at the next notification.
    const QVector<Tarvik::ITransportSlave*> slaves = m_slaves;
    for (Tarvik::ITransportSlave* slave : slaves) {
        // With A and B registered, if A removes B during its call, B is skipped, and its pointer
        // is compared but not used.
        if (m_slaves.contains(slave))
            (slave->*call)();
    }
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
    // A null name is looked up as an empty one.
    const QByteArray key(name ? name : "");
    logCall(kTransportInterface, QStringLiteral("findValue"), QString::fromUtf8(key));
    SimNode* node = m_values.value(key);
    if (!node)
        return nullptr;
    // The caller gets its own reference and must release it; the transport keeps the one it holds.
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
    // A known name returns its existing node, so the node and the object count are not added
    // twice. The returned pointer stays the transport's; no reference is added for the caller.
    if (SimNode* node = m_values.value(name))
        return node;
    const int before = SimObject::liveCount();
    auto* node = new SimNode(log(), QByteArrayLiteral("value"), QString::fromUtf8(name));
    // Counts by difference because a node may bring further simulated objects with it: if the live
    // count goes from 10 to 12, two are added. The first reading must therefore come before the
    // node is made.
    m_ownObjects += SimObject::liveCount() - before;
    m_values.insert(name, node);
    return node;
}

} // namespace SimHost
