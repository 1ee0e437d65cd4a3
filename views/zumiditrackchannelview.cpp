#include "views/zumiditrackchannelview.h"

#include "midi/zumiditrackchannel.h"

ZuMidiTrackChannelView::ZuMidiTrackChannelView(ZuMidiTrackChannel* channel, QWidget* parent)
    : QFrame(parent)
    , m_channel(channel)
{
}
