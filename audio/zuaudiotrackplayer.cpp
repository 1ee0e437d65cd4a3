#include "audio/zuaudiotrackplayer.h"

#include "media/zumediaclip.h"
#include "media/zumediatrack.h"

ZuAudioTrackPlayer::ZuAudioTrackPlayer(ZuMediaTrack* track)
    : ZuAudioProcess(QStringLiteral("ZuAudioTrackPlayer"), nullptr, nullptr)
    , m_track(track)
{
    if (track) {
        setName(track->nodeName());
        connect(track, &ZuMediaTrack::trackListChanged, this, &ZuAudioTrackPlayer::trackListChanged);
    }
}

ZuAudioTrackPlayer::~ZuAudioTrackPlayer()
{
    releasePieces();
}

ZuMediaClip* ZuAudioTrackPlayer::takePieceAt(double seconds)
{
    ZuMediaTrack* track = m_track;
    ZuMediaClip* piece = track ? track->playClipAt(seconds) : nullptr;
    if (piece)
        m_pieces.append(piece);
    return piece;
}

void ZuAudioTrackPlayer::releasePieces()
{
    const QList<ZuMediaClip*> pieces = m_pieces;
    m_pieces.clear();
    for (ZuMediaClip* piece : pieces)
        ZuMediaTrack::releasePiece(piece);
}

ZuMediaTrack* ZuAudioTrackPlayer::track() const
{
    return m_track;
}

void ZuAudioTrackPlayer::trackListChanged(ZuMediaTrack*)
{
    if (m_track)
        setName(m_track->nodeName());
}
