#pragma once

#include "framework/zuobject.h"

class ZuMox3HostDeviceServer;

namespace Tarvik {
class IHostServices;
class IHostValue;
}

// Mirror of the host's "MOX Mixer" object; its channels come with the
// mixer's own work.
class ZuMox3HostMixer : public ZuObject
{
public:
    ZuMox3HostMixer(ZuObject* owner, Tarvik::IHostValue* mixer, Tarvik::IHostServices* services,
                    ZuMox3HostDeviceServer* deviceServer);
};
