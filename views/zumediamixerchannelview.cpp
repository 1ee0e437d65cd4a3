#include "views/zumediamixerchannelview.h"

#include "audio/zuaudiochannel.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zuaudiotrackplayer.h"
#include "controls/zuguipanel.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "media/zumediatrack.h"
#include "views/zumediamixerview.h"

namespace {

const QString kMixerPanelName = QStringLiteral("audiomixerchannel");
const QString kSkin = QStringLiteral("Skin");
const QString kSelectValue = QStringLiteral("Select");

ZuMediaMixerView* mixerViewAbove(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<ZuMediaMixerView*>(w))
            return view;
    }
    return nullptr;
}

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
    if (panel->loadSkinPanel(application ? application->pathFor(kSkin) : QString(), kMixerPanelName, true)) {
        m_panel = panel;
        setFixedSize(panel->size());
    } else {
        delete panel;
    }
    if (ZuMediaTrack* track = trackOf(channel))
        connect(track, &ZuMediaTrack::trackColorChanged, this, &ZuMediaMixerChannelView::trackColorChanged);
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
    if (m_busy || !m_channel || !m_mixerView)
        return;
    m_busy = true;
    QGuiValue* select = m_channel->valueByName(kSelectValue);
    m_mixerView->selectChannel(m_channel, select && select->value() > 0.0);
    m_busy = false;
}

void ZuMediaMixerChannelView::trackColorChanged()
{
    update();
}
