#pragma once

#include "framework/zunode.h"

class ZuAudioChannel;

// The insert rack of one channel strip, held as the channel's child node
// "ZuAudioInserts" and saved with the media project. A record of the
// channel's insert chain; the channel's process runs the chain itself.
class ZuAudioInserts : public ZuNode
{
    Q_OBJECT

public:
    static constexpr int kSlotCount = 16;

    explicit ZuAudioInserts(ZuAudioChannel* channel);

    // The strip the rack belongs to; set again when the channel attaches.
    virtual void setChannel(ZuAudioChannel* channel);
    virtual ZuAudioChannel* channel() const;
    virtual int slotCount() const;
    // Loads the plug-ins named in the slots; no slot names one yet.
    virtual void applyPlugins();

private:
    ZuAudioChannel* m_channel = nullptr;
};
