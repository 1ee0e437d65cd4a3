#include "audio/zuaudiotrackchannel.h"

#include "audio/zuaudiomixer.h"
#include "audio/zuaudioprocess.h"

ZuAudioTrackChannel::ZuAudioTrackChannel(ZuObject* owner)
    : ZuAudioChannel(QStringLiteral("ZuAudioTrackChannel"), kTypeAudioTrack, owner)
{
}

ZuAudioTrackChannel::~ZuAudioTrackChannel()
{
    if (m_trackPlayer) {
        ZuAudioProcess* player = m_trackPlayer;
        m_trackPlayer = nullptr;
        removeAllSources(0);
        player->release();
    }
}

void ZuAudioTrackChannel::setTrackPlayer(ZuAudioProcess* player)
{
    if (player == m_trackPlayer)
        return;
    removeAllSources(0);
    if (m_trackPlayer)
        m_trackPlayer->release();
    m_trackPlayer = player;
    if (player)
        addSource(player, false, 0);
}

void ZuAudioTrackChannel::attach()
{
    if (m_attached)
        return;
    m_attached = true;
    if (ZuAudioMixer* mixer = ZuAudioMixer::instance())
        mixer->addChannel(this, kTypeAudioTrack, nullptr);
}

void ZuAudioTrackChannel::detach()
{
    if (!m_attached)
        return;
    m_attached = false;
    if (ZuAudioMixer* mixer = ZuAudioMixer::instance())
        mixer->removeChannel(this);
}
