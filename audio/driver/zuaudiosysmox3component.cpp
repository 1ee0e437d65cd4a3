#include "audio/driver/zuaudiosysmox3component.h"

#include "audio/driver/zupluginaudio.h"

ZuAudioSysMox3Component::ZuAudioSysMox3Component(ZuObject* owner)
    : ZuAudioSys(owner)
{
    m_hostDriven = true;
    setDevice(new ZuPluginAudio(this));
}

ZuAudioSysMox3Component::~ZuAudioSysMox3Component()
{
    closeDevice();
}
