/*
 * Shows the header strip of an audio track channel: a panel built by channelstrip on a ground
 * whose colour follows the channel's selection. Channel and panel are held through QPointer, and
 * the track is looked up through the channel's player at each use instead of being stored. Clicks
 * go to channelstrip to select the track, a drag selects the channel while it hovers, and a drop
 * goes to the project handler.
 */
#include "views/zuaudiotrackchannelview.h"

#include "audio/zuaudiotrackplayer.h"
#include "controls/zuguipanel.h"
#include "media/zumediadrag.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "views/channelstrip.h"

#include <QDragEnterEvent>
#include <QPainter>

namespace {

const QColor kAudioSelectedGround(0x73, 0x74, 0x75);
const QColor kAudioGround(0x37, 0x3A, 0x3A);
const QString kAudioPanelName = QStringLiteral("audiochannel");
constexpr int kAudioPanelX = 0;

} // namespace

ZuAudioTrackChannelView::ZuAudioTrackChannelView(ZuAudioTrackChannel* channel, QWidget* parent)
    : ZuGradientFrame(parent)
    , m_channel(channel)
{
    // Without this Qt delivers no drag or drop events to the widget.
    setAcceptDrops(true);
    if (channel)
        connect(channel, &ZuNode::selectionChanged, this, [this] { update(); });
    m_panel = channelstrip::buildPanel(this, channel, kAudioPanelName, kAudioPanelX);
    // Connected once, to the track the channel has at construction; a track it gets later is not
    // followed.
    if (ZuMediaTrack* owner = track())
        connect(owner, &ZuMediaTrack::trackColorChanged, this, &ZuAudioTrackChannelView::trackColorChanged);
}

ZuMediaTrack* ZuAudioTrackChannelView::track() const
{
    // Any link of the chain may be missing: a deleted channel, a player of another type, no play
    // list, or a play list object that is not a ZuMediaTrack. Each gives null, so callers must
    // check.
    auto* player = m_channel ? qobject_cast<ZuAudioTrackPlayer*>(m_channel->trackPlayer()) : nullptr;
    IZuPlayList* list = player ? player->track() : nullptr;
    return list ? qobject_cast<ZuMediaTrack*>(list->playListObject()) : nullptr;
}

bool ZuAudioTrackChannelView::isTrackChannel() const
{
    return m_channel && m_channel->channelType() == ZuAudioChannel::kTypeAudioTrack;
}

void ZuAudioTrackChannelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_channel && m_channel->selected() ? kAudioSelectedGround : kAudioGround);
}

void ZuAudioTrackChannelView::resizeEvent(QResizeEvent*)
{
    channelstrip::placePanel(this, m_panel, kAudioPanelX);
}

// Without its channel the strip has no track.
void ZuAudioTrackChannelView::mousePressEvent(QMouseEvent* event)
{
    channelstrip::selectTrack(track(), event);
}

void ZuAudioTrackChannelView::nameClicked(QGuiLabel*)
{
    channelstrip::selectTrack(track(), nullptr);
}

void ZuAudioTrackChannelView::trackColorChanged()
{
    update();
}

void ZuAudioTrackChannelView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!ZuMediaProjectHandler::instance() || !m_channel)
        return;
    // Only an audio track channel is selected by a context click; other kinds just repaint.
    if (isTrackChannel()) {
        m_channel->setSelected(true);
        event->accept();
    }
    update();
}

void ZuAudioTrackChannelView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!ZuMediaProjectHandler::instance() || !isTrackChannel())
        return;
    if (ZuMediaDrag().canDecode(event)) {
        // The selection doubles as the drop highlight. Accepting the enter event is what makes Qt
        // send the later move and drop events.
        m_channel->setSelected(true);
        event->acceptProposedAction();
        update();
    }
}

void ZuAudioTrackChannelView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (!ZuMediaProjectHandler::instance() || !isTrackChannel())
        return;
    // A drop brings no leave event, so this runs only when the drag moves away or is cancelled.
    m_channel->setSelected(false);
    event->accept();
}

void ZuAudioTrackChannelView::dropEvent(QDropEvent* event)
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaTrack* target = track();
    if (!handler || !m_channel || !target)
        return;
    // The time 0.0 puts the media at the project start, wherever on the strip it was dropped.
    handler->dropOnTrack(event, target, 0.0);
}
