#pragma once

#include "host/zuhostmediapool.h"

namespace Tarvik {
class FUnknown;
class IHostServices;
}

// Mirror of a host project's media pool. Its clips come with the clip
// mirrors; until then it makes and adopts none.
class ZuMox3HostMediaPool : public ZuHostMediaPool
{
public:
    ZuMox3HostMediaPool(ZuObject* owner, Tarvik::FUnknown* hostMediaPool, Tarvik::IHostServices* services);

    IZuHostAudioClip* createClip(const QString& path, std::int64_t mediaId) override;
    IZuHostAudioClip* createClip(const QString& path) override;
    void adoptClip(IZuHostAudioClip* clip) override;
};
