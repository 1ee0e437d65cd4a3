#include "midi/zumiditrackplayer.h"

#include "media/zumediatrack.h"

ZuMidiTrackPlayer::ZuMidiTrackPlayer(ZuMediaTrack* track)
    : ZuMidiProcess(nullptr)
    , m_track(track)
{
    if (track) {
        setName(track->nodeName());
        connect(track, &ZuMediaTrack::trackListChanged, this, &ZuMidiTrackPlayer::trackListChanged);
    }
}

ZuMediaTrack* ZuMidiTrackPlayer::track() const
{
    return m_track;
}

void ZuMidiTrackPlayer::trackListChanged(ZuMediaTrack*)
{
    if (m_track)
        setName(m_track->nodeName());
}
