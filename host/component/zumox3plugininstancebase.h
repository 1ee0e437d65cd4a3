#pragma once

#include "plugins/zupluginbaseinstance.h"

// The view-making part of a component instance inside a Mox host.
class ZuMox3PluginInstanceBase : public ZuPluginBaseInstance
{
public:
    explicit ZuMox3PluginInstanceBase(ZuObject* owner) : ZuPluginBaseInstance(owner) {}
};
