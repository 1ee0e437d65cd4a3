/*
 * Lays out one lane per shown track of the root track's tree on a canvas inside a scroll area, and
 * turns mouse, key, drag and gesture input on it into clip selection, moves, scrolling and zoom.
 * restoreViews is the centre: changes of the root track, the project, the lane colour or the
 * ruler's scale lead to it, and it recomputes lane places and the canvas size. The ruler owns zoom
 * and offset; the canvas reads them back from it and keeps a copy of the zoom it last built for,
 * to tell a real change from a repeated report. A clip drag runs from startClipDrag through the
 * drag events to dropEvent and placeCopies, with m_draggedClips holding a reference to its clips
 * throughout.
 */
#include "views/zumediaworkspace.h"

#include "audio/zutransport.h"
#include "controls/zudragrunner.h"
#include "controls/zugradientframe.h"
#include "controls/zuzoomscrollbar.h"
#include "framework/qguivalue.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediarootwatch.h"
#include "media/zumediatrack.h"
#include "views/clipdrag.h"
#include "views/crosshairline.h"
#include "views/dragforward.h"
#include "views/heldpixel.h"
#include "views/zumediaclipview.h"
#include "views/zumediatrackview.h"
#include "views/zutimelineview.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

const QColor ZuMediaWorkspace::kStartLaneColor(QStringLiteral("#507090"));

namespace {

// The canvas may not shrink below four scroll bar thicknesses on either side until restoreViews
// gives it a fixed size.
constexpr int kMinimumSide = 4 * ZuMediaWorkspace::kScrollBarThickness;
// A pan moves a scroll bar only once it is this far from where it was put.
constexpr float kPanThreshold = 2.0f;
// A pinch applies its scale once it is this far from the one applied.
constexpr float kPinchThreshold = 2.0f;
constexpr double kNoAutoScroll = 0.0;
// The start the earliest dragged clip is searched from.
constexpr double kEarliestStart = 1e9;
// Left and Right move the horizontal bar by these fractions of its range.
constexpr double kBarStep = 0.1;
constexpr double kFineBarStep = 0.025;

} // namespace

// Without a ruler the canvas stays hidden and unconnected, with no bars and no root watch, which
// is why the other methods test m_ruler and the bars before using them. The order matters
// otherwise: bars and connections are set up before restoreViews runs at the end, since that call
// already moves the bar and makes the lanes.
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
        // The scroll area takes no focus, so the arrow and page keys go to the canvas, which asks
        // for strong focus below and handles them in keyPressEvent.
        scrollArea->setFocusPolicy(Qt::NoFocus);
        scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_horizontalBar = new ZuZoomScrollBar(Qt::Horizontal);
        m_horizontalBar->setFixedHeight(m_scrollBarThickness);
        // The bar is made without a parent because the scroll area takes ownership of it here and
        // deletes the bar it had before.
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

    m_rootWatch = new ZuMediaRootWatch(rootTrack, this);
    connect(m_rootWatch, &ZuMediaRootWatch::rootChanged, this, &ZuMediaWorkspace::followRoot);
    if (rootTrack) {
        if (ZuMediaProject* project = ZuMediaRootWatch::projectOf(rootTrack))
            connect(project, &ZuMediaProject::projectChanged, this, &ZuMediaWorkspace::projectChanged);
        connect(rootTrack, &ZuMediaTrack::trackChanged, this, &ZuMediaWorkspace::rootTrackChanged);
    }
    connect(ruler, &ZuTimelineView::scaleChanged, this, &ZuMediaWorkspace::timelineScaleChanged);
    connect(ruler, &ZuTimelineView::offsetChanged, this, &ZuMediaWorkspace::timelineOffsetChanged);
    // The ruler's vertical zoom reports to valueChanged as well as through scaleChanged. Whichever
    // arrives first rebuilds and stores the new zoom, so the other finds nothing changed.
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

// Gives back the references of a drag still running and of drags whose release is still queued.
// The queued call to releaseFinishedDrags is dropped with the object, so it has to be made
// directly here or those clips would keep a reference for good.
ZuMediaWorkspace::~ZuMediaWorkspace()
{
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->removeWorkspace(this);
    for (ZuMediaClip* clip : m_draggedClips)
        clip->release();
    m_draggedClips.clear();
    releaseFinishedDrags();
}

double ZuMediaWorkspace::xZoom() const
{
    return m_ruler ? m_ruler->xZoomValue()->value() : ZuTimelineView::kDefaultZoom;
}

double ZuMediaWorkspace::yZoom() const
{
    return m_ruler ? m_ruler->yZoomValue()->value() : kMinimumYZoom;
}

// The vertical zoom is itself the lane height in pixels: a yZoom of 80 gives lanes of 80 pixels.
int ZuMediaWorkspace::laneHeight() const
{
    return heldPixel(yZoom());
}

// Half a lane by whole-number division, but not below the folder minimum: a lane of 81 gives 40 if
// the minimum is no larger.
int ZuMediaWorkspace::folderLaneHeight() const
{
    return std::max(laneHeight() / 2, kMinimumFolderHeight);
}

// The content's length in pixels plus one ruler width and a margin, so the end of the last clip
// can be scrolled to the left edge. With a ruler of 800 pixels, a zoom of 10 and a length of 60,
// the width is 800 + 600 plus the margin.
int ZuMediaWorkspace::laneWidth() const
{
    const double end = m_rootTrack ? m_rootTrack->length() : 0.0;
    const int rulerWidth = m_ruler ? m_ruler->width() : 0;
    const double width = double(rulerWidth) + kLaneWidthMargin + heldPixel(xZoom() * end);
    return std::max(heldPixel(width), kMinimumLaneWidth);
}

// Returns a plain copy without lanes that have been deleted meanwhile. Callers can walk it even
// when m_lanes is refilled during the loop, though the pointers in it are not guarded.
QList<ZuMediaTrackView*> ZuMediaWorkspace::lanes() const
{
    QList<ZuMediaTrackView*> list;
    for (const QPointer<ZuMediaTrackView>& lane : m_lanes) {
        if (lane)
            list.append(lane);
    }
    return list;
}

// While this holds, presses are ignored and startClipDrag refuses to start, so a finger gesture is
// not taken for a click or a drag as well.
bool ZuMediaWorkspace::isGestureActive() const
{
    return m_panning || m_swiping || m_pinching;
}

// True from the moment startClipDrag has collected clips until its drag has returned. The drag
// events use it to tell the canvas's own drag from one that belongs to a lane.
bool ZuMediaWorkspace::isDraggingClips()
{
    return !m_draggedClips.isEmpty();
}

// A rebuild at an unchanged zoom keeps the lanes, and placeLane hands the new colour to kept and
// new ones alike.
void ZuMediaWorkspace::setLaneColor(const QColor& color)
{
    m_laneColor = color;
    restoreViews();
}

// Rebuilding.

void ZuMediaWorkspace::restoreViews()
{
    // Without a root or a ruler the present lanes and the canvas size stay as they are.
    if (!m_rootTrack || !m_ruler)
        return;
    updateHorizontalScrollBar();
    // At the lane height they were made for, the lanes of tracks still in
    // the tree and still shown stay, placed anew; the others are replaced.
    const bool keepLanes = yZoom() == m_lastYZoom;
    // Both zooms are stored before any lane is built, so a report of the same zoom that arrives
    // during the build does not start another rebuild.
    m_lastXZoom = xZoom();
    m_lastYZoom = yZoom();
    // A copy, because m_lanes is emptied and refilled below while the old lanes are still needed
    // to find those to retire.
    const QList<QPointer<ZuMediaTrackView>> old = m_lanes;
    m_keptLanes.clear();
    for (const QPointer<ZuMediaTrackView>& lane : old) {
        if (keepLanes && lane && !lane->isRetired() && lane->track())
            m_keptLanes.insert(lane->track(), lane);
    }
    m_lanes.clear();
    int y = 0;
    bool firstFolder = true;
    bool insideFolder = false;
    // Fills m_lanes from top to bottom and leaves in y the height of the rows, which becomes the
    // canvas height.
    buildTrackViews(m_rootTrack->subTracks(ZuMediaTrack::kAllTypes), y, firstFolder, insideFolder);
    // What is left belongs to tracks the walk did not meet. Those lanes are missing from m_lanes
    // and are therefore retired below.
    m_keptLanes.clear();
    // The old lanes not kept are hidden at once, so they take no room, and
    // no longer follow the ruler; they may still get events until control
    // returns to the loop.
    QSet<ZuMediaTrackView*> current;
    for (const QPointer<ZuMediaTrackView>& lane : m_lanes)
        current.insert(lane);
    QList<ZuMediaTrackView*> replaced;
    for (const QPointer<ZuMediaTrackView>& lane : old) {
        if (lane && !current.contains(lane)) {
            lane->retire();
            replaced.append(lane);
        }
    }
    // Resizing can make the scroll area adjust the bar. The raised count makes
    // horizontalScrollBarChanged ignore that, so the ruler's offset is not overwritten in
    // mid-rebuild.
    ++m_updateDepth;
    // Every lane has the lane width; an empty canvas keeps it too, so the
    // ruler can still scroll.
    setFixedSize(laneWidth(), y);
    --m_updateDepth;
    // Queued behind what building the new lanes posted, which is delivered
    // first: a widget's deletion searches the posted events for its own.
    for (ZuMediaTrackView* lane : replaced)
        lane->deleteLater();
    // Needed a second time, because the scrollable extent is computed from the canvas width, which
    // has just been set.
    updateHorizontalScrollBar();
    emit viewsRestored();
}

// Gives the lane to show for the track, or null if it should have none. Taking the kept lane out
// of the map before the test means that a lane refused here is not used again: it ends up in no
// list and restoreViews retires it.
ZuMediaTrackView* ZuMediaWorkspace::laneFor(ZuMediaTrack* track)
{
    // A kept lane answers to the rule the track makes its lanes by: another
    // member's track whose visible flag went off loses its lane.
    ZuMediaTrackView* kept = m_keptLanes.take(track);
    if (!track->isShown())
        return nullptr;
    if (kept)
        return kept;
    return track->createTrackView(this, this, m_ruler);
}

// Brings a lane to the state a row needs, whether it is new or kept. The colours come from the
// folder set chosen last by nextTrackColors, so this must run after that call.
void ZuMediaWorkspace::placeLane(ZuMediaTrackView* lane, int y, int height, int width)
{
    lane->setClipColor(m_laneColor);
    applyTrackColors(lane);
    lane->move(0, y);
    lane->setFixedHeight(height);
    lane->setFixedWidth(width);
}

// Walks the tree depth first and stacks the rows, with y as the running top edge shared by the
// recursive calls. With h = 80 and f = 40, a folder at 0 holding two tracks puts them at 40 + gap
// and 120 + 2 gaps, and leaves y at 200 + 3 gaps.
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
            // Just outermost folders move on to the next colours; a folder inside another keeps
            // those of its outermost one. The flag tells nextTrackColors that this is the first
            // folder of the rebuild.
            if (!insideFolder) {
                nextTrackColors(firstFolder);
                firstFolder = false;
            }
            if (ZuMediaTrackView* lane = laneFor(track)) {
                placeLane(lane, y, f, width);
                lane->show();
                m_lanes.append(lane);
            }
            // The row is counted and the tracks inside are still laid out when the folder itself
            // has no lane.
            y += f + kLaneGap;
            // Put back after the recursion, so that the next folder beside this one counts as an
            // outermost one again and gets its own colours.
            const bool wasInside = insideFolder;
            insideFolder = true;
            buildTrackViews(track->subTracks(ZuMediaTrack::kAllTypes), y, firstFolder, insideFolder);
            insideFolder = wasInside;
            continue;
        }
        if (ZuMediaTrackView* lane = laneFor(track)) {
            placeLane(lane, y, h, width);
            // Called for kept lanes too, so their clip views are brought in line with the track's
            // clips once the lane has its place and size.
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
    // Setting the bar emits valueChanged, which must not come back as a user's scroll. A count
    // rather than a flag keeps the guard up through nested calls, such as one from
    // timelineOffsetChanged, until the outermost returns.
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
            // Maps the ruler's offset to the bar in proportion: with a maximum of 1000, an extent
            // of 60 and an offset of 15 the bar goes to 250. The minimum keeps an offset past the
            // extent at the bar's end.
            m_horizontalBar->setValue(heldPixel(m_horizontalBar->maximum() * std::min(e, offset) / e));
        }
    }
    --m_updateDepth;
}

// The reverse of the mapping in updateHorizontalScrollBar: 250 of 1000 with an extent of 60 sets
// the offset to 15. Returns at once while the canvas itself is moving the bar.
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

// Stores the transport's two scroll settings and sets them to zero for as long as the slider is
// held; horizontalScrollBarReleased puts them back. If either value cannot be found, neither is
// touched.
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
    // The check comes before the rebuild: if the root has changed, it leads to followRoot, and
    // restoreViews then builds from the new root and not from the old one.
    if (m_rootWatch)
        m_rootWatch->check();
    restoreViews();
}

// The rebuild of the projectChanged that brought the new root follows.
void ZuMediaWorkspace::followRoot(ZuMediaTrack* root)
{
    // Otherwise a change of the former root would go on rebuilding this canvas.
    if (m_rootTrack && m_rootTrack != root)
        disconnect(m_rootTrack, nullptr, this, nullptr);
    m_rootTrack = root;
    // The root may be the one already connected. A second connection would make each of its
    // changes rebuild the canvas twice.
    if (root)
        connect(root, &ZuMediaTrack::trackChanged, this, &ZuMediaWorkspace::rootTrackChanged, Qt::UniqueConnection);
}

void ZuMediaWorkspace::timelineOffsetChanged()
{
    updateHorizontalScrollBar();
}

void ZuMediaWorkspace::timelineScaleChanged()
{
    // Equal zooms mean that just the visible span may have changed, which needs the bar adjusted
    // but no lane rebuilt.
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

// Leaves the drop indicator as it is, unlike the other two tools: mousePressEvent hands a click on
// a clip to the handler's clipClicked only while the vertical line is visible.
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

// Collects the selected clips of the lanes, runs the drag and leaves the clips to be released
// later. The call does not return until the drag has ended, so this canvas's own drag events and
// dropEvent run inside it, while m_draggedClips is filled.
void ZuMediaWorkspace::startClipDrag(QPoint globalPos)
{
    if (isGestureActive() || isDraggingClips())
        return;
    QList<QRect> rects;
    QStringList names;
    QRect bounds;
    for (ZuMediaTrackView* lane : lanes()) {
        ZuMediaTrack* track = lane->track();
        if (!track)
            continue;
        for (ZuMediaClip* clip : track->clips()) {
            // The rectangle is relative to the lane. An invalid one, where the end lies left of
            // the start, leaves the clip out of the drag.
            const QRect rect = clipRect(clip);
            if (!clip->selected() || !rect.isValid())
                continue;
            // This reference keeps the clip alive when dropEvent removes it from its track;
            // releaseFinishedDrags gives it back.
            clip->retain();
            m_draggedClips.append(clip);
            names.append(clip->nodeName());
            rects.append(rect.translated(0, lane->y()));
            bounds |= rects.last();
        }
    }
    if (bounds.isValid() && !m_draggedClips.isEmpty()) {
        // The pointer's distance from the top-left of the block of clips. With the block at (100,
        // 40) and the pointer at (130, 50) it is (30, 10), and the drag events subtract it to find
        // where the block's corner would land.
        m_dragHotSpot = mapFromGlobal(globalPos) - bounds.topLeft();
        const clipdrag::Image image = clipdrag::image(rects, names, m_dragHotSpot);
        // A child of the canvas, so it goes with it should the canvas go first.
        QPointer<QDrag> drag = new QDrag(this);
        drag->setMimeData(clipdrag::mimeData(m_draggedClips));
        drag->setPixmap(image.pixmap);
        drag->setHotSpot(image.hotSpot);
        hideDropIndicator();
        QPointer<ZuMediaWorkspace> self(this);
        ZuDragRunner::exec(drag, Qt::CopyAction);
        // The canvas may be deleted while the drag runs. Its destructor has then released the
        // clips, and no member may be touched from here on.
        if (!self)
            return;
        delete drag.data();
    }
    // A moved clip goes with its last reference, and its view with it: not
    // while the view that started the drag is still in its mouse handler.
    m_finishedDragClips += m_draggedClips;
    m_draggedClips.clear();
    // Queued, so the references are dropped once control is back in the event loop. With nothing
    // collected, the call finds an empty list.
    QMetaObject::invokeMethod(this, &ZuMediaWorkspace::releaseFinishedDrags, Qt::QueuedConnection);
}

void ZuMediaWorkspace::releaseFinishedDrags()
{
    // The list is emptied before the first release, so a call that comes in during a release
    // cannot give back the same reference twice.
    const QList<ZuMediaClip*> finished = m_finishedDragClips;
    m_finishedDragClips.clear();
    for (ZuMediaClip* clip : finished)
        clip->release();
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
    // A time before zero is drawn at the left edge. At zoom 10 a time of 12.5 gives x = 125.
    const int x = heldPixel(xZoom() * std::max(t, 0.0));
    if (m_verticalLine->x() != x)
        m_verticalLine->move(x, 0);
    if (m_horizontalLine->y() != y)
        m_horizontalLine->move(0, y);
    // Lanes built after the lines lie above them in the stacking order, so the lines are brought
    // to the top again.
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

// The top-left corner is the clip view's in canvas coordinates, while the size is that of its
// lane. The callers here use just the corner, and take a null rectangle to mean that the clip has
// no view.
QRect ZuMediaWorkspace::clipViewRect(ZuMediaClip* clip)
{
    for (ZuMediaTrackView* lane : lanes()) {
        if (ZuMediaClipView* view = lane->findClipView(clip))
            return lane->geometry().translated(view->pos());
    }
    return QRect();
}

// Finds the first lane that a lane-sized block with its top-left at p would touch, so a point in a
// gap or slightly above the lanes still counts. With lanes of 40 at 0 and 42, y = 30 gives the
// first, y = 41 the second and y = -10 the first. laneAt is the strict test.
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
    // Set while the hook runs, so drag moves that arrive meanwhile do not bring back the lines
    // deleted here.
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
// pointer; the canvas's own clip drags are handled here. Positions come
// from the events, in canvas coordinates.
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
        // The block's top-left corner, not the pointer, decides the time and the lane shown. With
        // the pointer at (230, 60) and a hot spot of (30, 10) it is (200, 50), which at zoom 10 is
        // time 20.
        const QPoint q = event->pos() - m_dragHotSpot;
        const double zoom = xZoom();
        const double t = zoom > 0.0 ? q.x() / zoom : 0.0;
        int y = q.y();
        if (ZuMediaTrackView* lane = laneAt(q))
            y = lane->y() + lane->height() / 2;
        showDropIndicator(t, y);
        event->acceptProposedAction();
        return;
    }
    if (QPointer<ZuMediaTrackView> lane = laneAt(event->pos()))
        forwardDragEvent(event, lane->mapFromParent(event->pos()),
                         [lane](QDragMoveEvent* moved) { lane->dragMoveEvent(moved); });
}

// The lanes' leave only hides the indicator, which a leave has no place for.
void ZuMediaWorkspace::dragLeaveEvent(QDragLeaveEvent* event)
{
    hideDropIndicator();
    event->accept();
}

// Finishes a clip drag in three steps: find the shift in time and height from the block's corner,
// place copies on the target tracks, then remove the sources unless Control is held. Drops that
// are not the canvas's own go to the lane under the pointer.
void ZuMediaWorkspace::dropEvent(QDropEvent* event)
{
    hideDropIndicator();
    const QPoint q = event->pos();
    if (!isDraggingClips()) {
        if (QPointer<ZuMediaTrackView> lane = laneAt(q))
            forwardDragEvent(event, lane->mapFromParent(q),
                             [lane](QDropEvent* dropped) { lane->dropEvent(dropped); });
        return;
    }
    if (!m_ruler)
        return;
    // Where the block's top-left would land: on a lane, at its top.
    QPoint p = q - m_dragHotSpot;
    for (ZuMediaTrackView* lane : lanes()) {
        if (lane->geometry().contains(p)) {
            p.setY(lane->y());
            break;
        }
    }
    // The height between the first dragged clip's view and the lane aimed at. placeCopies adds it
    // to each clip's own position, so clips from several lanes keep their distance.
    const int dy = p.y() - clipViewRect(m_draggedClips.first()).top();
    ZuTransport* transport = ZuTransport::instance();
    double earliest = kEarliestStart;
    for (ZuMediaClip* clip : m_draggedClips)
        earliest = std::min(earliest, clip->time());
    if (transport)
        earliest = transport->quantizeTime(earliest);
    double delta = m_ruler->timeAt(q.x() - m_dragHotSpot.x()) - earliest;
    // No clip may start before 0.
    for (ZuMediaClip* clip : m_draggedClips) {
        // Raising the shared shift, not the single clip, keeps the spacing. For clips at 3 and 5
        // with a shift of -4, the first would start at -1, so the shift becomes -3 and they land
        // at 0 and 2.
        if (clip->time() + delta < 0.0)
            delta -= clip->time() + delta;
    }
    if (delta == 0.0)
        return;
    ZuMediaClip* firstCopy = nullptr;
    // The list names the sources that got a copy, not the copies. An empty one ends the drop with
    // the event not accepted and the sources still selected.
    const QList<ZuMediaClip*> placed = placeCopies(delta, dy, &firstCopy);
    if (placed.isEmpty())
        return;
    event->acceptProposedAction();
    const bool copying = event->keyboardModifiers() & Qt::ControlModifier;
    for (ZuMediaClip* clip : m_draggedClips) {
        clip->setSelected(false);
        // A source whose copy was refused stays where it is.
        if (copying || !placed.contains(clip))
            continue;
        auto* track = qobject_cast<ZuMediaTrack*>(ZuMediaClip::mediaTrack(clip));
        if (track && track->canEdit(QString()))
            track->removeClip(clip);
    }
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance()) {
        // The first copy becomes the touched clip, and the whole drop makes a single undo point
        // however many clips it moved.
        handler->clipTouched(firstCopy);
        if (ZuMediaProject* project = handler->currentProject())
            project->addUndoPoint(tr("Move clips"));
    }
}

// Adds a selected copy of each dragged clip to the track found dy below its view, and returns the
// sources that were placed. Clips whose target is absent, takes another media type or cannot be
// edited are passed over. The sources are not changed here, and *firstCopy must be null on entry
// for the first copy to be reported.
QList<ZuMediaClip*> ZuMediaWorkspace::placeCopies(double delta, int dy, ZuMediaClip** firstCopy)
{
    ZuTransport* transport = ZuTransport::instance();
    QList<ZuMediaClip*> placed;
    for (ZuMediaClip* clip : m_draggedClips) {
        const QRect view = clipViewRect(clip);
        // A clip without a view has no lane to go from.
        if (view.isNull())
            continue;
        ZuMediaTrack* track = trackAt(view.topLeft() + QPoint(0, dy));
        if (!track || !track->acceptsMediaType(clip->mediaType()) || !track->canEdit(QString()))
            continue;
        ZuMediaClip* copy = clip->clone();
        const double start = clip->time() + delta;
        // Quantized once more for each clip, so a clip off the grid may end up at a slightly
        // different distance from its neighbours.
        copy->setTime(transport ? transport->quantizeTime(start) : start);
        copy->setSelected(true);
        track->addClip(copy);
        track->bringToFront(copy);
        copy->refreshMedia();
        if (!*firstCopy)
            *firstCopy = copy;
        placed.append(clip);
    }
    return placed;
}

// Mouse and keys.

QWidget* ZuMediaWorkspace::editTargetAt(const QPoint& p) const
{
    for (QWidget* w = childAt(p); w && w != this; w = w->parentWidget()) {
        if (qobject_cast<ZuMediaClipView*>(w) || qobject_cast<ZuMediaTrackView*>(w))
            return w;
    }
    return nullptr;
}

// Handles a left press in one of two ways. With the indicator visible, a press on a clip goes to
// the current tool and ends there. Otherwise the selection is cleared, a lane may have its track
// selected, and the pointer tool starts a rubber band.
void ZuMediaWorkspace::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || isGestureActive()) {
        event->ignore();
        return;
    }
    const QPoint p(qRound(event->localPos().x()), qRound(event->localPos().y()));
    bool handled = false;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (m_verticalLine && m_verticalLine->isVisible()) {
        // The lines lie on top and cross at the pointer, so they are hidden to keep them from
        // being the child found at the point, and shown again afterwards.
        hideDropIndicator();
        QWidget* target = editTargetAt(p);
        if (auto* view = qobject_cast<ZuMediaClipView*>(target)) {
            // Guarded, because the tool applied by clipClicked may do away with the clip that is
            // tested again for the track selection below.
            QPointer<ZuMediaClip> clip = view->clip();
            if (handler && clip)
                handler->clipClicked(clip, p.x() / xZoom());
            if (m_verticalLine)
                m_verticalLine->show();
            if (m_horizontalLine)
                m_horizontalLine->show();
            if (m_mouseSelectsTrack && handler && clip)
                handler->selectMediaTrack(qobject_cast<ZuMediaTrack*>(ZuMediaClip::mediaTrack(clip)), false);
            event->accept();
            return;
        }
        if (auto* lane = qobject_cast<ZuMediaTrackView*>(target); lane && m_mouseSelectsTrack) {
            if (handler)
                handler->selectMediaTrack(lane->track(), false);
            if (m_verticalLine)
                m_verticalLine->show();
            if (m_horizontalLine)
                m_horizontalLine->show();
            handled = true;
        }
    } else if (m_mouseSelectsTrack) {
        if (QWidget* target = editTargetAt(p)) {
            if (auto* lane = qobject_cast<ZuMediaTrackView*>(target); lane && handler)
                handler->selectMediaTrack(lane->track(), false);
            handled = true;
        }
    }
    deselectAllClips();
    m_pressPoint = p;
    if (handler && handler->getEditTool() == ZuMediaProjectHandler::kPointerTool) {
        // The band exists only from press to release, and mouseMoveEvent takes its existence as
        // the sign that a selection is being drawn.
        if (!m_rubberBand)
            m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
        m_rubberBand->setGeometry(QRect(m_pressPoint, QSize()));
        m_rubberBand->show();
        event->accept();
        return;
    }
    // With other tools the press is accepted if it hit a lane or a clip view while presses select
    // tracks; otherwise it may pass to the parent.
    event->setAccepted(handled);
}

void ZuMediaWorkspace::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is on, so the handler hears of the pointer's time without a button held, too.
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance()) {
        const double zoom = xZoom();
        const double t = zoom > 0.0 ? event->localPos().x() / zoom : 0.0;
        ZuTransport* transport = ZuTransport::instance();
        handler->pointerTimeHook(transport ? transport->quantizeTime(t) : t);
    }
    if (!m_rubberBand)
        return;
    // Normalized for a drag up or to the left: from (100, 80) to (40, 20) the raw rectangle has a
    // negative size and would not be drawn or intersect properly.
    m_rubberBand->setGeometry(QRect(m_pressPoint, event->pos()).normalized());
    selectClipsInBand();
}

// Sets the selection anew on each move, so a clip the band has left is deselected again. The clip
// rectangles are moved by the lane's y to compare them with the band in canvas coordinates.
void ZuMediaWorkspace::selectClipsInBand()
{
    const QRect band = m_rubberBand->geometry();
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    for (ZuMediaTrackView* lane : lanes()) {
        ZuMediaTrack* track = lane->track();
        if (!track)
            continue;
        for (ZuMediaClip* clip : track->clips()) {
            const QRect rect = clipRect(clip).translated(0, lane->y());
            if (rect.isValid() && rect.intersects(band)) {
                clip->setSelected(true);
                if (handler)
                    handler->clipTouched(clip);
            } else {
                clip->setSelected(false);
            }
        }
    }
}

void ZuMediaWorkspace::mouseReleaseEvent(QMouseEvent*)
{
    delete m_rubberBand.data();
}

// Moves the bar by a fraction of its range. At 500 of 1000 a step of 0.1 gives 0.6 and the bar
// goes to 600; at 950 it would give 1.05, past the end, and the bar stays where it is.
void ZuMediaWorkspace::stepHorizontalBar(double step)
{
    if (!m_horizontalBar)
        return;
    const int maximum = m_horizontalBar->maximum();
    // Nothing to scroll.
    if (maximum <= 0)
        return;
    const double f = double(m_horizontalBar->value()) / maximum + step;
    if (step < 0.0 ? f > 0.0 : f <= 1.0)
        m_horizontalBar->setValue(int(f * maximum));
}

void ZuMediaWorkspace::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers keys = event->modifiers();
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuTransport* transport = ZuTransport::instance();
    switch (event->key()) {
    case Qt::Key_A:
        if (!(keys & Qt::ControlModifier) || !handler)
            return;
        handler->selectAllClips();
        break;
    case Qt::Key_F:
        if (!transport)
            return;
        if (QGuiValue* autoScroll = transport->valueById(ZuTransport::AutoScrollId))
            autoScroll->setValue(autoScroll->value() != 0.0 ? 0.0 : 1.0);
        break;
    case Qt::Key_G:
        if (keys & Qt::ShiftModifier)
            yZoomOut();
        else
            xZoomOut();
        break;
    case Qt::Key_H:
        if (keys & Qt::ShiftModifier)
            yZoomIn();
        else
            xZoomIn();
        break;
    case Qt::Key_S:
        if (!handler || keys != Qt::NoModifier)
            return;
        // Splits at the transport's position, or at 0 without a transport. Any modifier turns the
        // key away, unlike the zoom keys, which read Shift as a choice of axis.
        handler->splitSelectedClips(transport ? transport->position() : 0.0);
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Nothing removed is no edit: no undo point, the project unchanged.
        if (m_rootTrack && m_rootTrack->removeClips(true)) {
            if (auto* project = m_rootTrack ? qobject_cast<ZuMediaProject*>(m_rootTrack->rootNode()) : nullptr)
                project->addUndoPoint(tr("Remove selected clips"));
        }
        break;
    case Qt::Key_Left:
        stepHorizontalBar(-((keys & Qt::ShiftModifier) ? kFineBarStep : kBarStep));
        break;
    case Qt::Key_Right:
        stepHorizontalBar((keys & Qt::ShiftModifier) ? kFineBarStep : kBarStep);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // These keys have no effect but count as handled, so they do not pass on to the parent
        // widgets.
        break;
    default:
        // The base class ignores the key, which lets the parent widget have it.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Gestures.

bool ZuMediaWorkspace::gestureEvent(QGestureEvent* event)
{
    if (auto* swipe = static_cast<QSwipeGesture*>(event->gesture(Qt::SwipeGesture)))
        return swipeTriggered(swipe);
    // A pan and a pinch can arrive in the same event, so the pan does not return and the pinch is
    // looked at too.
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

// Keeps the exact position as a float beside the one last applied, so small movements add up
// instead of being lost. From 100, two deltas of -1.5 give 101.5, too close to apply, and then
// 103, which moves the bar.
void ZuMediaWorkspace::panStep(Qt::GestureState state, const QPointF& delta)
{
    switch (state) {
    case Qt::GestureStarted:
        m_panX = m_panAppliedX = m_horizontalBar ? float(m_horizontalBar->value()) : 0.0f;
        m_panY = m_panAppliedY = m_verticalBar ? float(m_verticalBar->value()) : 0.0f;
        m_panning = true;
        break;
    case Qt::GestureUpdated:
        // Subtracted, because the content follows the finger: dragging to the right moves the bar
        // to the left.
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
        // The pinch starts from the present lane height, and the factors that follow are
        // multiplied onto it.
        m_pinchScale = m_pinchAppliedScale = float(yZoom());
        m_pinchLastFactor = float(scaleFactor);
        break;
    case Qt::GestureUpdated:
        if (float(scaleFactor) != m_pinchLastFactor) {
            m_pinchLastFactor = float(scaleFactor);
            // From 40, a factor of 1.03 gives 41.2, within the threshold and not applied; a
            // further 1.04 gives about 42.8, which is. The threshold spares work, as a changed
            // height makes restoreViews replace the lanes.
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
