/*
 * Keeps a list of dependents and calls each one when the host reports a device change. The list
 * may change while the calls run, because a dependent can register or remove others from inside
 * its callback.
 */
#include "simhost/simdevicemanager.h"

#include "host/hostapi/idevicedependent.h"
#include "simhost/simlog.h"

namespace SimHost {

namespace {

const QString kDevicesInterface = QStringLiteral("IHostDeviceManager");

} // namespace

SimDeviceManager::SimDeviceManager(SimLog* log)
    : SimObject(log, QStringLiteral("devices"))
{
    answer(Tarvik::IHostDeviceManager::iid, static_cast<Tarvik::IHostDeviceManager*>(this));
}

Tarvik::tresult SimDeviceManager::addDependent(Tarvik::IDeviceDependent* dependent)
{
    logCall(kDevicesInterface, QStringLiteral("addDependent"));
    if (!dependent)
        return Tarvik::kInvalidArgument;
    // A dependent is listed at most once, so it gets one call for a change and one removal is
    // enough.
    if (m_dependents.contains(dependent))
        return Tarvik::kResultFalse;
    m_dependents.append(dependent);
    return Tarvik::kResultOk;
}

Tarvik::tresult SimDeviceManager::removeDependent(Tarvik::IDeviceDependent* dependent)
{
    logCall(kDevicesInterface, QStringLiteral("removeDependent"));
    return m_dependents.removeOne(dependent) ? Tarvik::kResultOk : Tarvik::kResultFalse;
}

void SimDeviceManager::changed(Tarvik::FUnknown* device, std::int32_t message)
{
    // The loop runs over a copy, which stays valid if a callback changes the list. With A, B and C
    // listed, if A removes B then B fails the contains check and is skipped, while a D added by A
    // waits for the next change.
    const QVector<Tarvik::IDeviceDependent*> dependents = m_dependents;
    for (Tarvik::IDeviceDependent* dependent : dependents) {
        if (!m_dependents.contains(dependent))
            continue;
        // The entry is written before the call, so whatever the dependent logs in response comes
        // after it.
        if (log())
            log()->add(SimLog::Direction::ToModule, QStringLiteral("d"), QStringLiteral("IDeviceDependent"),
                       QStringLiteral("devicesChanged"), QString::number(message));
        dependent->devicesChanged(device, message);
    }
}

} // namespace SimHost
