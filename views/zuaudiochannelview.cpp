/*
 * Keeps the channel in a QPointer, which turns null when the channel is deleted.
 */
#include "views/zuaudiochannelview.h"

#include "audio/zuaudiochannel.h"

ZuAudioChannelView::ZuAudioChannelView(ZuAudioChannel* channel, QWidget* parent)
    : QWidget(parent)
    , m_channel(channel)
{
}
