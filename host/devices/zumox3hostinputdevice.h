#pragma once

#include "host/devices/zumox3hostdevice.h"

// The mirror of an input channel.
class ZuMox3HostInputDevice : public ZuMox3HostDevice
{
    Q_OBJECT

public:
    ZuMox3HostInputDevice(ZuObject* owner, Tarvik::IHostValue* hostNode, Tarvik::FUnknown* contextSource,
                          ZuMox3HostDeviceServer* server);
};
