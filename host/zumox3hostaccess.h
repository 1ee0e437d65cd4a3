#pragma once

#include "framework/zusingleton.h"
#include "host/zuhostaccess.h"

// Process-wide root of the mirror of a Mox host's project.
class ZuMox3HostAccess : public ZuSingleton<ZuMox3HostAccess, ZuHostAccess>
{
public:
    explicit ZuMox3HostAccess(ZuObject* owner);
};
