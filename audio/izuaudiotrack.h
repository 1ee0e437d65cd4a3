#pragma once

#include "audio/izuplaylist.h"

#include <QColor>
#include <QString>

// What an audio track's mixer strip reads of its track and tells it, beside
// the play list: the colour, the name and the selection it shares with the
// track, the live picture of a take, and each finished take. GUI thread.
class IZuAudioTrack : public IZuPlayList
{
public:
    virtual QColor trackColor() const = 0;
    // The track and its material take the colour.
    virtual void setTrackColor(const QColor& color) = 0;
    // Whether the current user may edit the track.
    virtual bool canEditTrack() const = 0;
    // The strip was renamed; the same name again is no edit.
    virtual void renameTrack(const QString& name) = 0;
    virtual void selectTrack(bool selected) = 0;

    // The take's live peaks grew.
    virtual void livePeaksChanged() = 0;
    // A finished take: its file, where its first frame lies on the timeline
    // (before 0 for a take from the song's start, by the driver latencies)
    // and how long it lasts, in seconds.
    virtual void addRecordedTake(const QString& path, double startSeconds, double durationSeconds) = 0;
};
