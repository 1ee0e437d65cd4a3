#pragma once

#include "audio/zuaudioprocess.h"

#include <QPointer>

class ZuMediaTrack;

// Plays an audio track's play list into its channel. Holds the track by a
// guarded pointer: the track owns the channel that owns this player.
class ZuAudioTrackPlayer : public ZuAudioProcess
{
    Q_OBJECT

public:
    explicit ZuAudioTrackPlayer(ZuMediaTrack* track);

    ZuMediaTrack* track() const { return m_track; }

private:
    QPointer<ZuMediaTrack> m_track;
};
