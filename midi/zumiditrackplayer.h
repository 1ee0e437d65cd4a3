#pragma once

#include "midi/zumidiprocess.h"

#include <QPointer>

class IZuPlayList;

// Stands for a MIDI track's content as the source of its channel. Holds the
// track's play list no longer than its owning object lives: the track owns
// the channel that owns this player.
class ZuMidiTrackPlayer : public ZuMidiProcess
{
    Q_OBJECT

public:
    explicit ZuMidiTrackPlayer(IZuPlayList* track);

    // The play list, or null once its owner is gone.
    IZuPlayList* track() const;

public slots:
    // Takes the track's current name.
    void trackListChanged(IZuPlayList* track);

private:
    IZuPlayList* m_track = nullptr;
    QPointer<QObject> m_trackObject;
};
