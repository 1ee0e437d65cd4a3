#pragma once

#include "framework/zufunknownobject.h"
#include "host/devices/izuhostcontrolroom.h"

class ZuMox3HostDeviceServer;
class ZuMox3HostValue;

namespace Tarvik {
class IHostServices;
class IHostValue;
}

// Mirror of the host's "MOX Control Room": studio channels, talkback and
// the host value "talkbackswitch".
class ZuMox3ControlRoom : public ZuFUnknownObject, public IZuHostControlRoom
{
public:
    // controlRoom: the "MOX Control Room" object (held with one reference
    // while the mirror lives); contextSource answers the host services.
    ZuMox3ControlRoom(ZuObject* owner, Tarvik::IHostValue* controlRoom, Tarvik::FUnknown* contextSource,
                      ZuMox3HostDeviceServer* deviceServer);
    ~ZuMox3ControlRoom() override;

    // IZuHostControlRoom
    IZuDevice* createStudioChannel(const QString& name) override;
    bool removeStudioChannel(IZuDevice* device) override;
    bool canCreateStudioChannels() override;
    IZuHostValue* hostValue(const QString& name) override;
    void ensureTalkbackChannel() override;
    bool hasTalkbackChannel() override;
    IZuDevice* controlRoomChannel() override;

    // The channel type of a new studio channel.
    static constexpr std::int32_t kStudioChannelType = 3;

private:
    // The host's talkback count; 0 without the talkback interface.
    std::int32_t talkbackCount();

    Tarvik::IHostServices* m_context = nullptr;
    Tarvik::IHostValue* m_controlRoom = nullptr;
    ZuMox3HostDeviceServer* m_deviceServer = nullptr;
    Tarvik::IHostValue* m_talkback = nullptr;
    ZuMox3HostValue* m_talkbackSwitch = nullptr;
};
