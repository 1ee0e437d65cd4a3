#pragma once

#include "framework/zuobject.h"
#include "host/izuhostplugin.h"
#include "host/zuhostcounted.h"

// A host insert slot's device; here its plug-in part, which the plug-in
// registry hands out.
class ZuMox3InsertDevice : public ZuObject, public ZuHostCounted<IZuHostPlugin>
{
public:
    explicit ZuMox3InsertDevice(ZuObject* owner);

    IZuHostPlugin* hostPlugin() { return this; }

protected:
    ZuObject* countedObject() override { return this; }
};
