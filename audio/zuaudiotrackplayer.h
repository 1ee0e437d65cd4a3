#pragma once

#include "audio/zuaudioprocess.h"

#include <QList>
#include <QPointer>

class ZuMediaClip;
class ZuMediaTrack;

// Plays an audio track's play list into its channel. Holds the track by a
// guarded pointer: the track owns the channel that owns this player.
class ZuAudioTrackPlayer : public ZuAudioProcess
{
    Q_OBJECT

public:
    explicit ZuAudioTrackPlayer(ZuMediaTrack* track);
    // Gives back the pieces still held.
    ~ZuAudioTrackPlayer() override;

    ZuMediaTrack* track() const;

    // Mixer thread: the track's piece at seconds (or the next one), held
    // until releasePieces; null without a track or pieces.
    ZuMediaClip* takePieceAt(double seconds);
    // Mixer thread: gives every held piece back to the track.
    void releasePieces();
    int heldPieceCount() const { return m_pieces.size(); }

public slots:
    // The play list was rebuilt: takes the track's current name.
    void trackListChanged(ZuMediaTrack* track);

private:
    QPointer<ZuMediaTrack> m_track;
    QList<ZuMediaClip*> m_pieces;
};
