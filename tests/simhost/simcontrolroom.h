#pragma once

#include "host/hostapi/ihostcontrolroomchannel.h"
#include "host/hostapi/ihosttalkback.h"
#include "simhost/simnode.h"

namespace SimHost {

class SimHost;

// The host's "MOX Control Room" object with its members "talkback" and
// "disableControlRoom" (1 at first): makes studio channels by name and
// talkback channels among its children, each announced to the device
// dependents (message 1) before the call returns, and removes them.
class SimControlRoom : public SimNode, public Tarvik::IHostControlRoomChannel, public Tarvik::IHostTalkback
{
public:
    SimControlRoom(SimHost* host, SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // IHostControlRoomChannel: a "StudioChannel" child for any type.
    Tarvik::FUnknown* createChannel(const char16_t* name, std::int32_t type) override;
    Tarvik::tresult removeChannel(Tarvik::FUnknown* hostNode) override;

    // IHostTalkback: the "TalkbackChannel" children.
    std::int32_t countTalkbackChannels() override;
    Tarvik::tresult addTalkbackChannel(const char16_t* name) override;

    void setAnnounceCreated(bool on) { m_announce = on; }

private:
    ~SimControlRoom() override = default;

    SimNode* addRoomChannel(const QByteArray& type, const QString& title);

    SimHost* m_host = nullptr;
    bool m_announce = true;
};

} // namespace SimHost
