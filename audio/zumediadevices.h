#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

// Process-wide registry of the media devices.
class ZuMediaDevices : public ZuSingleton<ZuMediaDevices, ZuObject>
{
public:
    explicit ZuMediaDevices(ZuObject* owner);
};
