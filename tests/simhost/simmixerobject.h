#pragma once

#include "host/hostapi/ihostmixerchannel.h"
#include "simhost/simnode.h"

namespace SimHost {

class SimHost;

// The host's "MOX Mixer" object: its "Channels" child and the channel
// interface that makes input channels there and removes channels.
class SimMixerObject : public SimNode, public Tarvik::IHostMixerChannel
{
public:
    SimMixerObject(SimHost* host, SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // IHostMixerChannel: type 1 makes an "InputChannel" whose input bus
    // has the arrangement's speakers, announced to the device dependents
    // (message 1) before the call returns; other types make nothing.
    Tarvik::IHostBusArrangement* createChannel(std::int32_t type, const char16_t* name, const char* text,
                                               Tarvik::IHostSpeakerArrangement* arrangement) override;
    // Deletes a channel of "Channels" as the user does; kResultFalse for
    // any other node.
    Tarvik::tresult removeChannel(Tarvik::FUnknown* hostNode) override;

    SimNode* channels() const { return m_channels; }
    // Whether new channels are announced (true at first).
    void setAnnounceCreated(bool on) { m_announce = on; }

    static constexpr std::int32_t kInputChannelType = 1;

private:
    ~SimMixerObject() override = default;

    SimHost* m_host = nullptr;
    SimNode* m_channels = nullptr;
    bool m_announce = true;
};

} // namespace SimHost
