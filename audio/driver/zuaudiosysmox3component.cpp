#include "audio/driver/zuaudiosysmox3component.h"

// The host component's audio back end joins here once it exists.
ZuAudioSysMox3Component::ZuAudioSysMox3Component(ZuObject* owner)
    : ZuAudioSys(owner)
{
    m_hostDriven = true;
}
