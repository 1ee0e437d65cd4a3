#pragma once

#include "audio/driver/zuaudiosys.h"

// The audio system of the module inside a host: the host drives the blocks
// and owns the driver choice, so no driver setting is read or written.
class ZuAudioSysMox3Component : public ZuAudioSys
{
public:
    // Owns the host component's driver device.
    explicit ZuAudioSysMox3Component(ZuObject* owner = nullptr);
    ~ZuAudioSysMox3Component() override;
};
