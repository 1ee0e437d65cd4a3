#pragma once

#include "host/devices/zumox3hostdevice.h"

// The mirror of a studio channel of the control room: talkback and meters.
class ZuMox3HostStudioChannelDevice : public ZuMox3HostDevice
{
    Q_OBJECT

public:
    ZuMox3HostStudioChannelDevice(ZuObject* owner, Tarvik::IHostValue* hostNode, Tarvik::FUnknown* contextSource,
                                  ZuMox3HostDeviceServer* server);

    // The five studio values (made when missing), else the channel's answer.
    IZuHostValue* hostValue(const QString& name) override;

private:
    // The studio value of the name, made over its member when missing;
    // null for another name or without the member.
    ZuMox3HostValue* studioValue(const QString& name);
};
