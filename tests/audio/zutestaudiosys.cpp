#include "zutestaudiosys.h"

#include "zutestaudio.h"

ZuTestAudioSys::ZuTestAudioSys(bool hostDriven)
{
    m_hostDriven = hostDriven;
    setDevice(new ZuTestAudio(this));
}

ZuTestAudio* ZuTestAudioSys::testDevice() const
{
    return static_cast<ZuTestAudio*>(device());
}
