#pragma once

#include "framework/zuobject.h"

#include <QList>

class IZuDevice;
class IZuHostDeviceListener;

namespace Tarvik {
class FUnknown;
class IHostServices;
}

// Mirror of the host's mixer channels. It exists so that project mirrors
// are made; the devices themselves come with the device mirrors, so until
// then it has none and its rescans, removals and notifications do nothing.
class ZuMox3HostDeviceServer : public ZuObject
{
public:
    ZuMox3HostDeviceServer(ZuObject* owner, Tarvik::IHostServices* services);

    void addDeviceListener(IZuHostDeviceListener* listener);
    void removeDeviceListener(IZuHostDeviceListener* listener);
    QList<IZuDevice*> devices() const;

    void rescan();
    void removeAllDevices();
    void hostDeviceChanged(Tarvik::FUnknown* hostObject, std::int32_t message);
};
