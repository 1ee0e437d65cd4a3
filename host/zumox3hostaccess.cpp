#include "host/zumox3hostaccess.h"

ZuMox3HostAccess::ZuMox3HostAccess(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3HostAccess"), owner)
{
}
