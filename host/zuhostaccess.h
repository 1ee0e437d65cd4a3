#pragma once

#include "framework/zuobject.h"

// Host-independent root of the access to the host's project.
class ZuHostAccess : public ZuObject
{
public:
    ZuHostAccess(const QString& name, ZuObject* owner);
};
