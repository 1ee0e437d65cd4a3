#pragma once

#include "midi/zumiditrackchannel.h"

#include <QFrame>
#include <QPointer>

// The header of a MIDI track in the track list as far as it is built: an
// empty frame; no controls yet.
class ZuMidiTrackChannelView : public QFrame
{
    Q_OBJECT

public:
    ZuMidiTrackChannelView(ZuMidiTrackChannel* channel, QWidget* parent);

    ZuMidiTrackChannel* channel() const { return m_channel; }

private:
    QPointer<ZuMidiTrackChannel> m_channel;
};
