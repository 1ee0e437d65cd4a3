#pragma once

#include "audio/driver/zuaudiosys.h"

// The audio system of the stand-alone application.
class ZuAudioSysApp : public ZuAudioSys
{
public:
    explicit ZuAudioSysApp(ZuObject* owner = nullptr);
};
