/*
 * Maps clip mirrors to host clips, keyed by mirror, so a search by host clip or file path walks
 * the whole map. The registry adds no reference to either side, so an entry must be unregistered
 * before its mirror or host clip goes away. Path lookups ask the host for the current file path of
 * each entry until one matches.
 */
#include "host/media/zumox3hostaudioclips.h"

#include "host/hostapi/ihostmediapoolclip.h"
#include "host/hostapi/ihostpath.h"
#include "host/access/hostinterface.h"
#include "host/project/zumox3hostproject.h"

ZuMox3HostAudioClips::ZuMox3HostAudioClips(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3HostAudioClips"), owner)
{
}

void ZuMox3HostAudioClips::registerClip(ZuMox3HostAudioClip* clip, Tarvik::FUnknown* hostClip)
{
    if (clip)
        m_clips.emplace(clip, hostClip);
}

void ZuMox3HostAudioClips::unregisterClip(ZuMox3HostAudioClip* clip)
{
    m_clips.erase(clip);
}

ZuMox3HostAudioClip* ZuMox3HostAudioClips::findByHostClip(Tarvik::FUnknown* hostClip) const
{
    if (!hostClip)
        return nullptr;
    for (const auto& entry : m_clips) {
        if (entry.second == hostClip)
            return entry.first;
    }
    return nullptr;
}

Tarvik::FUnknown* ZuMox3HostAudioClips::findHostClipByPath(const QString& path) const
{
    if (path.isEmpty())
        return nullptr;
    for (const auto& entry : m_clips) {
        if (hostClipPath(entry.second) == path)
            return entry.second;
    }
    return nullptr;
}

QString ZuMox3HostAudioClips::hostClipPath(Tarvik::FUnknown* hostClip)
{
    auto* clip = queryHost<Tarvik::IHostMediaPoolClip>(hostClip);
    auto* file = queryHost<Tarvik::IHostPath>(clip ? clip->file() : nullptr);
    // Both interfaces stay held while the text is read; a failed query arrives here as a null
    // file.
    const QString path = ZuMox3HostProject::pathText(file);
    releaseInterface(file);
    releaseInterface(clip);
    return path;
}
