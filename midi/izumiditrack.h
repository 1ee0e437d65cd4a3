#pragma once

#include <QColor>
#include <QString>

// What a MIDI track's channel reads of its track and tells it, beside the
// play list its player follows. GUI thread.
class IZuMidiTrack
{
public:
    virtual ~IZuMidiTrack() = default;

    virtual QColor trackColor() const = 0;
    // The track and its clips take the colour; one undo point.
    virtual void setTrackColor(const QColor& color) = 0;
    // Whether the current user may edit the track.
    virtual bool canEditTrack() const = 0;
    // The track takes the channel's new name; no undo point.
    virtual void takeChannelName(const QString& name) = 0;
};
