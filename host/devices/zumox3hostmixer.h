#pragma once

#include "framework/zufunknownobject.h"
#include "host/devices/izuhostmixer.h"

class ZuMox3ControlRoom;
class ZuMox3HostDeviceServer;

namespace Tarvik {
class IHostServices;
class IHostValue;
}

// Mirror of the host's "MOX Mixer": creates and removes its channels and
// keeps the control room mirror when the host has one. Answers with the
// device mirrors the device server keeps.
class ZuMox3HostMixer : public ZuFUnknownObject, public IZuHostMixer
{
public:
    // mixer: the "MOX Mixer" object (held with one reference while the
    // mirror lives); contextSource answers the host services.
    ZuMox3HostMixer(ZuObject* owner, Tarvik::IHostValue* mixer, Tarvik::FUnknown* contextSource,
                    ZuMox3HostDeviceServer* deviceServer);
    ~ZuMox3HostMixer() override;

    // IZuHostMixer
    IZuDevice* createInputChannel(const QString& name, const QString& text) override;
    bool removeChannel(IZuDevice* device) override;
    void enableControlRoom() override;
    IZuHostControlRoom* controlRoom() override;
    void* reservedMixerOperation() override { return nullptr; }

    ZuMox3ControlRoom* controlRoomMirror() const { return m_controlRoom; }

    // The channel type and speakers of a new input channel.
    static constexpr std::int32_t kInputChannelType = 1;
    static constexpr std::uint64_t kStereo = 0x3;

private:
    Tarvik::IHostServices* m_context = nullptr;
    Tarvik::IHostValue* m_mixer = nullptr;
    ZuMox3HostDeviceServer* m_deviceServer = nullptr;
    Tarvik::IHostValue* m_delayCompConstrained = nullptr;
    ZuMox3ControlRoom* m_controlRoom = nullptr;
};
