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
    if (ZuAudioMixer* mixer = ZuAudioMixer::instance()) {
        // Leaving the mixer's list does not unplug the channel from the
        // default output.
        ZuAudioChannel* output = mixer->defaultOutputChannel();
        if (output && output != this)
            output->removeSource(this, -1);
        mixer->removeChannel(this);
    }
}

double ZuAudioTrackChannel::recordStartSeconds() const
{
    return -1.0;
}

double ZuAudioTrackChannel::recordedSeconds() const
{
    return -1.0;
}
