/*
 * Marks the system as host-driven before its device is made, and closes that device first on
 * destruction.
 */
#include "audio/driver/zuaudiosysmox3component.h"

#include "audio/driver/zumox3componentaudio.h"

ZuAudioSysMox3Component::ZuAudioSysMox3Component(ZuObject* owner)
    : ZuAudioSys(owner)
{
    m_hostDriven = true;
    setDevice(new ZuMox3ComponentAudio(this, this));
}

ZuAudioSysMox3Component::~ZuAudioSysMox3Component()
{
    closeDevice();
}
