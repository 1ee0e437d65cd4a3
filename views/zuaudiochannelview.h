#pragma once

#include "audio/zuaudiochannel.h"

#include <QPointer>
#include <QWidget>

// The widget of an audio channel as far as it is built: a plain widget that
// knows its channel; no strip controls yet.
class ZuAudioChannelView : public QWidget
{
    Q_OBJECT

public:
    ZuAudioChannelView(ZuAudioChannel* channel, QWidget* parent);

    ZuAudioChannel* channel() const { return m_channel; }

private:
    QPointer<ZuAudioChannel> m_channel;
};
