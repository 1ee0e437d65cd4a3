#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

// Process-wide catalogue of external Mox plug-ins.
class ZuMox3Plugins : public ZuSingleton<ZuMox3Plugins, ZuObject>
{
public:
    explicit ZuMox3Plugins(ZuObject* owner);
};
