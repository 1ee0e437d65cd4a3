/*
 * Keeps the project listeners in a plain list and gives the device and connection calls empty
 * defaults, so a subclass overrides just those its host supports.
 */
#include "host/access/zuhostaccess.h"

ZuHostAccess::ZuHostAccess(const QString& name, ZuObject* owner)
    : ZuObject(name, owner)
{
}

ZuHostAccess::~ZuHostAccess() = default;

void ZuHostAccess::addDeviceListener(IZuHostDeviceListener*)
{
}

void ZuHostAccess::removeDeviceListener(IZuHostDeviceListener*)
{
}

void ZuHostAccess::addProjectListener(IZuHostProjectListener* listener)
{
    if (listener && !m_projectListeners.contains(listener))
        m_projectListeners.append(listener);
}

void ZuHostAccess::removeProjectListener(IZuHostProjectListener* listener)
{
    // Removing one entry is enough, since adding refuses duplicates; an unknown listener changes
    // nothing.
    if (listener)
        m_projectListeners.removeOne(listener);
}

QList<IZuDevice*> ZuHostAccess::hostDevices()
{
    return {};
}

void ZuHostAccess::connectHost(Tarvik::IHostServices*)
{
}

void ZuHostAccess::disconnectHost()
{
}
