#pragma once

#include "host/media/zuhostmediapool.h"

namespace Tarvik {
class FUnknown;
class IHostMediaPool;
class IHostServices;
}

class ZuMox3HostAudioClip;

// Mirror of a host project's media pool: makes clip mirrors for local
// audio files and takes clips into the host's pool.
class ZuMox3HostMediaPool : public ZuHostMediaPool
{
public:
    // hostMediaPool: the project's pool object (held); the services give
    // the pool interface that makes clips.
    ZuMox3HostMediaPool(ZuObject* owner, Tarvik::FUnknown* hostMediaPool, Tarvik::IHostServices* services);
    ~ZuMox3HostMediaPool() override;

    IZuHostAudioClip* createClip(const QString& path, std::int64_t mediaId) override;
    IZuHostAudioClip* createClip(const QString& path) override;
    // Hands the clip to the host's pool and keeps it (once, one reference).
    void adoptClip(IZuHostAudioClip* clip) override;

    // A known path gives a new mirror of its host clip; otherwise the file
    // is imported into a new host clip. Null when a step fails.
    ZuMox3HostAudioClip* createClipMirror(const QString& path, std::int64_t mediaId);

    QList<ZuMox3HostAudioClip*> adoptedClips() const { return m_clips; }

private:
    // A new host clip of the imported file, with one reference, or null.
    Tarvik::FUnknown* importClip(const QString& path);

    QList<ZuMox3HostAudioClip*> m_clips;
    Tarvik::FUnknown* m_hostPool = nullptr;
    Tarvik::IHostMediaPool* m_poolInterface = nullptr;
};
