/*
 * Shows one audio channel as a mixer strip: a skin panel with an image button that opens the
 * channel's inserts menu. A context menu event opens the same menu, and a change made there marks
 * the track's project as modified. Selection changes of the channel go up to the mixer view, which
 * is looked up once, at construction. With a null channel the constructor stops early and the
 * strip stays empty.
 */
#include "views/zumediamixerchannelview.h"

#include "audio/zuaudiochannel.h"
#include "audio/zuaudioinserts.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zuaudiotrackplayer.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuguipanel.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "media/zumediatrack.h"
#include "views/zuaudioinsertsmenu.h"
#include "views/zumediamixerview.h"

#include <QContextMenuEvent>

namespace {

const QString kMixerPanelName = QStringLiteral("audiomixerchannel");
const QString kInsertsButtonImage = QStringLiteral("trackFx.png");
const QString kInsertsToolTip = QStringLiteral("Inserts");
const QString kSkin = QStringLiteral("Skin");
const QString kSelectValue = QStringLiteral("Select");

// The search starts with the widget itself, so a direct parent that is a mixer view is found at
// once.
ZuMediaMixerView* mixerViewAbove(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<ZuMediaMixerView*>(w))
            return view;
    }
    return nullptr;
}

// A channel that is null or no track channel, a player of another type or a missing list each end
// in null, so callers test only the result.
ZuMediaTrack* trackOf(ZuAudioChannel* channel)
{
    auto* trackChannel = qobject_cast<ZuAudioTrackChannel*>(channel);
    auto* player = trackChannel ? qobject_cast<ZuAudioTrackPlayer*>(trackChannel->trackPlayer()) : nullptr;
    IZuPlayList* list = player ? player->track() : nullptr;
    return list ? qobject_cast<ZuMediaTrack*>(list->playListObject()) : nullptr;
}

} // namespace

ZuMediaMixerChannelView::ZuMediaMixerChannelView(ZuAudioChannel* channel, QWidget* parent, ZuObject* owner)
    : QWidget(parent)
    , ZuObject(owner)
    , m_mixerView(mixerViewAbove(parent))
    , m_channel(channel)
{
    setObjectName(QStringLiteral("ZuMediaMixerChannelView"));
    if (!channel)
        return;
    connect(channel, &ZuNode::selectionChanged, this, &ZuMediaMixerChannelView::selectionChanged);
    auto* panel = new ZuGuiPanel(channel, this);
    ZuApplication* application = ZuApplication::current();
    // Only a loaded panel gives the strip its fixed size; one that fails to load is deleted again.
    if (panel->loadSkinPanel(application ? application->pathFor(kSkin) : QString(), kMixerPanelName, true)) {
        m_panel = panel;
        setFixedSize(panel->size());
    } else {
        delete panel;
    }
    if (ZuMediaTrack* track = trackOf(channel))
        connect(track, &ZuMediaTrack::trackColorChanged, this, &ZuMediaMixerChannelView::trackColorChanged);

    // The "FX" image button: its first frame, the second while pressed.
    auto* button = new QGuiOnOffButton(this, imagePath(kInsertsButtonImage), true, true);
    button->setObjectName(QStringLiteral("InsertsButton"));
    button->setToolTip(kInsertsToolTip);
    button->move(kInsertsButtonX, kInsertsButtonY);
    connect(button, &QGuiOnOffButton::buttonReleased, this,
            [this, button] { showInsertsMenu(button->mapToGlobal(QPoint(0, button->height()))); });
    m_insertsButton = button;
}

QWidget* ZuMediaMixerChannelView::insertsButton() const
{
    return m_insertsButton;
}

QMenu* ZuMediaMixerChannelView::showInsertsMenu(const QPoint& position)
{
    ZuAudioInserts* rack = m_channel ? m_channel->insertRack() : nullptr;
    if (!rack)
        return nullptr;
    // Without a parent: the mixer's transparent style would reach the menu,
    // which then shows its items black on black.
    auto* menu = new ZuAudioInsertsMenu(rack, nullptr);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Saving skips an unmodified project that is on disk: the choice would be lost.
    QPointer<ZuAudioChannel> channel = m_channel;
    // The menu has no parent and may outlast the channel, hence the guarded pointer: once the
    // channel is gone, trackOf gets null and nothing is marked.
    connect(menu, &ZuAudioInsertsMenu::rackChanged, this, [channel] {
        if (ZuMediaTrack* track = trackOf(channel))
            track->setProjectModified();
    });
    // popup returns without waiting for a choice. The menu deletes itself on closing, so the
    // returned pointer must not be kept beyond that.
    menu->popup(position);
    return menu;
}

void ZuMediaMixerChannelView::contextMenuEvent(QContextMenuEvent* event)
{
    if (showInsertsMenu(event->globalPos()))
        event->accept();
}

ZuAudioChannel* ZuMediaMixerChannelView::channel() const
{
    return m_channel;
}

ZuMediaMixerView* ZuMediaMixerChannelView::mixerView() const
{
    return m_mixerView;
}

ZuGuiPanel* ZuMediaMixerChannelView::panel() const
{
    return m_panel;
}

void ZuMediaMixerChannelView::selectionChanged()
{
    // The busy flag stops recursion: selecting in the mixer view may change the channel's
    // selection and lead back here.
    if (m_busy || !m_channel || !m_mixerView)
        return;
    m_busy = true;
    QGuiValue* select = m_channel->valueByName(kSelectValue);
    // A value above 0 means selected; a missing one counts as not selected.
    m_mixerView->selectChannel(m_channel, select && select->value() > 0.0);
    m_busy = false;
}

void ZuMediaMixerChannelView::trackColorChanged()
{
    update();
}
