#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

// Process-wide solo server that keeps solo exclusive across mixer channels.
class ZuAudioSoloServer : public ZuSingleton<ZuAudioSoloServer, ZuObject>
{
public:
    explicit ZuAudioSoloServer(ZuObject* owner);
};
