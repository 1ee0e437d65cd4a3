/*
 * Turns a clip's times, offset and fades into a widget on a lane, and mouse drags back into clip
 * edits. Clip and ruler signals lead to timelineChanged, which sets the geometry, or straight to a
 * repaint. A press stores the zone hit and a snapshot of the clip, the moves edit by that zone or
 * start a clip drag, and the release compares the snapshot to decide on an undo point. Calls out
 * to the workspace and the handler may end the clip or the view, so guarded pointers are tested
 * before either is used again.
 */
#include "views/zumediaclipview.h"

#include "audio/files/zumediafile.h"
#include "audio/files/zumediaimage.h"
#include "audio/files/zumediapool.h"
#include "audio/zutransport.h"
#include "framework/zuapplication.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "views/dragforward.h"
#include "views/heldpixel.h"
#include "views/zumediatrackview.h"
#include "views/zumediaworkspace.h"
#include "views/zumidiimage.h"
#include "views/zutimelineview.h"

#include <QApplication>
#include <QBrush>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kClipZoneSize = 5;
constexpr int kClipEdgeRows = 6;
constexpr int kClipTextLeft = 4;
constexpr int kClipNameFontPoints = 8;
// Shifts are quantized this far from 0, so negative ones snap too.
constexpr double kClipQuantizeShift = 10000.0;

const QColor kClipInitialColor(240, 240, 240);
// The white name stands on this, not on the light window colour of the
// palette, where it could not be read.
const QColor kClipNameBackground(37, 40, 45);

QRect startEdgeZone(int h)
{
    return QRect(1, h - kClipEdgeRows, kClipZoneSize, h - 2);
}

QRect endEdgeZone(int w, int h)
{
    return QRect(w - kClipEdgeRows, h - kClipEdgeRows, w - 2, h - 2);
}

QRect fadeInHandle(double left)
{
    return QRect(heldPixel(left), 0, kClipZoneSize, kClipZoneSize);
}

// The handle stops just left of the fade line's top. In a view 201 wide with a fade of 50 pixels,
// heldPixel gets 201 - 1 - 50 - 5 = 145; five pixels from there end at 149, and the line starts at
// 150.
QRect fadeOutHandle(int w, double fadeOutPixels)
{
    return QRect(heldPixel(w - 1 - fadeOutPixels - kClipZoneSize), 0, kClipZoneSize, kClipZoneSize);
}

} // namespace

// The doubles are compared exactly: a drag that brings the clip back to the very same values
// counts as no change, while the smallest difference counts as one.
bool ZuMediaClipView::Snapshot::operator==(const Snapshot& other) const
{
    return time == other.time && duration == other.duration && offset == other.offset && fadeIn == other.fadeIn
           && fadeOut == other.fadeOut;
}

ZuMediaClipView::ZuMediaClipView(ZuObject* owner, QWidget* parent, ZuMediaClip* clip, ZuTimelineView* ruler)
    : ZuGradientFrame(parent)
    , ZuObject(QStringLiteral("ZuMediaClipView"), owner)
    , m_color(kClipInitialColor)
    , m_clip(clip)
    , m_ruler(ruler)
{
    setMinimumWidth(kMinimumWidth);
    // A waveform need not cover the whole view, so the lane is painted
    // beneath; that also keeps the lane's paint region one rectangle
    // instead of one with a hole per clip.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (clip) {
        connect(clip, &QObject::destroyed, this, &ZuMediaClipView::clipDestroyed);
        connect(clip, &ZuMediaClip::clipChanged, this, &ZuMediaClipView::clipChanged);
        connect(clip, &ZuMediaClip::clipColorChanged, this, &ZuMediaClipView::clipColorChanged);
    }
    if (ruler)
        connect(ruler, &ZuTimelineView::scaleChanged, this, &ZuMediaClipView::timelineChanged);
    setAcceptDrops(true);
    // Moves with no button held arrive only with tracking on; mouseMoveEvent uses them to report
    // the time under the pointer.
    setMouseTracking(true);
    // A virtual call in a constructor runs this class's version, so a subclass's override takes no
    // part in this first placement.
    timelineChanged();
}

ZuMediaClipView::~ZuMediaClipView() = default;

void ZuMediaClipView::setColor(const QColor& color)
{
    m_color = color;
    update();
}

ZuMediaClip* ZuMediaClipView::clip() const
{
    return m_clip;
}

// Relies on the nesting view, lane, workspace. With no lane, or with another widget in between,
// the result is null, and the callers go on without a workspace.
ZuMediaWorkspace* ZuMediaClipView::workspace() const
{
    QWidget* lane = parentWidget();
    return lane ? qobject_cast<ZuMediaWorkspace*>(lane->parentWidget()) : nullptr;
}

// Pixels per second: times are multiplied by it to get x, and mouse x is divided by it to get
// seconds. The default covers a view whose ruler is null or already gone.
double ZuMediaClipView::xZoom() const
{
    return m_ruler ? m_ruler->pixelsPerSecond() : ZuTimelineView::kDefaultZoom;
}

bool ZuMediaClipView::isMidi() const
{
    return m_clip && m_clip->mediaType() == ZuMediaFile::kMidi;
}

void ZuMediaClipView::timelineChanged()
{
    QWidget* lane = parentWidget();
    if (!lane) {
        hide();
        return;
    }
    // A replaced lane waiting for deletion is not drawn again.
    if (ZuMediaTrackView::inRetiredLane(lane))
        return;
    const QRect before = geometry();
    if (m_clip) {
        const double zoom = xZoom();
        // Both corners of the rectangle below are inclusive, so a left of 100 and a right of 300
        // make a width of 201. A very short clip is still kMinimumWidth wide, because setGeometry
        // respects the minimum set in the constructor.
        const int left = heldPixel(zoom * m_clip->time());
        const int right = heldPixel(zoom * m_clip->endTime());
        setGeometry(QRect(QPoint(left, 0), QPoint(right, lane->height() - 1)));
    }
    // The image follows the clip and the ruler itself; it only takes the
    // size. No layout manages it, so a plain resize does: a fixed size would
    // post a layout request to the view, and posting to a view that still
    // waits for its polish walks every posted event.
    if (isMidi()) {
        // Made on the first pass for a MIDI clip and shown by hand, since a child added to a
        // parent that is already visible stays hidden otherwise.
        if (!m_midiImage) {
            m_midiImage = new ZuMidiImage(m_clip, m_ruler, this);
            m_midiImage->show();
        }
        m_midiImage->resize(size());
    } else {
        // The guarded pointer turns null with the deletion, so later passes delete null, which
        // does nothing.
        delete m_midiImage;
    }
    // A ruler change that is no zoom leaves the view as it was.
    if (geometry() != before)
        update();
}

void ZuMediaClipView::clipChanged(ZuMediaClip*)
{
    timelineChanged();
    // A new offset or fade leaves the geometry as it was, and timelineChanged would then skip the
    // repaint.
    update();
}

void ZuMediaClipView::clipColorChanged()
{
    update();
}

void ZuMediaClipView::imageChanged(ZuMediaImage*)
{
    update();
}

void ZuMediaClipView::clipDestroyed(QObject*)
{
    // The image was built on the clip, so it goes first. release() has to stay last, as it may
    // delete the view.
    delete m_midiImage;
    m_clip = nullptr;
    release();
}

void ZuMediaClipView::forwardToWorkspace(const std::function<void(ZuMediaWorkspace*)>& call, bool holdClip)
{
    ZuMediaWorkspace* target = workspace();
    if (!target)
        return;
    // The lane may delete the view, and the clip go, during the call.
    QPointer<ZuMediaClipView> self(this);
    QPointer<ZuMediaClip> clip(holdClip ? m_clip : nullptr);
    if (clip)
        clip->retain();
    retain();
    call(target);
    // The clip is let go before the view. Should that destroy the clip, clipDestroyed calls
    // release() on the view while the reference taken above still stands, so the test of self
    // below decides on a view that was not pulled away too early.
    if (clip)
        clip->release();
    if (self)
        release();
}

// Drags over the clip go to the canvas at the canvas's own position.
void ZuMediaClipView::dragEnterEvent(QDragEnterEvent* event)
{
    forwardToWorkspace(
        [this, event](ZuMediaWorkspace* target) {
            // mapTo needs an ancestor as its target; workspace() provides one, since it climbs the
            // parents.
            forwardDragEvent(event, mapTo(target, event->pos()),
                             [target](QDragEnterEvent* moved) { target->dragEnterEvent(moved); });
        },
        false);
}

void ZuMediaClipView::dragMoveEvent(QDragMoveEvent* event)
{
    forwardToWorkspace(
        [this, event](ZuMediaWorkspace* target) {
            forwardDragEvent(event, mapTo(target, event->pos()),
                             [target](QDragMoveEvent* moved) { target->dragMoveEvent(moved); });
        },
        false);
}

void ZuMediaClipView::dropEvent(QDropEvent* event)
{
    // Unlike the two handlers above, a drop holds the clip as well as the view for the length of
    // the call.
    forwardToWorkspace(
        [this, event](ZuMediaWorkspace* target) {
            forwardDragEvent(event, mapTo(target, event->pos()),
                             [target](QDropEvent* dropped) { target->dropEvent(dropped); });
        },
        true);
}

// An ignored mouse event travels on to the parent widget, so a running gesture keeps getting its
// events while the pointer is over a clip. The callers return at once on true.
bool ZuMediaClipView::ignoredForGesture(ZuMediaWorkspace* target, QMouseEvent* event)
{
    if (!target || !target->isGestureActive())
        return false;
    event->ignore();
    return true;
}

// Where zones overlap, as in a view only a few pixels wide, the first match wins. The clip must be
// set; mousePressEvent tests it before calling.
ZuMediaClipView::Mode ZuMediaClipView::zoneAt(const QPoint& p) const
{
    const int w = width();
    const int h = height();
    const double zoom = xZoom();
    if (startEdgeZone(h).contains(p))
        return Mode::StartEdge;
    if (endEdgeZone(w, h).contains(p))
        return Mode::EndEdge;
    if (fadeInHandle(zoom * m_clip->fadeIn()).contains(p))
        return Mode::FadeIn;
    if (fadeOutHandle(w, zoom * m_clip->fadeOut()).contains(p))
        return Mode::FadeOut;
    return Mode::None;
}

ZuMediaClipView::Snapshot ZuMediaClipView::snapshot() const
{
    Snapshot s;
    if (m_clip) {
        s.time = m_clip->time();
        s.duration = m_clip->duration();
        s.offset = m_clip->offset();
        s.fadeIn = m_clip->fadeIn();
        s.fadeOut = m_clip->fadeOut();
    }
    return s;
}

void ZuMediaClipView::mousePressEvent(QMouseEvent* event)
{
    ZuMediaWorkspace* target = workspace();
    if (ignoredForGesture(target, event))
        return;
    if (!m_clip || event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->localPos().toPoint();
    // Taken before a move can edit the clip, so that the release can compare the state before and
    // after.
    m_pressState = snapshot();
    m_mode = zoneAt(p);
    if (m_mode != Mode::None)
        return;
    const double start = m_clip->time();
    const double t = start + p.x() / xZoom();
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    // The view can reach past the clip's end: a clip of 0.01 s at 100 pixels per second is still 3
    // pixels wide, and x 2 lies at 0.02 s. Such a press is dropped.
    if (!(start <= t && t <= m_clip->endTime()) || !handler)
        return;
    // With the pointer tool the press only arms: a long enough move makes it a drag, and a release
    // before that makes it a click. With another tool the click goes out at once, with the time
    // under the mouse.
    if (handler->getEditTool() == ZuMediaProjectHandler::kPointerTool) {
        m_dragArmed = true;
        m_pressPoint = p;
        return;
    }
    // The eraser may take the clip, and the view with it.
    handler->clipClicked(m_clip, t);
}

// A clip whose track is not found counts as editable. The trims ask only after their range checks,
// so the message appears for an edit that would otherwise go through, not for one that is out of
// range.
bool ZuMediaClipView::mayEdit() const
{
    auto* track = qobject_cast<ZuMediaTrack*>(ZuMediaClip::mediaTrack(m_clip));
    if (!track || track->canEdit(QString()))
        return true;
    if (ZuApplication* application = ZuApplication::current())
        application->setMessageText(tr("Sorry, you are not allowed to modify this track."));
    return false;
}

void ZuMediaClipView::pointerTime(double time)
{
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->pointerTimeHook(time);
}

// A shift of -0.3 s reaches the transport as 9999.7, and the 10000 is taken off the answer.
// Without a transport the shift comes back unquantized.
double ZuMediaClipView::quantizedShift(double seconds) const
{
    ZuTransport* transport = ZuTransport::instance();
    return transport ? transport->quantizeTime(seconds + kClipQuantizeShift) - kClipQuantizeShift : seconds;
}

// The y passed on is the lane's middle in its parent's coordinates, as the view starts at the
// lane's top and has its height.
void ZuMediaClipView::showEditPosition(double time)
{
    ZuMediaWorkspace* target = workspace();
    QWidget* lane = parentWidget();
    if (target && lane)
        target->showDropIndicator(time, lane->y() + height() / 2);
}

// Moves the start and keeps the end. At 100 pixels per second, x 50 is a shift of 0.5 s if
// quantizing leaves it so: a clip at 2 s with duration 4 and offset 1 becomes 2.5, 3.5 and 1.5,
// and still ends at 6. The minimum duration there is 3 / 100 = 0.03 s. A shift that breaks a limit
// is dropped, not clamped.
void ZuMediaClipView::trimStart(const QPoint& p)
{
    const double zoom = xZoom();
    const double minimum = kMinimumWidth / zoom;
    const double dt = quantizedShift(p.x() / zoom);
    if (dt == 0)
        return;
    const double length = m_clip->mediaLength();
    if (!(length > 0))
        return;
    const double start = m_clip->time() + dt;
    if (start < 0 || dt >= length - minimum)
        return;
    double offset = m_clip->offset() + dt;
    if (offset < 0 || offset >= length - minimum)
        return;
    double duration = m_clip->duration() - dt;
    if (duration < minimum)
        return;
    // The clip may not reach past its media. With 10 s of media, an offset of 7 and a duration of
    // 4, the duration is cut to 3; a duration of 10 or more takes the whole media from offset 0.
    if (duration >= length) {
        offset = 0;
        duration = length;
    } else if (duration + offset > length) {
        duration = length - offset;
        if (duration < minimum)
            return;
    }
    if (!mayEdit())
        return;
    m_clip->setTimes(start, duration, offset);
}

void ZuMediaClipView::trimEnd(const QPoint& p)
{
    const double zoom = xZoom();
    const double length = m_clip->mediaLength();
    if (!(length > 0))
        return;
    // The view's left edge is the clip's start, so x gives the duration itself: 350 at 100 pixels
    // per second is 3.5 s before quantizing. With 10 s of media and an offset of 8, a duration of
    // 3 is cut to 2 below.
    double duration = quantizedShift(p.x() / zoom);
    if (duration < kMinimumWidth / zoom)
        return;
    if (m_clip->offset() + duration >= length)
        duration = length - m_clip->offset();
    if (!mayEdit())
        return;
    m_clip->setDuration(duration);
}

void ZuMediaClipView::mouseMoveEvent(QMouseEvent* event)
{
    ZuMediaWorkspace* target = workspace();
    if (ignoredForGesture(target, event))
        return;
    if (!m_clip)
        return;
    const QPoint p = event->localPos().toPoint();
    const double zoom = xZoom();
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    QPointer<ZuMediaClipView> self(this);
    // Hovering only reports the quantized time, then passes the event on to the parent. The hook
    // may delete the view, hence the test of self before the return.
    if (!(event->buttons() & Qt::LeftButton)) {
        if (handler) {
            const double t = m_clip->time() + p.x() / zoom;
            ZuTransport* transport = ZuTransport::instance();
            handler->pointerTimeHook(transport ? transport->quantizeTime(t) : t);
        }
        if (self)
            event->ignore();
        return;
    }
    switch (m_mode) {
    case Mode::StartEdge:
        showEditPosition(m_clip->time() + p.x() / zoom);
        // The order matters: m_clip is a member, so it may be read only once self shows that the
        // view still exists.
        if (!self || !m_clip)
            return;
        trimStart(p);
        if (self && m_clip)
            pointerTime(m_clip->time());
        return;
    case Mode::EndEdge:
        showEditPosition(m_clip->time() + p.x() / zoom);
        if (!self || !m_clip)
            return;
        trimEnd(p);
        if (self && m_clip)
            pointerTime(m_clip->endTime());
        return;
    case Mode::FadeIn:
        if (!mayEdit())
            return;
        // x counts from the clip's start, so it is the fade length in pixels. The pointer time
        // afterwards is read back from the clip and so follows the value it holds.
        m_clip->setFadeIn(p.x() / zoom);
        if (self && m_clip)
            pointerTime(m_clip->time() + m_clip->fadeIn());
        return;
    case Mode::FadeOut:
        if (!mayEdit())
            return;
        // Measured from the right edge: in a view 201 wide, x 151 at 100 pixels per second gives
        // (201 - 151) / 100 = 0.5 s.
        m_clip->setFadeOut((width() - p.x()) / zoom);
        if (self && m_clip)
            pointerTime(m_clip->endTime() - m_clip->fadeOut());
        return;
    case Mode::None:
        break;
    }
    if (!handler || handler->getEditTool() != ZuMediaProjectHandler::kPointerTool || !m_dragArmed) {
        event->ignore();
        return;
    }
    // The distance is the sum of both axes: from (20, 10) to (26, 13) it is 9, which is no drag
    // yet if the start distance is 10.
    if ((p - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) {
        event->ignore();
        return;
    }
    // Disarmed before the drag starts, so that a later release is not taken for a click. The clip
    // is selected first because the workspace is told only the position, not which clip was
    // pressed.
    m_dragArmed = false;
    m_clip->setSelected(true);
    if (target)
        target->startClipDrag(mapToGlobal(p));
}

void ZuMediaClipView::mouseReleaseEvent(QMouseEvent* event)
{
    ZuMediaWorkspace* target = workspace();
    if (ignoredForGesture(target, event))
        return;
    if (!m_clip)
        return;
    QPointer<ZuMediaClipView> self(this);
    if (target)
        target->hideDropIndicator();
    if (!self || !m_clip)
        return;
    // Copied and cleared first, so the view is already out of the edit when the project is called.
    const Mode mode = m_mode;
    m_mode = Mode::None;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* project = handler ? handler->currentProject() : nullptr;
    // Only an edit that changed the clip becomes an undo point.
    if (mode != Mode::None && project && !(snapshot() == m_pressState)) {
        const QString name = m_clip->nodeName();
        switch (mode) {
        case Mode::StartEdge:
            project->addUndoPoint(tr("Change start clip %1").arg(name));
            break;
        case Mode::EndEdge:
            project->addUndoPoint(tr("Change end clip %1").arg(name));
            break;
        case Mode::FadeIn:
            project->addUndoPoint(tr("Change clip %1 fade-in").arg(name));
            break;
        case Mode::FadeOut:
            project->addUndoPoint(tr("Change clip %1 fade-out").arg(name));
            break;
        case Mode::None:
            break;
        }
    }
    // Still armed means no drag has begun since the press, so this is a click. The handler gets
    // the clip's start, not the time under the mouse.
    if (!m_dragArmed)
        return;
    m_dragArmed = false;
    if (handler)
        handler->clipClicked(m_clip, m_clip->time());
}

// A MIDI clip or one with an image shows its bare name. An audio clip "Take 1" without an image
// reads "Take 1 (Building image...)" if its file is valid, and "Take 1 (Media offline)" if the
// file is missing or invalid.
QString ZuMediaClipView::caption(bool withImage) const
{
    if (!m_clip)
        return QString();
    QString text = m_clip->nodeName();
    if (isMidi() || withImage)
        return text;
    ZuMediaFile* file = m_clip->mediaFileObject();
    return text + (file && file->isValid() ? QStringLiteral(" (Building image...)") : QStringLiteral(" (Media offline)"));
}

// The pen stays set on the painter, and paintEvent draws its two side lines with it. The outline
// reaches one pixel past the given size: at width 100 it covers columns 1 to 97, and paintEvent
// adds column 98.
QBrush ZuMediaClipView::drawFrame(QPainter* p)
{
    const bool selected = m_clip && m_clip->selected();
    const QColor pen = selected ? QColor(Qt::red) : isMidi() ? QColor(Qt::black) : QColor(Qt::lightGray);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRect(1, 1, width() - 4, height() - 4);
    return QBrush(selected ? QColor(Qt::red) : QColor(Qt::lightGray));
}

void ZuMediaClipView::paintContent(QPainter*)
{
}

void ZuMediaClipView::paintEvent(QPaintEvent* event)
{
    if (!m_clip)
        return;
    const int w = width();
    const int h = height();
    const double zoom = xZoom();
    const bool midi = isMidi();
    // The image draws with its own painter, before this view opens one.
    ZuMediaImage* image = nullptr;
    if (!midi) {
        ZuMediaFile* file = m_clip->mediaFileObject();
        ZuMediaPool* pool = ZuMediaPool::instance();
        image = pool && file ? pool->audioImage(file) : nullptr;
        if (image) {
            // Every paint connects again, so the old connection is removed first; otherwise one
            // image change would call the slot once for each paint so far.
            disconnect(image, nullptr, this, nullptr);
            connect(image, &ZuMediaImage::imageChanged, this, &ZuMediaClipView::imageChanged);
            // The image is looked up by file, not by clip, so this clip's colour is set right
            // before painting.
            image->setColor(m_clip->color());
            const double offset = m_clip->offset();
            // The part shown is in media time: an offset of 1.5 and a duration of 3.5 show seconds
            // 1.5 to 5.
            image->paint(this, event->region(), offset, offset + m_clip->duration(), zoom, h);
        }
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    if (!image)
        painter.fillRect(QRect(QPoint(0, 0), QPoint(w - 1, h - 1)), Qt::black);
    paintContent(&painter);
    const QBrush brush = drawFrame(&painter);
    painter.drawLine(1, 0, 1, h - 2);
    painter.fillRect(startEdgeZone(h), brush);
    painter.drawLine(w - 2, 1, w - 2, h - 1);
    painter.fillRect(endEdgeZone(w, h), brush);

    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Verdana"), kClipNameFontPoints));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(kClipNameBackground);
    painter.drawText(QRect(QPoint(kClipTextLeft, 0), QPoint(w - 1, h - 1)), Qt::AlignLeft, caption(image));

    if (midi)
        return;
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(Qt::green);
    const double fadeIn = zoom * m_clip->fadeIn();
    const double fadeOut = zoom * m_clip->fadeOut();
    // The line climbs from the bottom left corner to the top at the fade's end. Without a fade
    // there is no line, but the handle is still drawn, in the corner, where it can be seen and
    // dragged.
    if (fadeIn > 0)
        painter.drawLine(0, h - 1, heldPixel(fadeIn), 0);
    painter.fillRect(fadeInHandle(fadeIn), Qt::green);
    if (fadeOut > 0)
        painter.drawLine(heldPixel(w - 1 - fadeOut), 0, w - 1, h - 1);
    painter.fillRect(fadeOutHandle(w, fadeOut), Qt::green);
}
