#include "views/zuaudiotrackchannelview.h"

#include "audio/zuaudiotrackchannel.h"
#include "audio/zuaudiotrackplayer.h"
#include "media/zumediatrack.h"

ZuAudioTrackChannelView::ZuAudioTrackChannelView(ZuAudioTrackChannel* channel, QWidget* parent)
    : QFrame(parent)
    , m_channel(channel)
{
    if (ZuMediaTrack* owner = track())
        connect(owner, &ZuMediaTrack::trackColorChanged, this, [this] { update(); });
}

ZuMediaTrack* ZuAudioTrackChannelView::track() const
{
    auto* player = m_channel ? qobject_cast<ZuAudioTrackPlayer*>(m_channel->trackPlayer()) : nullptr;
    IZuPlayList* list = player ? player->track() : nullptr;
    return list ? qobject_cast<ZuMediaTrack*>(list->playListObject()) : nullptr;
}
