/*
 * Finds event mirrors by host audio-event interface directly, or by host clip through a walk that
 * asks each key for its clip. Keys are used as live host objects but not counted here, so an event
 * must leave the pool before it releases its interface.
 */
#include "host/media/zumox3hostaudioeventpool.h"

#include "host/hostapi/ihostaudioevent.h"
#include "host/media/zumox3hostaudioevent.h"

ZuMox3HostAudioEventPool::ZuMox3HostAudioEventPool(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3HostAudioEventPool"), owner)
{
}

void ZuMox3HostAudioEventPool::registerEvent(Tarvik::FUnknown* hostEvent, ZuMox3HostAudioEvent* event)
{
    if (hostEvent && event)
        m_events.emplace(hostEvent, event);
}

void ZuMox3HostAudioEventPool::unregisterEvent(Tarvik::FUnknown* hostEvent, ZuMox3HostAudioEvent* event)
{
    if (hostEvent && event)
        m_events.erase(hostEvent);
}

ZuMox3HostAudioEvent* ZuMox3HostAudioEventPool::find(Tarvik::FUnknown* hostEvent) const
{
    const auto found = m_events.find(hostEvent);
    return found == m_events.end() ? nullptr : found->second;
}

ZuMox3HostAudioEvent* ZuMox3HostAudioEventPool::findByHostClip(Tarvik::FUnknown* hostClip) const
{
    // Null excludes nothing, because registerEvent refuses null events.
    return findOtherByHostClip(hostClip, nullptr);
}

ZuMox3HostAudioEvent* ZuMox3HostAudioEventPool::findOtherByHostClip(Tarvik::FUnknown* hostClip,
                                                                    ZuMox3HostAudioEvent* except) const
{
    if (!hostClip)
        return nullptr;
    for (const auto& entry : m_events) {
        // Valid only because the event mirrors register their queried IHostAudioEvent pointer;
        // another interface of the same object must not be used as a key.
        auto* audioEvent = static_cast<Tarvik::IHostAudioEvent*>(entry.first);
        if (entry.second != except && audioEvent->clip() == hostClip)
            return entry.second;
    }
    return nullptr;
}
