#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

#include <QString>

#include <map>

class ZuMox3HostAudioClip;

namespace Tarvik {
class FUnknown;
}

// The process-wide registry of the living audio clip mirrors and their
// host clips.
class ZuMox3HostAudioClips : public ZuSingleton<ZuMox3HostAudioClips, ZuObject>
{
public:
    explicit ZuMox3HostAudioClips(ZuObject* owner);

    // Null and present clips are ignored.
    void registerClip(ZuMox3HostAudioClip* clip, Tarvik::FUnknown* hostClip);
    void unregisterClip(ZuMox3HostAudioClip* clip);
    // The first mirror, in key order, of the host clip, or null.
    ZuMox3HostAudioClip* findByHostClip(Tarvik::FUnknown* hostClip) const;
    // The host clip of the first mirror whose file has the path, or null.
    Tarvik::FUnknown* findHostClipByPath(const QString& path) const;

    // The path of a host clip's file; empty when a step fails.
    static QString hostClipPath(Tarvik::FUnknown* hostClip);

private:
    std::map<ZuMox3HostAudioClip*, Tarvik::FUnknown*> m_clips;
};
