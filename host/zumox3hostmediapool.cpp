/*
 * Gives null from both createClip forms, so callers must cope with having no clip. The host pool
 * and services are not kept.
 */
#include "host/zumox3hostmediapool.h"

ZuMox3HostMediaPool::ZuMox3HostMediaPool(ZuObject* owner, Tarvik::FUnknown*, Tarvik::IHostServices*)
    : ZuHostMediaPool(owner)
{
}

IZuHostAudioClip* ZuMox3HostMediaPool::createClip(const QString&, std::int64_t)
{
    return nullptr;
}

IZuHostAudioClip* ZuMox3HostMediaPool::createClip(const QString&)
{
    return nullptr;
}

void ZuMox3HostMediaPool::adoptClip(IZuHostAudioClip*) {}
