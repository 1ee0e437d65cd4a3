#include "zutestaudiosys.h"

#include "audio/zumediadevices.h"
#include "zutestaudio.h"

ZuTestAudioSys::ZuTestAudioSys(bool hostDriven, int inputs, int outputs)
{
    if (!ZuMediaDevices::instance())
        m_devices = new ZuMediaDevices(nullptr);
    m_hostDriven = hostDriven;
    setDevice(new ZuTestAudio(this, inputs, outputs));
}

ZuTestAudioSys::~ZuTestAudioSys()
{
    // The device leaves the registry when it is deleted, so it goes first.
    closeDevice();
    if (m_devices)
        m_devices->release();
}

ZuTestAudio* ZuTestAudioSys::testDevice() const
{
    return static_cast<ZuTestAudio*>(device());
}
