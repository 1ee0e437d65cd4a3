#include "views/zumediatrackview.h"

#include "media/zumediatrack.h"
#include "views/zutimelineview.h"

ZuMediaTrackView::ZuMediaTrackView(ZuObject* owner, QWidget* parent, ZuMediaTrack* track,
                                   ZuTimelineView* timeline)
    : QWidget(parent)
    , ZuObject(QStringLiteral("ZuMediaTrackView"), owner)
    , m_track(track)
    , m_timeline(timeline)
{
    if (track)
        connect(track, &ZuMediaTrack::trackChanged, this, [this] { update(); });
}

void ZuMediaTrackView::paintEvent(QPaintEvent*)
{
    constexpr double kDefaultPixelsPerSecond = 1.0;
    if (m_track)
        m_track->paintRecording(this, m_timeline ? m_timeline->pixelsPerSecond() : kDefaultPixelsPerSecond,
                                height());
}
