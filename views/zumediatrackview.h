#pragma once

#include "framework/zuobject.h"

#include <QPointer>
#include <QWidget>

class ZuMediaTrack;
class ZuTimelineView;

// A track's lane in the workspace as far as it is built: redraws when the
// track changes and paints only the take being recorded, not the clips.
class ZuMediaTrackView : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    ZuMediaTrackView(ZuObject* owner, QWidget* parent, ZuMediaTrack* track, ZuTimelineView* timeline);

    ZuMediaTrack* track() const { return m_track; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ZuMediaTrack> m_track;
    QPointer<ZuTimelineView> m_timeline;
};
