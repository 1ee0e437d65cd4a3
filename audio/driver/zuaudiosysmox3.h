#pragma once

#include "audio/driver/zuaudiosys.h"

// The audio system of application mode 2; it has no driver device.
class ZuAudioSysMox3 : public ZuAudioSys
{
public:
    explicit ZuAudioSysMox3(ZuObject* owner = nullptr);
};
