#pragma once

#include "host/devices/zumox3device.h"

// The mirror of a cue send below a channel: its level and on switch. It
// does not follow the host's changes.
class ZuMox3FoldbackDevice : public ZuMox3Device
{
public:
    ZuMox3FoldbackDevice(ZuObject* owner, int kind, Tarvik::IHostValue* hostNode, Tarvik::FUnknown* contextSource,
                         ZuMox3Device* ownerDevice);

    void notifyChange(Tarvik::FUnknown*, std::int32_t) override {}
    // "on", else none.
    IZuHostValue* hostValue(const QString& name) override;

private:
    ZuMox3HostValue* m_on = nullptr;
};
