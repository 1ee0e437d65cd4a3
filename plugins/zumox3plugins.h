#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"
#include "plugins/zuplugins.h"

// Process-wide catalogue of external Mox plug-ins.
class ZuMox3Plugins : public ZuPlugins, public ZuSingleton<ZuMox3Plugins, ZuObject>
{
    Q_OBJECT

public:
    explicit ZuMox3Plugins(ZuObject* owner);
};
