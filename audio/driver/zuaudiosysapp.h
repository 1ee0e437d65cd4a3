#pragma once

#include "audio/driver/zuaudiosys.h"

class IAudioClient;
class ZuAbstractAudio;
class ZuClock;

// The audio system of the stand-alone application: its driver device is the
// low-latency driver device, and the transport runs on a clock that follows
// it.
class ZuAudioSysApp : public ZuAudioSys
{
public:
    // Makes the driver device for a new stand-alone audio system; may answer
    // null for no device.
    using DeviceFactory = ZuAbstractAudio* (*)(IAudioClient* client);

    explicit ZuAudioSysApp(ZuObject* owner = nullptr);
    ~ZuAudioSysApp() override;

    // Replaces the built-in driver device of every later stand-alone audio
    // system (null restores it), so tests can run with or without a driver.
    static void setDeviceFactory(DeviceFactory factory);

    void saveSettingsAndClose(QSettings& settings) override;

private:
    // Gives the transport an inert clock again when it still runs on ours.
    void releaseClock();

    ZuClock* m_clock = nullptr;
};
