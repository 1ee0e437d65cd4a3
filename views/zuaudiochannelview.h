#pragma once

#include "audio/zuaudiochannel.h"

#include <QPointer>
#include <QWidget>

// A plain widget for an audio track's channel.
class ZuAudioChannelView : public QWidget
{
    Q_OBJECT

public:
    ZuAudioChannelView(ZuAudioChannel* channel, QWidget* parent);

    ZuAudioChannel* channel() const { return m_channel; }

private:
    QPointer<ZuAudioChannel> m_channel;
};
