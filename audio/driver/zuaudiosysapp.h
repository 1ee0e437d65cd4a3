#pragma once

#include "audio/driver/zuaudiosys.h"

class IAudioClient;
class ZuAbstractAudio;

// The audio system of the stand-alone application.
class ZuAudioSysApp : public ZuAudioSys
{
public:
    // Makes the driver device for a new stand-alone audio system; may answer
    // null for no device.
    using DeviceFactory = ZuAbstractAudio* (*)(IAudioClient* client);

    explicit ZuAudioSysApp(ZuObject* owner = nullptr);

    // Replaces the built-in driver device of every later stand-alone audio
    // system (null restores it), so tests can run with or without a driver.
    static void setDeviceFactory(DeviceFactory factory);
};
