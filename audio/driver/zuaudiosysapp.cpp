#include "audio/driver/zuaudiosysapp.h"

namespace {

ZuAudioSysApp::DeviceFactory deviceFactory = nullptr;

} // namespace

// The low-latency driver device and the audio clock join here once they
// exist; until then only an installed factory gives the system a device.
ZuAudioSysApp::ZuAudioSysApp(ZuObject* owner)
    : ZuAudioSys(owner)
{
    if (deviceFactory)
        setDevice(deviceFactory(this));
}

void ZuAudioSysApp::setDeviceFactory(DeviceFactory factory)
{
    deviceFactory = factory;
}
