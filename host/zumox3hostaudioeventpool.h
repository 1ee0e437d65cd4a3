#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

// The process-wide pool of the host's audio event mirrors; the events
// enter it once they are mirrored.
class ZuMox3HostAudioEventPool : public ZuSingleton<ZuMox3HostAudioEventPool, ZuObject>
{
public:
    explicit ZuMox3HostAudioEventPool(ZuObject* owner);
};
