#include "views/zumidiimage.h"

#include "framework/qguivalue.h"
#include "media/zumediaclip.h"
#include "midi/zumidievent.h"
#include "views/heldpixel.h"
#include "views/zumediatrackview.h"
#include "views/zutimelineview.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMidiNoteRows = 128;
constexpr double kMidiRowFraction = 0.0078125;
constexpr int kMidiNoteOn = 0x90;
constexpr int kMidiNoteOff = 0x80;
constexpr int kMidiDataMask = 0x7F;
constexpr int kBorderWidth = 1;

} // namespace

ZuMidiImage::ZuMidiImage(ZuMediaClip* clip, ZuTimelineView* ruler, QWidget* parent)
    : QWidget(parent)
    , m_clip(clip)
    , m_ruler(ruler)
{
    if (clip) {
        connect(clip, &ZuMediaClip::clipChanged, this, &ZuMidiImage::clipChanged);
        connect(clip, &ZuMediaClip::clipColorChanged, this, &ZuMidiImage::clipColorChanged);
    }
    if (ruler)
        connect(ruler, &ZuTimelineView::scaleChanged, this, &ZuMidiImage::timelineChanged);
    if (clip)
        setBorderColor();
    timelineChanged();
}

// The border a style sheet of one solid pixel in the clip's colour would
// give, painted directly: a style sheet per image made polishing each
// image at its show cost more than making its clip view.
void ZuMidiImage::setBorderColor()
{
    m_borderColor = m_clip->color();
}

void ZuMidiImage::clipChanged(ZuMediaClip*)
{
    // The notes may have changed: built again whatever the zoom.
    m_builtXZoom = std::numeric_limits<double>::quiet_NaN();
    timelineChanged();
}

void ZuMidiImage::timelineChanged()
{
    // The image of a replaced lane waiting for deletion is not rebuilt.
    if (ZuMediaTrackView::inRetiredLane(parentWidget()))
        return;
    const double x = m_ruler ? m_ruler->pixelsPerSecond() : ZuTimelineView::kDefaultZoom;
    const double rows = (m_ruler ? m_ruler->yZoomValue()->value() : ZuTimelineView::kMinimumLaneHeight) * kMidiRowFraction;
    // Ruler changes that are no zoom leave the notes where they are.
    if (x == m_builtXZoom && rows == m_builtRowHeight)
        return;
    buildNotes(x, rows);
    update();
}

void ZuMidiImage::buildNotes(double x, double rows)
{
    m_notes.clear();
    m_builtXZoom = x;
    m_builtRowHeight = rows;
    if (!m_clip)
        return;
    const int height = std::max(heldPixel(rows), 1);
    m_noteColor = m_clip->color();
    QVector<ZuMidiEvent*> open;
    for (ZuMidiEvent* event : m_clip->midiEvents()) {
        if (!event)
            continue;
        const int status = event->status();
        const int number = event->data1() & kMidiDataMask;
        const int velocity = event->data2() & kMidiDataMask;
        if (status == kMidiNoteOn && velocity > 0) {
            open.append(event);
            continue;
        }
        if (status != kMidiNoteOff && status != kMidiNoteOn)
            continue;
        auto match = std::find_if(open.begin(), open.end(),
                                  [number](ZuMidiEvent* on) { return (on->data1() & kMidiDataMask) == number; });
        if (match == open.end())
            continue;
        ZuMidiEvent* on = *match;
        open.erase(std::remove(open.begin(), open.end(), on), open.end());
        // Computed in double and held: a crafted time makes no note beyond
        // the widest geometry.
        const double left = on->time() * x;
        const double right = event->time() * x;
        if (!(left >= 0) || !(left < kHeldPixelLimit) || !std::isfinite(right))
            continue;
        const int width = std::max(heldPixel(std::min(right, kHeldPixelLimit) - left), 0);
        m_notes.append({number, QRect(heldPixel(left), heldPixel(kMidiNoteRows * rows - number * rows), width, height)});
    }
}

void ZuMidiImage::clipColorChanged()
{
    if (m_clip) {
        setBorderColor();
        m_noteColor = m_clip->color();
    }
    update();
}

void ZuMidiImage::paintEvent(QPaintEvent* event)
{
    if (!m_borderColor.isValid())
        return;
    // The frame the style sheet asks for, drawn without the style sheet
    // style's rule lookup: one pixel on each edge.
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.fillRect(0, 0, w, kBorderWidth, m_borderColor);
    painter.fillRect(0, h - kBorderWidth, w, kBorderWidth, m_borderColor);
    painter.fillRect(0, 0, kBorderWidth, h, m_borderColor);
    painter.fillRect(w - kBorderWidth, 0, kBorderWidth, h, m_borderColor);
    // The notes over the frame, each clipped to the image.
    const QRect dirty = event->rect();
    for (const Note& note : m_notes) {
        if (note.rect.intersects(dirty))
            painter.fillRect(note.rect, m_noteColor);
    }
}
