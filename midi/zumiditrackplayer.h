#pragma once

#include "midi/zumidiprocess.h"

#include <QPointer>

class ZuMediaTrack;

// Stands for a MIDI track's content as the source of its channel. Holds the
// track by a guarded pointer: the track owns the channel that owns this
// player.
class ZuMidiTrackPlayer : public ZuMidiProcess
{
    Q_OBJECT

public:
    explicit ZuMidiTrackPlayer(ZuMediaTrack* track);

    ZuMediaTrack* track() const;

public slots:
    // Takes the track's current name.
    void trackListChanged(ZuMediaTrack* track);

private:
    QPointer<ZuMediaTrack> m_track;
};
