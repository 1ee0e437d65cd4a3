#include "host/zumox3hostaccess.h"

#include "framework/zumox3ihostfactory.h"

ZuMox3HostAccess::ZuMox3HostAccess(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3HostAccess"), owner)
{
    new ZuMox3IHostFactory(this);
}

ZuMox3HostAccess::~ZuMox3HostAccess()
{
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
