#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

// The process-wide registry of the host's audio clip mirrors; the clips
// register with it once they are mirrored.
class ZuMox3HostAudioClips : public ZuSingleton<ZuMox3HostAudioClips, ZuObject>
{
public:
    explicit ZuMox3HostAudioClips(ZuObject* owner);
};
