/*
 * Shows one track as a lane whose child widgets are the views of its clips. trackChanged compares
 * the track's clips with the existing views, retires those that no longer belong and creates the
 * missing ones; clips outside the track's time range are watched and get their view once they move
 * into it. Drags go one of three ways: to the canvas while it is moving clips itself, to dropClip
 * for a serialized clip dragged within this process, or else to the project handler. A view that
 * is hidden counts as gone throughout, and a retired lane no longer updates its clips.
 */
#include "views/zumediatrackview.h"

#include "audio/zutransport.h"
#include "controls/zudragrunner.h"
#include "framework/qguivalue.h"
#include "framework/zunodedocument.h"
#include "framework/zuutilities.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "views/dragforward.h"
#include "views/heldpixel.h"
#include "views/zumediaclipview.h"
#include "views/zumediaworkspace.h"
#include "views/zupalette.h"
#include "views/zutimelineview.h"

#include <QDomDocument>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>

const char* const ZuMediaTrackView::kClipMimeType = "Media clip";
const char* const ZuMediaTrackView::kClipDocumentType = "Lox clip";

namespace {

// Clip views sit this far below the lane's top and end this much short of
// the lane height.
constexpr int kClipTop = 2;
// A lane height of 40 gives clip views 36 pixels high, from 2 to 38, leaving 2 pixels free above
// and below.
constexpr int kClipHeightLoss = 4;

} // namespace

ZuMediaTrackView::ZuMediaTrackView(ZuObject* owner, QWidget* parent, ZuMediaTrack* track,
                                   ZuTimelineView* timeline)
    : ZuGradientFrame(parent)
    , ZuObject(QStringLiteral("ZuMediaTrackView"), owner)
    , m_clipColor(ZuPalette::paleGrey)
    , m_track(track)
    , m_timeline(timeline)
{
    if (track)
        connect(track, &ZuMediaTrack::trackChanged, this, &ZuMediaTrackView::trackChanged);
    if (timeline)
        connect(timeline, &ZuTimelineView::scaleChanged, this, &ZuMediaTrackView::timelineChanged);
    setAcceptDrops(true);
    setMouseTracking(true);
}

void ZuMediaTrackView::setClipColor(const QColor& color)
{
    m_clipColor = color;
    // A view that holds the colour already needs no repaint of its own: the
    // lane's repaint below covers it. So a rebuild that keeps the colour
    // repaints no view one by one.
    for (ZuMediaClipView* view : findChildren<ZuMediaClipView*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (view->color() != color)
            view->setColor(color);
    }
    update();
}

ZuMediaTrack* ZuMediaTrackView::track() const
{
    return m_track;
}

void ZuMediaTrackView::retire()
{
    // The flag makes trackChanged return early, so a lane on its way out creates no more clip
    // views.
    m_retired = true;
    hide();
}

bool ZuMediaTrackView::inRetiredLane(const QWidget* widget)
{
    // Starts with the widget itself and goes up through its parents. The nearest lane decides; a
    // widget in no lane yields false.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* lane = qobject_cast<const ZuMediaTrackView*>(w))
            return lane->isRetired();
    }
    return false;
}

ZuMediaWorkspace* ZuMediaTrackView::workspace() const
{
    // Null when the lane's direct parent is not a canvas, so callers test the result.
    return qobject_cast<ZuMediaWorkspace*>(parentWidget());
}

double ZuMediaTrackView::xZoom() const
{
    // Stays above the timeline's lifetime: without one the default zoom keeps the conversions
    // between pixels and seconds working.
    return m_timeline ? m_timeline->pixelsPerSecond() : ZuTimelineView::kDefaultZoom;
}

bool ZuMediaTrackView::isFolder() const
{
    return m_track && m_track->mediaTrackType() == ZuMediaTrack::kFolder;
}

void ZuMediaTrackView::timelineChanged()
{
    // The clip views place themselves; which clips have one depends on the
    // track alone.
    update();
}

void ZuMediaTrackView::trackChanged(ZuMediaTrack*)
{
    if (!m_track || m_retired)
        return;
    const double end = m_track->length();
    const int clipHeight = m_timeline ? heldPixel(m_timeline->yZoomValue()->value() - kClipHeightLoss)
                                      : height() - kClipHeightLoss;
    const QList<ZuMediaClip*> clips = m_track->clips();
    const QSet<ZuMediaClip*> inTrack(clips.begin(), clips.end());
    QSet<ZuMediaClip*> shown;
    // Views of clips the track no longer holds go; the clip may live on.
    // The view may be handling the event that moved its clip: it is hidden
    // now and deleted once control is back in the loop.
    for (ZuMediaClipView* view : findChildren<ZuMediaClipView*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden views were dropped by an earlier pass and only wait for deletion. Skipping them
        // also means that a clip which returns to the track meanwhile gets a new view.
        if (view->isHidden() || !view->clip())
            continue;
        if (inTrack.contains(view->clip())) {
            shown.insert(view->clip());
        } else {
            view->hide();
            view->deleteLater();
        }
    }
    for (int i = 0; i < clips.size(); ++i) {
        ZuMediaClip* clip = clips[i];
        if (shown.contains(clip))
            continue;
        // Ends at or before the start of the timeline, for example time -3 with duration 2, which
        // ends at -1. It has nothing to show until its times change.
        if (clip->time() + clip->duration() <= 0.0) {
            awaitTimes(clip);
            continue;
        }
        // The first clip without a view that starts at or past the track's length ends the pass.
        // With a length of 10, a clip at 12 is put on watch, and so is each later one in the list
        // that has no view.
        if (clip->time() >= end) {
            for (int j = i; j < clips.size(); ++j) {
                if (!shown.contains(clips[j]))
                    awaitTimes(clips[j]);
            }
            break;
        }
        ZuMediaClipView* view = clip->createView(this, m_timeline);
        if (!view)
            continue;
        // Only after a view was really made. If createView returns null, a clip that was being
        // watched stays so, and its next change tries again.
        disconnect(clip, &ZuMediaClip::clipParamtersChanged, this, &ZuMediaTrackView::waitingClipMoved);
        view->setColor(m_clipColor);
        view->setFixedHeight(std::max(clipHeight, 0));
        // Only the top is set here; x stays as the view has it, because clip views place
        // themselves in time.
        view->move(view->x(), kClipTop);
        view->show();
    }
    update();
}

void ZuMediaTrackView::awaitTimes(ZuMediaClip* clip)
{
    // After the track, which takes the new times into its length first.
    connect(clip, &ZuMediaClip::clipParamtersChanged, this, &ZuMediaTrackView::waitingClipMoved,
            Qt::UniqueConnection);
}

void ZuMediaTrackView::waitingClipMoved(ZuMediaClip* clip)
{
    // The watch ends before the track is gone through again; trackChanged sets it anew if the clip
    // is still out of range. A clip that has left the track in the meantime is simply let go.
    disconnect(clip, &ZuMediaClip::clipParamtersChanged, this, &ZuMediaTrackView::waitingClipMoved);
    if (m_track && m_track->clips().contains(clip))
        trackChanged(m_track);
}

ZuMediaClipView* ZuMediaTrackView::findClipView(ZuMediaClip* clip)
{
    for (ZuMediaClipView* view : findChildren<ZuMediaClipView*>(QString(), Qt::FindDirectChildrenOnly)) {
        // During a pass a clip can have a hidden old view beside its new one; only the one on show
        // is returned.
        if (view->clip() == clip && !view->isHidden())
            return view;
    }
    return nullptr;
}

void ZuMediaTrackView::paintEvent(QPaintEvent* event)
{
    if (!m_track)
        return;
    ZuGradientFrame::paintEvent(event);
    // Painted after the frame, so the recording lies on top of the gradient background.
    m_track->paintRecording(this, xZoom(), height());
}

// Qt's own version ignores the event and so passes it on to the parent. This empty one leaves it
// accepted, and the request ends at the lane.
void ZuMediaTrackView::contextMenuEvent(QContextMenuEvent*)
{
}

void ZuMediaTrackView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_track)
        return;
    // A folder lane leaves the event unaccepted, upon which Qt offers the drag to the parent
    // widgets.
    if (!isFolder())
        event->acceptProposedAction();
}

void ZuMediaTrackView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_track)
        return;
    ZuMediaWorkspace* canvas = workspace();
    if (canvas && canvas->isDraggingClips()) {
        // The canvas expects positions in its own coordinates, so the lane's are mapped to the
        // parent first.
        forwardDragEvent(event, mapToParent(event->pos()),
                         [canvas](QDragMoveEvent* moved) { canvas->dragMoveEvent(moved); });
        return;
    }
    if (isFolder()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Pixels become seconds: x = 150 at 100 pixels per second is 1.5. The second argument is the
    // middle of the lane in canvas coordinates.
    if (canvas)
        canvas->showDropIndicator(event->pos().x() / xZoom(), y() + height() / 2);
}

void ZuMediaTrackView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (!m_track)
        return;
    if (ZuMediaWorkspace* canvas = workspace())
        canvas->hideDropIndicator();
    if (!isFolder())
        event->accept();
}

void ZuMediaTrackView::dropEvent(QDropEvent* event)
{
    if (!m_track)
        return;
    ZuMediaWorkspace* canvas = workspace();
    // Checked before anything else, so a refusal also covers clips that the canvas is moving
    // itself. The indicator goes first, or it would stay visible behind the message box.
    if (!m_track->canEdit(QString())) {
        if (canvas)
            canvas->hideDropIndicator();
        showWarningMessage(this, tr("No Access"), tr("Sorry, you are not allowed to modify this track."),
                           QMessageBox::Ok);
        return;
    }
    if (canvas) {
        canvas->hideDropIndicator();
        if (canvas->isDraggingClips()) {
            forwardDragEvent(event, mapToParent(event->pos()),
                             [canvas](QDropEvent* dropped) { canvas->dropEvent(dropped); });
            return;
        }
    }
    const double time = event->pos().x() / xZoom();
    // False means that the data was not a usable clip, and the drop is then offered to the project
    // handler.
    if (dropClip(event, time))
        return;
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->dropOnTrack(event, m_track, time);
}

bool ZuMediaTrackView::dropClip(QDropEvent* event, double time)
{
    const QMimeData* data = event->mimeData();
    // Only a drag of this process: other programs' bytes take the file road.
    if (!data || data != ZuDragRunner::runningData())
        return false;
    const QByteArray bytes = data->data(QLatin1String(kClipMimeType));
    if (bytes.isEmpty())
        return false;
    QDomDocument document{QString::fromLatin1(kClipDocumentType)};
    if (!document.setContent(bytes))
        return false;
    // Must come before createNodeTree, which builds the nodes from the document.
    ZuMediaProject::registerNodeClasses();
    ZuNode* node = createNodeTree(document, nullptr);
    auto* clip = qobject_cast<ZuMediaClip*>(node);
    if (!clip) {
        // A valid tree with something else at its root is not kept: its children are removed and
        // the node released here, as nobody else has taken it.
        if (node) {
            node->removeChildren();
            node->release();
        }
        return false;
    }
    if (ZuTransport* transport = ZuTransport::instance())
        time = transport->quantizeTime(time);
    // Set before the clip joins the track, so the track never holds it at the time written in the
    // drag data.
    clip->setTime(time);
    m_track->addClip(clip);
    m_track->bringToFront(clip);
    clip->refreshMedia();
    event->acceptProposedAction();
    return true;
}
