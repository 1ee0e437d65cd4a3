/*
 * Counts connections to the host and holds one reference to the services of the first, while the
 * project and adapter calls give null or false. The reference is taken when the count leaves 0 and
 * dropped when it returns to 0, so connects and disconnects must be paired.
 */
#include "host/zumox3hostaccess.h"

#include "framework/sdkbase/ihostservices.h"
#include "framework/zumox3ihostfactory.h"

ZuMox3HostAccess::ZuMox3HostAccess(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3HostAccess"), owner)
{
    // The pointer is not kept; the destructor finds the factory again through its instance().
    new ZuMox3IHostFactory(this);
}

ZuMox3HostAccess::~ZuMox3HostAccess()
{
    // Still set only when the root is destroyed while connected.
    if (m_services)
        m_services->release();
    if (ZuMox3IHostFactory* factory = ZuMox3IHostFactory::instance())
        factory->release();
}

IZuHostProject* ZuMox3HostAccess::activeProject()
{
    return nullptr;
}

ZuHostMediaProjectAdapter* ZuMox3HostAccess::createMediaProjectAdapter()
{
    return nullptr;
}

ZuHostProjectAdapter* ZuMox3HostAccess::createProjectAdapter()
{
    return nullptr;
}

bool ZuMox3HostAccess::openProject(const QString&, const QString&)
{
    return false;
}

void ZuMox3HostAccess::connectHost(Tarvik::IHostServices* services)
{
    if (!services)
        return;
    // Tests the count before raising it: a second connection takes it from 1 to 2 and leaves the
    // first services in place.
    if (m_connections++ > 0)
        return;
    services->addRef();
    m_services = services;
}

void ZuMox3HostAccess::disconnectHost()
{
    // A call at 0 is ignored, so the count cannot go negative; from 2 it drops to 1 and the
    // services stay.
    if (m_connections == 0 || --m_connections > 0)
        return;
    if (m_services)
        m_services->release();
    m_services = nullptr;
}

IZuHostProject* ZuMox3HostAccess::mirrorForHostProject(Tarvik::IHostProjectDocument*)
{
    return nullptr;
}
