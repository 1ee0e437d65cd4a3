#include "midi/zumiditrackchannel.h"

#include "midi/zumiditrackplayer.h"

ZuMidiTrackChannel::ZuMidiTrackChannel()
    : ZuMidiTrackChannel(QStringLiteral("ZuMidiTrackChannel"))
{
}

ZuMidiTrackChannel::ZuMidiTrackChannel(const QString& className)
    : ZuMidiChannel(className)
{
}

ZuMidiTrackChannel::~ZuMidiTrackChannel()
{
    if (m_trackPlayer) {
        ZuMidiTrackPlayer* player = m_trackPlayer;
        m_trackPlayer = nullptr;
        removeSource(player);
        player->release();
    }
}

void ZuMidiTrackChannel::setTrackPlayer(ZuMidiTrackPlayer* player)
{
    m_trackPlayer = player;
    if (player)
        addSource(player);
}

bool ZuMidiTrackChannel::process()
{
    return false;
}

void ZuMidiTrackChannel::resolveSources()
{
    if (m_sourcesResolved)
        return;
    m_sourcesResolved = true;
}
