#pragma once

#include "controls/zuzoomscrollbar.h"
#include "framework/zuobject.h"
#include "views/crosshairline.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRubberBand>
#include <QWidget>

class QAbstractScrollArea;
class QGestureEvent;
class QGuiValue;
class QKeyEvent;
class QMouseEvent;
class QPanGesture;
class QPinchGesture;
class QSwipeGesture;
class ZuMediaClip;
class ZuMediaRootWatch;
class ZuMediaTrack;
class ZuMediaTrackView;
class ZuTimelineView;

// The clip canvas of the editor page: one lane per track below the root,
// stacked from the top in the same rows as the headers, laid out from the
// ruler's "xZoom" and "yZoom". It keeps its horizontal scroll bar and the
// ruler's "xOffset" in step, rebuilds the lanes when the track tree or the
// zoom changes, zooms on its scroll bars' buttons and on pinch gestures,
// switches the edit tool and shows the drop indicator. It selects clips
// with a rubber band, answers the editing keys, and drags the selected
// clips out as region lists, moving or copying them when they are dropped
// on its lanes. Given its project's root, it follows the root the project
// holds (undo and redo replace it). GUI thread.
class ZuMediaWorkspace : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    static constexpr int kScrollBarThickness = 17;
    static constexpr int kLaneGap = 3;
    static constexpr int kMinimumFolderHeight = 12;
    static constexpr int kMinimumLaneWidth = 2048;
    static constexpr int kLaneWidthMargin = 80;
    static constexpr double kYZoomFactor = 1.1;
    static constexpr double kMaximumYZoom = 500.0;
    static constexpr double kMinimumYZoom = 19.0;
    static const QColor kStartLaneColor;

    // Without a ruler the canvas stays hidden and empty; without a scroll
    // area it has no scroll bars.
    ZuMediaWorkspace(ZuMediaTrack* rootTrack, ZuTimelineView* ruler, QAbstractScrollArea* scrollArea,
                     QWidget* parent, ZuObject* owner);
    ~ZuMediaWorkspace() override;

    // Deselects every clip below the root.
    virtual void deselectAllClips();
    // Starts a drag of the selected clips from the global position.
    virtual void startClipDrag(QPoint globalPos);
    // Marks the (quantised) time and the height where a drop would land.
    virtual void showDropIndicator(double time, int y);
    virtual void hideDropIndicator();
    // The colour handed to every lane; rebuilds.
    virtual void setLaneColor(const QColor& color);
    // Whether a drag of the canvas's own clips runs.
    virtual bool isDraggingClips();
    // Asked by the project handler's user interface.
    Q_INVOKABLE bool hasPendingItems() { return isDraggingClips(); }

    // Whether a pan, swipe or pinch runs; clip views ignore the mouse then.
    bool isGestureActive() const;

    QList<ZuMediaTrackView*> lanes() const;
    // The root whose sub-tracks get lanes; null once it is gone.
    ZuMediaTrack* rootTrack() const { return m_rootTrack; }
    ZuZoomScrollBar* horizontalBar() const { return m_horizontalBar; }
    ZuZoomScrollBar* verticalBar() const { return m_verticalBar; }
    CrosshairLine* verticalLine() const { return m_verticalLine; }
    CrosshairLine* horizontalLine() const { return m_horizontalLine; }
    QRubberBand* rubberBand() const { return m_rubberBand; }
    QList<ZuMediaClip*> draggedClips() const { return m_draggedClips; }
    // Where the pointer held the dragged block, from its top-left.
    QPoint dragHotSpot() const { return m_dragHotSpot; }
    QColor laneColor() const { return m_laneColor; }
    // Heights and width of the lanes at the ruler's current values.
    int laneHeight() const;
    int folderLaneHeight() const;
    int laneWidth() const;

signals:
    void yOffsetChanged(double offset);
    void clipCut(ZuMediaTrack* track, ZuMediaClip* clip, double time);
    void clipMoved(ZuMediaTrack* track, ZuMediaClip* clip, double time);
    void clipErased(ZuMediaTrack* track, ZuMediaClip* clip, double time);
    void viewsRestored();

public slots:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    virtual void horizontalScrollBarChanged(int value);
    virtual void verticalScrollBarChanged(int value);
    virtual void horizontalScrollBarPressed();
    virtual void horizontalScrollBarReleased();
    virtual void valueChanged(QGuiValue* value);
    virtual void rootTrackChanged(ZuMediaTrack* track);
    virtual void timelineOffsetChanged();
    virtual void timelineScaleChanged();
    virtual void projectChanged();
    virtual void xZoomIn();
    virtual void xZoomOut();
    virtual void yZoomIn();
    virtual void yZoomOut();
    virtual void lockXzoom(bool state);
    virtual void lockYzoom(bool state);
    virtual void setMouseSelectsTrack(bool state);
    virtual void pointerSelected();
    virtual void scissorsSelected();
    virtual void eraserSelected();

public:
    virtual bool gestureEvent(QGestureEvent* event);
    // Lays the lanes out again: a lane stays while its track is in the tree
    // and shown and the lane height is the same; the others are made anew.
    virtual void restoreViews();
    virtual void updateHorizontalScrollBar();
    virtual void buildTrackViews(const QList<ZuMediaTrack*>& tracks, int& y, bool& firstFolder,
                                 bool& insideFolder);
    // The clip's rectangle in lane coordinates, inclusive corners.
    virtual QRect clipRect(ZuMediaClip* clip);
    // The clip view's place on the canvas with its lane's size; null when
    // no lane shows the clip.
    virtual QRect clipViewRect(ZuMediaClip* clip);
    // The track of the first lane that a lane-sized rectangle at p meets.
    virtual ZuMediaTrack* trackAt(QPoint p);
    virtual bool swipeTriggered(QSwipeGesture* gesture);
    virtual bool panTriggered(QPanGesture* gesture);
    virtual bool pinchTriggered(QPinchGesture* gesture);

    // The gesture steps by state, apart from the gesture objects, whose
    // state only the window system's recognisers set.
    void panStep(Qt::GestureState state, const QPointF& delta);
    void pinchStep(Qt::GestureState state, double scaleFactor);
    void swipeStep(Qt::GestureState state, bool sideways);

private slots:
    void followRoot(ZuMediaTrack* root);

private:
    double xZoom() const;
    double yZoom() const;
    // Seconds the canvas reaches past the ruler's visible range.
    double extent() const;
    ZuMediaTrackView* laneAt(const QPoint& p) const;
    // The kept lane of the track, or a new one.
    ZuMediaTrackView* laneFor(ZuMediaTrack* track);
    void placeLane(ZuMediaTrackView* lane, int y, int height, int width);
    // Editing.
    // The clip view or lane at p, whichever holds the widget there.
    QWidget* editTargetAt(const QPoint& p) const;
    void selectClipsInBand();
    // Scrolls the horizontal bar by a fraction of its range.
    void stepHorizontalBar(double step);
    // Places copies of the dragged clips shifted by delta on the lanes below
    // them; the clips whose copy was placed.
    QList<ZuMediaClip*> placeCopies(double delta, int dy, ZuMediaClip** firstCopy);
    // Releases the clips of finished drags.
    void releaseFinishedDrags();

    double m_lastXZoom = 10.0;
    double m_lastYZoom = 0.0;
    double m_savedStationary = 0.0;
    double m_savedAutoScroll = 0.0;
    float m_pinchScale = 1.0f;
    float m_pinchAppliedScale = 0.0f;
    float m_pinchLastFactor = 1.0f;
    float m_panX = 0.0f;
    float m_panAppliedX = 0.0f;
    float m_panY = 0.0f;
    float m_panAppliedY = 0.0f;
    QPoint m_pressPoint;
    QPoint m_dragHotSpot;
    QColor m_laneColor;
    QPointer<ZuMediaTrack> m_rootTrack;
    ZuMediaRootWatch* m_rootWatch = nullptr;
    QPointer<ZuTimelineView> m_ruler;
    QList<QPointer<ZuMediaTrackView>> m_lanes;
    // While the lanes are laid out: the old ones that may stay.
    QHash<ZuMediaTrack*, ZuMediaTrackView*> m_keptLanes;
    QList<ZuMediaClip*> m_draggedClips;
    // Clips of drags that returned, released from the event loop, since the
    // view that started the drag may still be in its mouse handler.
    QList<ZuMediaClip*> m_finishedDragClips;
    QPointer<QAbstractScrollArea> m_scrollArea;
    QPointer<ZuZoomScrollBar> m_horizontalBar;
    QPointer<ZuZoomScrollBar> m_verticalBar;
    QPointer<QRubberBand> m_rubberBand;
    QPointer<CrosshairLine> m_verticalLine;
    QPointer<CrosshairLine> m_horizontalLine;
    int m_scrollBarThickness = kScrollBarThickness;
    int m_updateDepth = 0;
    bool m_contextMenuOpen = false;
    bool m_xZoomLocked = false;
    bool m_yZoomLocked = false;
    bool m_mouseSelectsTrack = false;
    bool m_panning = false;
    bool m_swiping = false;
    bool m_pinching = false;
};
