#include "zutestaudiosys.h"

#include "zutestaudio.h"

ZuTestAudioSys::ZuTestAudioSys(bool hostDriven, int inputs, int outputs)
{
    m_hostDriven = hostDriven;
    setDevice(new ZuTestAudio(this, inputs, outputs));
}

ZuTestAudioSys::~ZuTestAudioSys()
{
    closeDevice();
}

ZuTestAudio* ZuTestAudioSys::testDevice() const
{
    return static_cast<ZuTestAudio*>(device());
}
