#pragma once

#include "midi/zumidiprocess.h"

#include <QPointer>

class IZuPlayList;

// The source of a MIDI track's channel as far as it is built: it follows the
// track's name and plays no events yet. Holds the track's play list no
// longer than its owning object lives: the track owns the channel that owns
// this player.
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
