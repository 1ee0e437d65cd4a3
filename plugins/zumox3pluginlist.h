#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

// Process-wide catalogue document of the external Mox plug-ins.
class ZuMox3PluginList : public ZuSingleton<ZuMox3PluginList, ZuObject>
{
public:
    explicit ZuMox3PluginList(ZuObject* owner);
};
