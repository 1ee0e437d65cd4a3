/*
 * Lays one strip per audio track side by side on a content widget inside a scroll area and keeps
 * that row in step with the project. The constructor builds the widgets and then calls
 * projectChanged once itself; like the later signals, that call discards the old strips, makes new
 * ones and sizes the content to them. selectChannel works on the channels of the project's tracks,
 * not on the strips.
 */
#include "views/zumediamixerview.h"

#include "audio/zuaudiotrackchannel.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "views/zumediamixerchannelview.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

const QString kTransparent = QStringLiteral("background-color:transparent;");

} // namespace

ZuMediaMixerView::ZuMediaMixerView(ZuMediaProject* project, QWidget* parent, ZuObject* owner)
    : QWidget(parent)
    , ZuObject(owner)
    , m_project(project)
{
    setObjectName(QStringLiteral("ZuMediaMixerView"));
    if (project)
        connect(project, &ZuMediaProject::projectChanged, this, &ZuMediaMixerView::projectChanged);
    setMinimumSize(kStripPitch, kViewHeight);
    setFixedHeight(kViewHeight);

    m_scrollArea = new QScrollArea(this);
    m_content = new QWidget(m_scrollArea);
    m_content->setMinimumSize(kStripPitch, kContentHeight);
    m_scrollArea->setStyleSheet(kTransparent);
    m_content->setStyleSheet(kTransparent);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFixedSize(width(), kScrollAreaHeight);
    m_scrollArea->move(0, 0);
    m_scrollArea->setWidget(m_content);
    m_scrollArea->horizontalScrollBar()->setMaximum(kScrollMaximum);
    projectChanged();
}

QList<ZuMediaMixerChannelView*> ZuMediaMixerView::strips() const
{
    QList<ZuMediaMixerChannelView*> list;
    for (const QPointer<ZuMediaMixerChannelView>& strip : m_strips) {
        if (strip)
            list.append(strip);
    }
    return list;
}

void ZuMediaMixerView::projectChanged()
{
    // Deleted later: the change may come from a control of a strip.
    for (const QPointer<ZuMediaMixerChannelView>& strip : m_strips) {
        if (strip) {
            strip->hide();
            strip->deleteLater();
        }
    }
    m_strips.clear();
    if (!m_project || !m_content)
        return;
    // x moves on only when a strip was made, so a track without a channel leaves no gap: three
    // strips sit at 0, 51 and 102 and make the content 153 wide.
    int x = 0;
    for (ZuMediaTrack* track : m_project->tracksOfType(ZuMediaTrack::kAudio)) {
        ZuAudioTrackChannel* channel = track->audioTrackChannel();
        if (!channel)
            continue;
        auto* strip = new ZuMediaMixerChannelView(channel, m_content, this);
        strip->move(x, 0);
        strip->show();
        m_strips.append(strip);
        x += kStripPitch;
    }
    m_content->setFixedWidth(x);
    // The handler ignores its event, so it can be called directly to fit the scroll area to the
    // new content width.
    resizeEvent(nullptr);
}

void ZuMediaMixerView::resizeEvent(QResizeEvent*)
{
    if (!m_content || !m_scrollArea)
        return;
    const int contentWidth = m_content->width();
    // The area never gets wider than its content: with 153 of content, a view 400 wide gives 153
    // and one 100 wide gives 100.
    m_scrollArea->setFixedSize(contentWidth < width() ? contentWidth : width(), height());
}

void ZuMediaMixerView::selectChannel(ZuAudioChannel* channel, bool selected)
{
    if (!m_project || !channel)
        return;
    // Deselecting touches the given channel alone; the others change only when selected is true.
    for (ZuMediaTrack* track : m_project->tracksOfType(ZuMediaTrack::kAudio)) {
        ZuAudioTrackChannel* other = track->audioTrackChannel();
        if (!other)
            continue;
        if (other == channel)
            other->setSelected(selected);
        else if (selected)
            other->setSelected(false);
    }
}
