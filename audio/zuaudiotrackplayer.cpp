#include "audio/zuaudiotrackplayer.h"

#include "media/zumediatrack.h"

ZuAudioTrackPlayer::ZuAudioTrackPlayer(ZuMediaTrack* track)
    : ZuAudioProcess(QStringLiteral("ZuAudioTrackPlayer"), nullptr, nullptr)
    , m_track(track)
{
}
