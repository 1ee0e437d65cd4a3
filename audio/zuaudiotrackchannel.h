#pragma once

#include "audio/zuaudiochannel.h"

#include <QPointer>

class ZuAudioProcess;

// The mixer strip of an audio track; its source is the track's player.
class ZuAudioTrackChannel : public ZuAudioChannel
{
    Q_OBJECT

public:
    explicit ZuAudioTrackChannel(ZuObject* owner = nullptr);
    // Leaves the mixer when it is still listed there.
    ~ZuAudioTrackChannel() override;

    // Keeps the player (guarded) and makes it the source on port 0.
    void setTrackPlayer(ZuAudioProcess* player);
    ZuAudioProcess* trackPlayer() const { return m_trackPlayer; }
    // First call only: takes the channel into the mixer.
    void attach();
    // Takes the channel out of the mixer; attach may run again.
    void detach();
    bool isAttached() const { return m_attached; }

private:
    QPointer<ZuAudioProcess> m_trackPlayer;
    bool m_attached = false;
};
