#pragma once

#include "controls/zugradientframe.h"
#include "framework/zuobject.h"

#include <QColor>
#include <QPointer>

class ZuMediaClip;
class ZuMediaClipView;
class ZuMediaTrack;
class ZuMediaWorkspace;
class ZuTimelineView;

// One lane of the clip canvas: the strip beside a track's header that
// holds the views of the track's clips. It makes the missing clip views
// and lets go of those of clips gone when its track changes, and when a
// clip without a view changes its times (the views place themselves at the
// ruler's scale), paints the take being recorded, and takes drops of clips
// and media files. The workspace places and sizes it. GUI thread.
class ZuMediaTrackView : public ZuGradientFrame, public ZuObject
{
    Q_OBJECT

public:
    // Drag format of one clip: a node document of a ZuMediaClip.
    static const char* const kClipMimeType;
    static const char* const kClipDocumentType;

    ZuMediaTrackView(ZuObject* owner, QWidget* parent, ZuMediaTrack* track, ZuTimelineView* timeline);

    // Stores the colour and hands it to the clip views.
    virtual void setClipColor(const QColor& color);
    QColor clipColor() const { return m_clipColor; }
    // The track, or null once it is gone.
    virtual ZuMediaTrack* track() const;
    // Hides a lane the canvas has replaced; it and its clip views stop
    // following the track and the ruler until it is deleted.
    void retire();
    bool isRetired() const { return m_retired; }
    // Whether the widget lies on a lane that has been retired.
    static bool inRetiredLane(const QWidget* widget);

public slots:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    virtual void timelineChanged();
    // Makes the views of clips that have none yet; hides the views of
    // clips the track no longer holds and deletes them later.
    virtual void trackChanged(ZuMediaTrack* track);
    // The view of the clip among the children, or null.
    virtual ZuMediaClipView* findClipView(ZuMediaClip* clip);

private slots:
    // A clip the lane made no view for changed its times: it may get one.
    void waitingClipMoved(ZuMediaClip* clip);

private:
    // Watches a clip that has no view for a change of its times.
    void awaitTimes(ZuMediaClip* clip);
    ZuMediaWorkspace* workspace() const;
    double xZoom() const;
    bool isFolder() const;
    // Adds the clip of a "Media clip" drag this process runs; false when
    // the drop carries none.
    bool dropClip(QDropEvent* event, double time);

    QColor m_clipColor;
    QPointer<ZuMediaTrack> m_track;
    QPointer<ZuTimelineView> m_timeline;
    bool m_retired = false;
};
