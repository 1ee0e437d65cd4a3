#pragma once

#include "audio/zuaudiotrackchannel.h"

#include <QFrame>
#include <QPointer>

class ZuMediaTrack;

// The header of an audio track in the track list as far as it is built: an
// empty frame that redraws when the track's colour changes; no controls yet.
class ZuAudioTrackChannelView : public QFrame
{
    Q_OBJECT

public:
    ZuAudioTrackChannelView(ZuAudioTrackChannel* channel, QWidget* parent);

    ZuAudioTrackChannel* channel() const { return m_channel; }
    // The channel's track, through its player; null when gone.
    ZuMediaTrack* track() const;

private:
    QPointer<ZuAudioTrackChannel> m_channel;
};
