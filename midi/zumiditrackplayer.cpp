/*
 * Names the node after its play list at construction and again on each list change, and stores the
 * last transport position.
 */
#include "midi/zumiditrackplayer.h"

#include "audio/izuplaylist.h"

ZuMidiTrackPlayer::ZuMidiTrackPlayer(IZuPlayList* track)
    : ZuMidiProcess(nullptr)
    , m_track(track)
    , m_trackObject(track ? track->playListObject() : nullptr)
{
    if (track) {
        setName(track->playListName());
        track->watchPlayList(this, [this, track] { trackListChanged(track); });
    }
}

IZuPlayList* ZuMidiTrackPlayer::track() const
{
    // m_track is a raw pointer, so the QPointer to its owning object decides whether it may still
    // be used.
    return m_trackObject ? m_track : nullptr;
}

void ZuMidiTrackPlayer::positionChanged(double seconds)
{
    m_position = seconds;
}

void ZuMidiTrackPlayer::trackListChanged(IZuPlayList*)
{
    if (IZuPlayList* track = this->track())
        setName(track->playListName());
}
