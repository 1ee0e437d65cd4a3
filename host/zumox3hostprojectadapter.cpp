/*
 * Remembers the host project as a plain pointer without a reference, so it must outlive its use
 * here. applyMediaProject writes nothing.
 */
#include "host/zumox3hostprojectadapter.h"

#include "host/zumox3hostaccess.h"

ZuMox3HostProjectAdapter::ZuMox3HostProjectAdapter(ZuMox3HostAccess* hostAccess, IZuHostProject* project)
    : ZuHostProjectAdapter(QStringLiteral("ZuMox3HostProjectAdapter"), hostAccess)
    , m_hostProject(project)
{
}

void ZuMox3HostProjectAdapter::applyMediaProject(ZuMediaProject*, const QString&) {}
