#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

#include <map>

class ZuMox3HostAudioEvent;

namespace Tarvik {
class FUnknown;
}

// The process-wide pool of the host's audio event mirrors by their host
// audio-event interface. Owns none of them.
class ZuMox3HostAudioEventPool : public ZuSingleton<ZuMox3HostAudioEventPool, ZuObject>
{
public:
    explicit ZuMox3HostAudioEventPool(ZuObject* owner);

    // A present key keeps its first entry; null arguments are ignored.
    void registerEvent(Tarvik::FUnknown* hostEvent, ZuMox3HostAudioEvent* event);
    void unregisterEvent(Tarvik::FUnknown* hostEvent, ZuMox3HostAudioEvent* event);
    ZuMox3HostAudioEvent* find(Tarvik::FUnknown* hostEvent) const;
    // The first event, in key order, that plays the host clip.
    ZuMox3HostAudioEvent* findByHostClip(Tarvik::FUnknown* hostClip) const;
    // The first event other than except that plays the host clip.
    ZuMox3HostAudioEvent* findOtherByHostClip(Tarvik::FUnknown* hostClip, ZuMox3HostAudioEvent* except) const;

private:
    std::map<Tarvik::FUnknown*, ZuMox3HostAudioEvent*> m_events;
};
