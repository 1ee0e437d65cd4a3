#pragma once

#include "audio/izutransporttask.h"
#include "midi/zumidiprocess.h"

#include <QPointer>

class IZuPlayList;

// The graph node that stands for a MIDI track's content as its channel's
// source. It follows the track's name and the transport position and plays
// no events. Holds the track's play list no longer than its owning object
// lives: the track owns the channel that owns this player.
class ZuMidiTrackPlayer : public ZuMidiProcess, public IZuTransportTask
{
    Q_OBJECT

public:
    // How far ahead of the transport the player looks, in seconds.
    static constexpr double kLookAhead = 0.5;

    explicit ZuMidiTrackPlayer(IZuPlayList* track);

    // The play list, or null once its owner is gone.
    IZuPlayList* track() const;
    // Seconds of the last position change.
    double position() const { return m_position; }
    double lookAhead() const { return m_lookAhead; }

    // IZuTransportTask: stores the position.
    void positionChanged(double seconds) override;

public slots:
    // Takes the track's current name.
    void trackListChanged(IZuPlayList* track);

private:
    double m_position = 0.0;
    double m_lookAhead = kLookAhead;
    IZuPlayList* m_track = nullptr;
    QPointer<QObject> m_trackObject;
};
