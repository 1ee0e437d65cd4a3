#include "audio/zuaudioinserts.h"

ZuAudioInserts::ZuAudioInserts(ZuAudioChannel* channel)
    : ZuNode(QStringLiteral("ZuAudioInserts")), m_channel(channel)
{
}

void ZuAudioInserts::setChannel(ZuAudioChannel* channel)
{
    m_channel = channel;
}

ZuAudioChannel* ZuAudioInserts::channel() const
{
    return m_channel;
}

int ZuAudioInserts::slotCount() const
{
    return kSlotCount;
}

void ZuAudioInserts::applyPlugins() {}
