#include "views/zumediaworkspace.h"

#include "audio/zutransport.h"
#include "controls/zugradientframe.h"
#include "controls/zuzoomscrollbar.h"
#include "framework/qguivalue.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "views/crosshairline.h"
#include "views/dragforward.h"
#include "views/heldpixel.h"
#include "views/zumediaclipview.h"
#include "views/zumediatrackview.h"
#include "views/zutimelineview.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGestureEvent>
#include <QRubberBand>
#include <QScrollBar>

#include <algorithm>

const QColor ZuMediaWorkspace::kStartLaneColor(QStringLiteral("#507090"));

namespace {

constexpr int kMinimumSide = 4 * ZuMediaWorkspace::kScrollBarThickness;
// A pan moves a scroll bar only once it is this far from where it was put.
constexpr float kPanThreshold = 2.0f;
// A pinch applies its scale once it is this far from the one applied.
constexpr float kPinchThreshold = 2.0f;
constexpr double kNoAutoScroll = 0.0;

} // namespace

ZuMediaWorkspace::ZuMediaWorkspace(ZuMediaTrack* rootTrack, ZuTimelineView* ruler, QAbstractScrollArea* scrollArea,
                                   QWidget* parent, ZuObject* owner)
    : QWidget(parent)
    , ZuObject(QStringLiteral("ZuMediaWorkspace"), owner)
    , m_laneColor(kStartLaneColor)
    , m_rootTrack(rootTrack)
    , m_ruler(ruler)
    , m_scrollArea(scrollArea)
{
    if (!ruler) {
        hide();
        return;
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(kMinimumSide, kMinimumSide);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_lastXZoom = xZoom();

    if (scrollArea) {
        scrollArea->setFocusPolicy(Qt::NoFocus);
        scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_horizontalBar = new ZuZoomScrollBar(Qt::Horizontal);
        m_horizontalBar->setFixedHeight(m_scrollBarThickness);
        scrollArea->setHorizontalScrollBar(m_horizontalBar);
        connect(m_horizontalBar, &QScrollBar::valueChanged, this, &ZuMediaWorkspace::horizontalScrollBarChanged);
        connect(m_horizontalBar, &ZuZoomScrollBar::zoomInPressed, this, &ZuMediaWorkspace::xZoomIn);
        connect(m_horizontalBar, &ZuZoomScrollBar::zoomOutPressed, this, &ZuMediaWorkspace::xZoomOut);
        connect(m_horizontalBar, &QScrollBar::sliderPressed, this, &ZuMediaWorkspace::horizontalScrollBarPressed);
        connect(m_horizontalBar, &QScrollBar::sliderReleased, this, &ZuMediaWorkspace::horizontalScrollBarReleased);
        updateHorizontalScrollBar();

        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_verticalBar = new ZuZoomScrollBar(Qt::Vertical);
        m_verticalBar->setFixedWidth(m_scrollBarThickness);
        scrollArea->setVerticalScrollBar(m_verticalBar);
        connect(m_verticalBar, &QScrollBar::valueChanged, this, &ZuMediaWorkspace::verticalScrollBarChanged);
        connect(m_verticalBar, &ZuZoomScrollBar::zoomInPressed, this, &ZuMediaWorkspace::yZoomIn);
        connect(m_verticalBar, &ZuZoomScrollBar::zoomOutPressed, this, &ZuMediaWorkspace::yZoomOut);
    }

    if (rootTrack) {
        if (auto* project = qobject_cast<ZuMediaProject*>(rootTrack->rootNode()))
            connect(project, &ZuMediaProject::projectChanged, this, &ZuMediaWorkspace::projectChanged);
        connect(rootTrack, &ZuMediaTrack::trackChanged, this, &ZuMediaWorkspace::rootTrackChanged);
    }
    connect(ruler, &ZuTimelineView::scaleChanged, this, &ZuMediaWorkspace::timelineScaleChanged);
    connect(ruler, &ZuTimelineView::offsetChanged, this, &ZuMediaWorkspace::timelineOffsetChanged);
    ruler->yZoomValue()->connectListener(this);

    m_updateDepth = 0;
    setCursor(Qt::ArrowCursor);
    setMouseTracking(true);
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->addWorkspace(this);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    grabGesture(Qt::PanGesture);
    grabGesture(Qt::PinchGesture);
    restoreViews();
}

ZuMediaWorkspace::~ZuMediaWorkspace()
{
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->removeWorkspace(this);
    for (ZuMediaClip* clip : m_draggedClips)
        clip->release();
    m_draggedClips.clear();
}

double ZuMediaWorkspace::xZoom() const
{
    return m_ruler ? m_ruler->xZoomValue()->value() : ZuTimelineView::kDefaultZoom;
}

double ZuMediaWorkspace::yZoom() const
{
    return m_ruler ? m_ruler->yZoomValue()->value() : kMinimumYZoom;
}

int ZuMediaWorkspace::laneHeight() const
{
    return heldPixel(yZoom());
}

int ZuMediaWorkspace::folderLaneHeight() const
{
    return std::max(laneHeight() / 2, kMinimumFolderHeight);
}

int ZuMediaWorkspace::laneWidth() const
{
    const double end = m_rootTrack ? m_rootTrack->length() : 0.0;
    const int rulerWidth = m_ruler ? m_ruler->width() : 0;
    const double width = double(rulerWidth) + kLaneWidthMargin + heldPixel(xZoom() * end);
    return std::max(heldPixel(width), kMinimumLaneWidth);
}

QList<ZuMediaTrackView*> ZuMediaWorkspace::lanes() const
{
    QList<ZuMediaTrackView*> list;
    for (const QPointer<ZuMediaTrackView>& lane : m_lanes) {
        if (lane)
            list.append(lane);
    }
    return list;
}

bool ZuMediaWorkspace::isGestureActive() const
{
    return m_panning || m_swiping || m_pinching;
}

bool ZuMediaWorkspace::isDraggingClips()
{
    return !m_draggedClips.isEmpty();
}

void ZuMediaWorkspace::setLaneColor(const QColor& color)
{
    m_laneColor = color;
    restoreViews();
}

// Rebuilding.

void ZuMediaWorkspace::restoreViews()
{
    if (!m_rootTrack || !m_ruler)
        return;
    updateHorizontalScrollBar();
    m_lastXZoom = xZoom();
    m_lastYZoom = yZoom();
    // The old lanes are hidden at once, so they take no room, and no longer
    // follow the ruler; they may still get events until control returns to
    // the loop.
    const QList<QPointer<ZuMediaTrackView>> old = m_lanes;
    for (const QPointer<ZuMediaTrackView>& lane : old) {
        if (!lane)
            continue;
        lane->retire();
    }
    m_lanes.clear();
    int y = 0;
    bool firstFolder = true;
    bool insideFolder = false;
    buildTrackViews(m_rootTrack->subTracks(ZuMediaTrack::kAllTypes), y, firstFolder, insideFolder);
    ++m_updateDepth;
    // Every lane has the lane width; an empty canvas keeps it too, so the
    // ruler can still scroll.
    setFixedSize(laneWidth(), y);
    --m_updateDepth;
    // Queued behind what building the new lanes posted, which is delivered
    // first: a widget's deletion searches the posted events for its own.
    for (const QPointer<ZuMediaTrackView>& lane : old) {
        if (lane)
            lane->deleteLater();
    }
    updateHorizontalScrollBar();
    emit viewsRestored();
}

void ZuMediaWorkspace::placeLane(ZuMediaTrackView* lane, int y, int height, int width)
{
    lane->setClipColor(m_laneColor);
    applyTrackColors(lane);
    lane->move(0, y);
    lane->setFixedHeight(height);
    lane->setFixedWidth(width);
}

void ZuMediaWorkspace::buildTrackViews(const QList<ZuMediaTrack*>& tracks, int& y, bool& firstFolder,
                                       bool& insideFolder)
{
    if (!m_rootTrack)
        return;
    const int h = laneHeight();
    const int f = folderLaneHeight();
    const int width = laneWidth();
    for (ZuMediaTrack* track : tracks) {
        if (!track)
            continue;
        if (track->mediaTrackType() == ZuMediaTrack::kFolder) {
            if (!insideFolder) {
                nextTrackColors(firstFolder);
                firstFolder = false;
            }
            if (ZuMediaTrackView* lane = track->createTrackView(this, this, m_ruler)) {
                placeLane(lane, y, f, width);
                lane->show();
                m_lanes.append(lane);
            }
            y += f + kLaneGap;
            const bool wasInside = insideFolder;
            insideFolder = true;
            buildTrackViews(track->subTracks(ZuMediaTrack::kAllTypes), y, firstFolder, insideFolder);
            insideFolder = wasInside;
            continue;
        }
        if (ZuMediaTrackView* lane = track->createTrackView(this, this, m_ruler)) {
            placeLane(lane, y, h, width);
            lane->trackChanged(track);
            lane->show();
            m_lanes.append(lane);
        }
        // The row stays without a lane, as the header column keeps it.
        y += h + kLaneGap;
    }
}

// Horizontal scrolling.

double ZuMediaWorkspace::extent() const
{
    const double zoom = xZoom();
    if (!m_ruler || !(zoom > 0.0))
        return 0.0;
    return width() / zoom - (m_ruler->visibleEndTime() - m_ruler->offset());
}

void ZuMediaWorkspace::updateHorizontalScrollBar()
{
    if (!m_ruler)
        return;
    ++m_updateDepth;
    const double e = extent();
    if (e <= 0.0) {
        if (m_horizontalBar)
            m_horizontalBar->setValue(0);
        m_ruler->setMaximumOffset(0.0);
    } else {
        m_ruler->setMaximumOffset(e);
        if (m_horizontalBar) {
            const double offset = m_ruler->offsetValue()->value();
            m_horizontalBar->setValue(heldPixel(m_horizontalBar->maximum() * std::min(e, offset) / e));
        }
    }
    --m_updateDepth;
}

void ZuMediaWorkspace::horizontalScrollBarChanged(int value)
{
    if (m_updateDepth > 0 || !m_ruler || !m_horizontalBar)
        return;
    const int maximum = m_horizontalBar->maximum();
    const double e = extent();
    // A canvas no wider than the view has nothing to scroll.
    const double offset = (maximum <= 0 || e <= 0.0) ? 0.0 : double(value) / maximum * e;
    m_ruler->offsetValue()->setValue(offset);
}

void ZuMediaWorkspace::verticalScrollBarChanged(int value)
{
    emit yOffsetChanged(value);
}

void ZuMediaWorkspace::horizontalScrollBarPressed()
{
    ZuTransport* transport = ZuTransport::instance();
    QGuiValue* autoScroll = transport ? transport->valueById(ZuTransport::AutoScrollId) : nullptr;
    QGuiValue* stationary = transport ? transport->valueById(ZuTransport::StationaryId) : nullptr;
    if (!autoScroll || !stationary)
        return;
    m_savedAutoScroll = autoScroll->value();
    m_savedStationary = stationary->value();
    autoScroll->setValue(kNoAutoScroll);
    stationary->setValue(kNoAutoScroll);
}

void ZuMediaWorkspace::horizontalScrollBarReleased()
{
    ZuTransport* transport = ZuTransport::instance();
    QGuiValue* autoScroll = transport ? transport->valueById(ZuTransport::AutoScrollId) : nullptr;
    QGuiValue* stationary = transport ? transport->valueById(ZuTransport::StationaryId) : nullptr;
    if (!autoScroll || !stationary)
        return;
    autoScroll->setValue(m_savedAutoScroll);
    stationary->setValue(m_savedStationary);
}

// The ruler's values.

void ZuMediaWorkspace::valueChanged(QGuiValue* value)
{
    if (value && value->name() == QLatin1String("yZoom") && value->value() != m_lastYZoom)
        restoreViews();
}

void ZuMediaWorkspace::rootTrackChanged(ZuMediaTrack*)
{
    restoreViews();
}

void ZuMediaWorkspace::projectChanged()
{
    restoreViews();
}

void ZuMediaWorkspace::timelineOffsetChanged()
{
    updateHorizontalScrollBar();
}

void ZuMediaWorkspace::timelineScaleChanged()
{
    if (xZoom() == m_lastXZoom && yZoom() == m_lastYZoom)
        updateHorizontalScrollBar();
    else
        restoreViews();
}

// Zoom.

void ZuMediaWorkspace::xZoomIn()
{
    if (!m_xZoomLocked && m_ruler)
        m_ruler->zoomInValue()->setValue(1.0);
}

void ZuMediaWorkspace::xZoomOut()
{
    if (!m_xZoomLocked && m_ruler)
        m_ruler->zoomOutValue()->setValue(1.0);
}

void ZuMediaWorkspace::yZoomIn()
{
    if (!m_yZoomLocked && m_ruler)
        m_ruler->yZoomValue()->setValue(std::min(yZoom() * kYZoomFactor, kMaximumYZoom));
}

void ZuMediaWorkspace::yZoomOut()
{
    if (!m_yZoomLocked && m_ruler)
        m_ruler->yZoomValue()->setValue(std::max(yZoom() / kYZoomFactor, kMinimumYZoom));
}

void ZuMediaWorkspace::lockXzoom(bool state)
{
    m_xZoomLocked = state;
}

void ZuMediaWorkspace::lockYzoom(bool state)
{
    m_yZoomLocked = state;
}

void ZuMediaWorkspace::setMouseSelectsTrack(bool state)
{
    m_mouseSelectsTrack = state;
}

// Tools.

void ZuMediaWorkspace::pointerSelected()
{
    hideDropIndicator();
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->setPointerTool();
}

void ZuMediaWorkspace::scissorsSelected()
{
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->setScissorsTool();
}

void ZuMediaWorkspace::eraserSelected()
{
    hideDropIndicator();
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->setEraserTool();
}

void ZuMediaWorkspace::deselectAllClips()
{
    if (m_rootTrack) {
        for (ZuMediaClip* clip : m_rootTrack->allSelectedClips())
            clip->setSelected(false);
    }
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->clipTouched(nullptr);
}

void ZuMediaWorkspace::startClipDrag(QPoint)
{
}

// Drop indicator.

void ZuMediaWorkspace::showDropIndicator(double time, int y)
{
    ZuTransport* transport = ZuTransport::instance();
    if (!transport || m_contextMenuOpen)
        return;
    if (!m_verticalLine) {
        m_verticalLine = new CrosshairLine(this);
        m_verticalLine->setFixedWidth(1);
    }
    if (!m_horizontalLine) {
        m_horizontalLine = new CrosshairLine(this);
        m_horizontalLine->setFixedHeight(1);
    }
    m_verticalLine->setFixedHeight(height());
    m_horizontalLine->setFixedWidth(width());
    const double t = transport->quantizeTime(time);
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->pointerTimeHook(t);
    const int x = heldPixel(xZoom() * std::max(t, 0.0));
    if (m_verticalLine->x() != x)
        m_verticalLine->move(x, 0);
    if (m_horizontalLine->y() != y)
        m_horizontalLine->move(0, y);
    m_verticalLine->raise();
    m_horizontalLine->raise();
    m_verticalLine->show();
    m_horizontalLine->show();
}

void ZuMediaWorkspace::hideDropIndicator()
{
    if (m_verticalLine)
        m_verticalLine->hide();
    if (m_horizontalLine)
        m_horizontalLine->hide();
}

// Geometry.

QRect ZuMediaWorkspace::clipRect(ZuMediaClip* clip)
{
    if (!clip)
        return QRect();
    const double zoom = xZoom();
    return QRect(QPoint(heldPixel(clip->time() * zoom), 0),
                 QPoint(heldPixel(clip->endTime() * zoom), heldPixel(yZoom())));
}

QRect ZuMediaWorkspace::clipViewRect(ZuMediaClip* clip)
{
    for (ZuMediaTrackView* lane : lanes()) {
        if (ZuMediaClipView* view = lane->findClipView(clip))
            return lane->geometry().translated(view->pos());
    }
    return QRect();
}

ZuMediaTrack* ZuMediaWorkspace::trackAt(QPoint p)
{
    for (ZuMediaTrackView* lane : lanes()) {
        if (lane->geometry().intersects(QRect(p, lane->size())))
            return lane->track();
    }
    return nullptr;
}

ZuMediaTrackView* ZuMediaWorkspace::laneAt(const QPoint& p) const
{
    for (const QPointer<ZuMediaTrackView>& lane : m_lanes) {
        if (lane && lane->isVisible() && lane->geometry().contains(p))
            return lane;
    }
    return nullptr;
}

// Events.

bool ZuMediaWorkspace::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture)
        return gestureEvent(static_cast<QGestureEvent*>(event));
    return QWidget::event(event);
}

void ZuMediaWorkspace::contextMenuEvent(QContextMenuEvent* event)
{
    m_contextMenuOpen = true;
    delete m_verticalLine.data();
    delete m_horizontalLine.data();
    ZuMediaTrackView* lane = laneAt(event->pos());
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (lane && lane->track() && handler)
        handler->contextMenuHook(event, lane->track());
    m_contextMenuOpen = false;
}

// Drags of files and of other programs belong to the lane under the
// pointer; the canvas's own clip drags are handled by the editing code.
void ZuMediaWorkspace::dragEnterEvent(QDragEnterEvent* event)
{
    if (isDraggingClips()) {
        event->acceptProposedAction();
        return;
    }
    if (QPointer<ZuMediaTrackView> lane = laneAt(event->pos()))
        forwardDragEvent(event, lane->mapFromParent(event->pos()),
                         [lane](QDragEnterEvent* moved) { lane->dragEnterEvent(moved); });
}

void ZuMediaWorkspace::dragMoveEvent(QDragMoveEvent* event)
{
    if (isDraggingClips()) {
        event->acceptProposedAction();
        return;
    }
    if (QPointer<ZuMediaTrackView> lane = laneAt(event->pos()))
        forwardDragEvent(event, lane->mapFromParent(event->pos()),
                         [lane](QDragMoveEvent* moved) { lane->dragMoveEvent(moved); });
}

void ZuMediaWorkspace::dragLeaveEvent(QDragLeaveEvent* event)
{
    hideDropIndicator();
    event->accept();
}

void ZuMediaWorkspace::dropEvent(QDropEvent* event)
{
    hideDropIndicator();
    if (isDraggingClips())
        return;
    if (QPointer<ZuMediaTrackView> lane = laneAt(event->pos()))
        forwardDragEvent(event, lane->mapFromParent(event->pos()),
                         [lane](QDropEvent* dropped) { lane->dropEvent(dropped); });
}

// Gestures.

bool ZuMediaWorkspace::gestureEvent(QGestureEvent* event)
{
    if (auto* swipe = static_cast<QSwipeGesture*>(event->gesture(Qt::SwipeGesture)))
        return swipeTriggered(swipe);
    if (auto* pan = static_cast<QPanGesture*>(event->gesture(Qt::PanGesture)))
        panTriggered(pan);
    if (auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture)))
        return pinchTriggered(pinch);
    return true;
}

bool ZuMediaWorkspace::swipeTriggered(QSwipeGesture* gesture)
{
    const bool sideways = gesture->horizontalDirection() == QSwipeGesture::Left
                          || gesture->horizontalDirection() == QSwipeGesture::Right;
    swipeStep(gesture->state(), sideways);
    return true;
}

bool ZuMediaWorkspace::panTriggered(QPanGesture* gesture)
{
    panStep(gesture->state(), gesture->delta());
    return true;
}

bool ZuMediaWorkspace::pinchTriggered(QPinchGesture* gesture)
{
    if (gesture->changeFlags() & QPinchGesture::ScaleFactorChanged)
        pinchStep(gesture->state(), gesture->scaleFactor());
    return true;
}

void ZuMediaWorkspace::swipeStep(Qt::GestureState state, bool sideways)
{
    switch (state) {
    case Qt::GestureStarted:
        deselectAllClips();
        m_swiping = false;
        break;
    case Qt::GestureUpdated:
        if (sideways && m_verticalBar) {
            m_verticalBar->setSliderPosition(int(m_panY));
            update();
        }
        break;
    case Qt::GestureFinished:
    case Qt::GestureCanceled:
        m_swiping = false;
        break;
    default:
        break;
    }
}

void ZuMediaWorkspace::panStep(Qt::GestureState state, const QPointF& delta)
{
    switch (state) {
    case Qt::GestureStarted:
        m_panX = m_panAppliedX = m_horizontalBar ? float(m_horizontalBar->value()) : 0.0f;
        m_panY = m_panAppliedY = m_verticalBar ? float(m_verticalBar->value()) : 0.0f;
        m_panning = true;
        break;
    case Qt::GestureUpdated:
        m_panX -= float(delta.x());
        m_panY -= float(delta.y());
        if (m_horizontalBar && std::abs(m_panX - m_panAppliedX) > kPanThreshold) {
            m_panAppliedX = m_panX;
            m_horizontalBar->setSliderPosition(int(m_panX));
        }
        if (m_verticalBar && std::abs(m_panY - m_panAppliedY) > kPanThreshold) {
            m_panAppliedY = m_panY;
            m_verticalBar->setSliderPosition(int(m_panY));
        }
        update();
        break;
    case Qt::GestureFinished:
    case Qt::GestureCanceled:
        m_panning = false;
        break;
    default:
        break;
    }
}

void ZuMediaWorkspace::pinchStep(Qt::GestureState state, double scaleFactor)
{
    switch (state) {
    case Qt::GestureStarted:
        m_pinching = true;
        deselectAllClips();
        m_pinchScale = m_pinchAppliedScale = float(yZoom());
        m_pinchLastFactor = float(scaleFactor);
        break;
    case Qt::GestureUpdated:
        if (float(scaleFactor) != m_pinchLastFactor) {
            m_pinchLastFactor = float(scaleFactor);
            m_pinchScale = float(scaleFactor) * m_pinchScale;
            if (std::abs(m_pinchScale - m_pinchAppliedScale) > kPinchThreshold && m_ruler) {
                m_pinchAppliedScale = m_pinchScale;
                // The ruler holds the value to its range.
                m_ruler->yZoomValue()->setValue(m_pinchScale);
                update();
            }
        }
        break;
    case Qt::GestureFinished:
    case Qt::GestureCanceled:
        m_pinching = false;
        break;
    default:
        break;
    }
}
