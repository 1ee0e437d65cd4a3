/*
 * Builds a track header around a panel that is made at construction and placed again on each
 * resize. The track is not stored but looked up through the channel's player, so a press or a name
 * click acts on the track of that moment. Selection and colour changes only schedule a repaint,
 * which reads the selection afresh.
 */
#include "views/zumiditrackchannelview.h"

#include "audio/izuplaylist.h"
#include "controls/zuguipanel.h"
#include "media/zumediatrack.h"
#include "midi/zumiditrackplayer.h"
#include "views/channelstrip.h"

#include <QPainter>

namespace {

const QString kMidiPanelName = QStringLiteral("midichannel");
constexpr int kMidiPanelX = 4;

} // namespace

ZuMidiTrackChannelView::ZuMidiTrackChannelView(ZuMidiTrackChannel* channel, QWidget* parent)
    : ZuGradientFrame(parent)
    , m_channel(channel)
{
    if (channel)
        connect(channel, &ZuNode::selectionChanged, this, [this] { update(); });
    m_panel = channelstrip::buildPanel(this, channel, kMidiPanelName, kMidiPanelX);
    if (ZuMediaTrack* owner = track())
        connect(owner, &ZuMediaTrack::trackColorChanged, this, &ZuMidiTrackChannelView::trackColorChanged);
}

ZuMediaTrack* ZuMidiTrackChannelView::track() const
{
    ZuMidiTrackPlayer* player = m_channel ? m_channel->trackPlayer() : nullptr;
    IZuPlayList* list = player ? player->track() : nullptr;
    // The cast gives null when the play list's object is no ZuMediaTrack.
    return list ? qobject_cast<ZuMediaTrack*>(list->playListObject()) : nullptr;
}

void ZuMidiTrackChannelView::paintEvent(QPaintEvent* event)
{
    ZuGradientFrame::paintEvent(event);
    if (!m_channel || !m_channel->selected())
        return;
    QPainter painter(this);
    painter.setPen(Qt::red);
    // The outline's far lines fall at x plus width: a strip 100 pixels wide gets them at columns 1
    // and 98.
    painter.drawRect(1, 1, width() - 3, height() - 3);
}

void ZuMidiTrackChannelView::resizeEvent(QResizeEvent*)
{
    channelstrip::placePanel(this, m_panel, kMidiPanelX);
}

// Without its channel the strip has no track.
void ZuMidiTrackChannelView::mousePressEvent(QMouseEvent* event)
{
    channelstrip::selectTrack(track(), event);
}

void ZuMidiTrackChannelView::nameClicked(QGuiLabel*)
{
    channelstrip::selectTrack(track(), nullptr);
}

void ZuMidiTrackChannelView::trackColorChanged()
{
    update();
}
