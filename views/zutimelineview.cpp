/*
 * Draws a time ruler with labelled ticks, a cycle range and a play marker, and turns mouse input
 * into transport positions and marker moves. Zoom, offset and display mode live in values whose
 * changes meet in valueChanged, which bounds the zoom and calls updateScale before renderImage.
 * updateScale derives the pixel ratios and the tick spacing, renderImage draws all but the marker
 * into m_image, and paintEvent copies that image and adds the marker. m_updateDepth keeps the
 * offset and scale signals from nesting.
 */
#include "views/zutimelineview.h"

#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "views/heldpixel.h"

#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kInitialLastPosition = -10000000.0;
constexpr double kDefaultTempo = 120.0;
constexpr double kFallbackLaneHeight = 19.0;
constexpr double kBarsRounding = 0.4999999999;
constexpr double kLabelStepSlack = 0.000001;
constexpr int kFontPoints = 7;
constexpr int kMinorMinimum = 6;
constexpr int kMinorMaximum = 12;
constexpr int kMarkerGrab = 2;
constexpr int kWideDenominator = 10;
constexpr int kFollowMargin = 8;
constexpr double kStartBeforeZero = -0.125;
constexpr double kNoDelay = -1.0;
constexpr int kQuarterNoteLimit = 1 << 30;

const QColor kTickColor(90, 90, 90);
const QColor kMarkerColor(50, 50, 50);
const QColor kBackgroundColor(240, 240, 240);
const QColor kCycleColor(180, 180, 180);

// Clock tick intervals: the first whose threshold the span exceeds.
const struct
{
    double span;
    double interval;
} kClockIntervals[] = {{60, 120}, {30, 60}, {20, 30}, {10, 20}, {5, 10}, {2, 5}, {1, 2}};

ZuTransport* transport()
{
    return ZuTransport::instance();
}

double transportValue(int id)
{
    ZuTransport* t = transport();
    QGuiValue* value = t ? t->valueById(id) : nullptr;
    return value ? value->value() : 0.0;
}

} // namespace

ZuTimelineView::ZuTimelineView(QWidget* parent, ZuObject* owner)
    : QWidget(parent)
    , ZuObject(QStringLiteral("ZuTimelineView"), owner)
    , m_font(QStringLiteral("Verdana"), kFontPoints)
    , m_tickColor(kTickColor)
    , m_markerColor(kMarkerColor)
    , m_backgroundColor(kBackgroundColor)
    , m_cycleColor(kCycleColor)
{
    m_xZoom = makeValue(QStringLiteral("xZoom"), kDefaultZoom);
    m_xZoom->connectListener(this);
    m_zoomIn = makeValue(QStringLiteral("xZoomIn"), 0.0);
    m_zoomIn->connectOwner(this, kZoomInId);
    m_zoomOut = makeValue(QStringLiteral("xZoomOut"), 0.0);
    m_zoomOut->connectOwner(this, kZoomOutId);
    m_xOffset = makeValue(QStringLiteral("xOffset"), 0.0);
    m_xOffset->connectOwner(this, kOffsetId);
    m_displayMode = makeValue(QString(), 1.0);
    m_displayMode->connectListener(this);
    m_yZoom = makeValue(QStringLiteral("yZoom"), kMinimumLaneHeight);
    // Heard only to be held to its bounds.
    m_yZoom->connectListener(this);
    m_image = new QImage(size(), QImage::Format_RGB32);
    if (ZuTransport* t = transport()) {
        for (int id : {int(ZuTransport::SecondsId), int(ZuTransport::TempoId), int(ZuTransport::Marker1Id),
                       int(ZuTransport::Marker2Id), int(ZuTransport::StationaryId), int(ZuTransport::AutoScrollId)}) {
            if (QGuiValue* value = t->valueById(id))
                value->connectListener(this);
        }
    }
    setFont(m_font);
    updateScale();
    // Moves without a pressed button must arrive too, for the hover cursor in mouseMoveEvent.
    setMouseTracking(true);
}

ZuTimelineView::~ZuTimelineView()
{
    for (QGuiValue* value : {m_xZoom, m_zoomIn, m_zoomOut, m_xOffset, m_displayMode, m_yZoom}) {
        // Another holder may keep the value alive after release(), so the link to this view is cut
        // first.
        value->disconnect(this);
        value->release();
    }
    delete m_image;
}

QGuiValue* ZuTimelineView::makeValue(const QString& name, double initial)
{
    auto* value = new QGuiValue(0, nullptr);
    value->setName(name);
    value->setValue(initial);
    return value;
}

double ZuTimelineView::offset() const
{
    return m_xOffset->value();
}

double ZuTimelineView::xAt(double t) const
{
    return (t - offset()) * m_pixelsPerSecond;
}

double ZuTimelineView::timeAt(double x) const
{
    const double o = offset();
    return o < 0 ? x * m_secondsPerPixel - o : x * m_secondsPerPixel;
}

double ZuTimelineView::visibleEndTime() const
{
    return width() / m_xZoom->value() + offset();
}

void ZuTimelineView::setMaximumOffset(double maximum)
{
    // 0 stands for no limit, as followOffset() and centreOnPosition() test for it; negative and
    // non-finite input ends there too.
    m_maximumOffset = std::isfinite(maximum) ? std::max(maximum, 0.0) : 0.0;
    followPosition();
}

void ZuTimelineView::setColors(const QColor& ticks, const QColor& marker, const QColor& background,
                               const QColor& cycle)
{
    m_tickColor = ticks;
    m_markerColor = marker;
    m_backgroundColor = background;
    m_cycleColor = cycle;
    renderImage();
}

double ZuTimelineView::held(double value, double minimum, double maximum, double fallback)
{
    // NaN and infinities take the fallback; std::clamp alone would pass a NaN through.
    return std::isfinite(value) ? std::clamp(value, minimum, maximum) : fallback;
}

bool ZuTimelineView::holdValue(QGuiValue* value, double minimum, double maximum, double fallback)
{
    const double v = value->value();
    const double h = held(v, minimum, maximum, fallback);
    // NaN equals nothing, so it counts as changed. True tells the caller that applyValue() was
    // given a corrected value.
    if (h == v)
        return false;
    value->applyValue(h);
    return true;
}

void ZuTimelineView::valueChanged(QGuiValue* value)
{
    if (!value)
        return;
    if (value == m_yZoom) {
        holdValue(m_yZoom, kMinimumLaneHeight, kMaximumLaneHeight, kFallbackLaneHeight);
        return;
    }
    // After a correction this call stops and relies on applyValue() to report the bounded zoom in
    // a call of its own.
    if (value == m_xZoom && holdValue(m_xZoom, kMinimumZoom, m_maximumZoom, kDefaultZoom))
        return;
    // These two are matched by pointer, since makeValue() creates values with the id 0 and the
    // switch below goes by id.
    if (value != m_xZoom && value != m_displayMode) {
        switch (value->id()) {
        case ZuTransport::SecondsId: {
            ZuTransport* t = transport();
            // paintEvent stores the position it drew; an equal one needs neither scrolling nor
            // repainting.
            if (t && t->displayPosition() != m_lastPosition) {
                followPosition();
                update();
            }
            return;
        }
        case kZoomOutId:
            zoomStepRequested(value, false);
            return;
        case kZoomInId:
            zoomStepRequested(value, true);
            return;
        case kOffsetId:
            offsetRequested();
            return;
        default:
            break;
        }
    }
    // Reached by the zoom, the display mode and the transport values without a case above, such as
    // tempo and the markers. The scale comes first because renderImage() draws with its results.
    updateScale();
    renderImage();
}

double ZuTimelineView::zoomStep(double zoom, bool zoomIn, double maximum)
{
    constexpr double kFineStep = 1.1;
    const double z = held(zoom, kMinimumZoom, maximum, kDefaultZoom);
    // Below 1 the zoom doubles, from there it grows by a tenth: 0.5, 1, 1.1. Going out, it is
    // divided by 1.1 from 2 upwards and halved below: 2 gives about 1.82, then 0.91. The bounds
    // may cut either series short.
    if (zoomIn)
        return std::min(z < 1 ? z * 2 : z * kFineStep, maximum);
    return std::max(z >= 2 ? z / kFineStep : z * 0.5, kMinimumZoom);
}

void ZuTimelineView::zoomStepRequested(QGuiValue* trigger, bool zoomIn)
{
    if (!(trigger->value() > 0))
        return;
    // Back to 0, so the next press is a change again and the test above ignores the reset value.
    trigger->setStoredValue(0.0);
    const double z = zoomStep(m_xZoom->value(), zoomIn, m_maximumZoom);
    if (z != m_xZoom->value()) {
        m_xZoom->setValue(z);
        // Needs the m_secondsPerPixel of the new zoom, which it relies on setValue() to have
        // renewed through valueChanged().
        centreOnPosition();
    }
    updateScale();
    renderImage();
}

void ZuTimelineView::centreOnPosition()
{
    ZuTransport* t = transport();
    if (!t || !autoScroll() || stationary())
        return;
    // At position 10 s, width 800 and 0.01 s per pixel the offset is 10 - 4 = 6. A result before
    // zero or past the limit leaves the offset alone.
    const double o = t->displayPosition() - (width() / 2) * m_secondsPerPixel;
    if (o >= 0 && (m_maximumOffset == 0 || o <= m_maximumOffset))
        m_xOffset->setValue(o);
}

void ZuTimelineView::offsetRequested()
{
    // followPosition() sets m_xOffset and so can lead back here; the depth ends that round trip.
    // While it is raised, renderImage() does not emit scaleChanged, so listeners get offsetChanged
    // alone.
    if (m_updateDepth != 0)
        return;
    ++m_updateDepth;
    const double o = m_xOffset->value();
    if (!(o >= 0) || !std::isfinite(o))
        m_xOffset->setStoredValue(0.0);
    followPosition();
    renderImage();
    emit offsetChanged();
    --m_updateDepth;
}

double ZuTimelineView::followOffset(const Follow& f)
{
    // Keeps the position at mid-width once it is half a view past zero; the maximum offset has no
    // part here.
    if (f.stationary)
        return std::max(f.position - (f.width / 2) * f.secondsPerPixel, 0.0);
    double o = f.offset;
    if (f.autoScroll && f.running) {
        if (f.position <= 0) {
            o = f.width * f.secondsPerPixel * kStartBeforeZero;
        } else {
            // The view pages instead of gliding. At 0.01 s per pixel, width 800 and offset 0,
            // position 12 s gives x = 1200, so the new offset is 12 - 0.08 = 11.92 and the
            // position shows 8 pixels from the left. A position left of the view lands 8 pixels
            // from the right edge.
            const double x = (f.position - o) / f.secondsPerPixel;
            if (x < 0)
                o = f.position - (f.width - kFollowMargin) * f.secondsPerPixel;
            else if (x >= f.width)
                o = f.position - kFollowMargin * f.secondsPerPixel;
        }
    }
    if (f.maximumOffset > 0)
        o = std::min(o, f.maximumOffset);
    return std::max(o, 0.0);
}

void ZuTimelineView::followPosition()
{
    ZuTransport* t = transport();
    Follow f;
    f.position = t ? t->displayPosition() : 0.0;
    f.offset = offset();
    f.width = width();
    f.secondsPerPixel = m_secondsPerPixel;
    f.maximumOffset = m_maximumOffset;
    f.stationary = stationary();
    f.autoScroll = autoScroll();
    f.running = t && t->isRunning();
    const double o = followOffset(f);
    // std::max keeps a NaN given as its first argument, so followOffset() can return one; it
    // becomes 0 here.
    m_xOffset->setValue(std::isfinite(o) ? o : 0.0);
}

double ZuTimelineView::clockTickInterval(int halfLabelWidth, double xZoom)
{
    // The time under one and a half labels. A half width of 20 at 10 pixels per second spans 6 s,
    // which first exceeds the threshold 5, so ticks come 10 s apart. The table must stay in
    // falling order, or a smaller threshold would match too early.
    const double span = 3.0 * halfLabelWidth / held(xZoom, kMinimumZoom, kMaximumZoom, kDefaultZoom);
    for (const auto& step : kClockIntervals) {
        if (span > step.span)
            return step.interval;
    }
    return 1.0;
}

int ZuTimelineView::barsTickQuarterNotes(int halfLabelWidth, double quarterNotesPerPixel, double quarterNotesPerBar,
                                         double denominator)
{
    const double covered = 3.0 * halfLabelWidth * quarterNotesPerPixel + kBarsRounding;
    // Bounded before the cast, since converting a double outside the integer's range is undefined;
    // the limit also fits the int returned.
    long long n = std::isfinite(covered) ? (long long)std::clamp(covered, 0.0, double(kQuarterNoteLimit)) : 1;
    const long long q = std::isfinite(quarterNotesPerBar)
                            ? std::max(1LL, (long long)std::clamp(quarterNotesPerBar, 1.0, double(kQuarterNoteLimit)))
                            : 1;
    // Beyond one bar the step is rounded down to whole bars, beyond four to multiples of four:
    // with 4 quarter notes per bar, 11 gives 8 and 37 gives 32. Within a bar it starts from half
    // the denominator and halves until it fits: denominator 8 and n = 3 give 4, then 2.
    if (n > q) {
        n = n > 4 * q ? (n / (4 * q)) * (4 * q) : (n / q) * q;
    } else {
        long long h = std::isfinite(denominator) ? (long long)std::clamp(denominator, 0.0, 1024.0) / 2 : 2;
        while (h > n) {
            h = h / 2;
            if (h < 2)
                break;
        }
        n = h;
    }
    // At least 1, because renderImage() uses the result as a divisor.
    return int(std::max(n, 1LL));
}

void ZuTimelineView::updateScale()
{
    ZuTransport* t = transport();
    const double tempo = t ? t->tempo() : kDefaultTempo;
    const double xZoom = held(m_xZoom->value(), kMinimumZoom, m_maximumZoom, kDefaultZoom);
    m_pixelsPerSecond = xZoom;
    m_secondsPerPixel = 1.0 / xZoom;
    const double quarterNotesPerSecond = tempo > 0 ? tempo / 60.0 : kDefaultTempo / 60.0;
    m_quarterNotesPerPixel = m_secondsPerPixel * quarterNotesPerSecond;
    const QFontMetrics metrics(font());
    if (m_displayMode->value() != 0) {
        const double denominator = t ? t->denominator() : 4.0;
        const QString sample = std::trunc(denominator) >= kWideDenominator ? QStringLiteral("9999.99")
                                                                            : QStringLiteral("9999.9");
        // Rounded up: a text 41 wide gives 21 and a label of 42, an even width that centres
        // without a remainder.
        const int half = (metrics.horizontalAdvance(sample) + 1) / 2;
        m_labelWidth = 2 * half;
        m_quarterNotesPerTick = barsTickQuarterNotes(half, m_quarterNotesPerPixel, t ? t->quarterNotesPerBar() : 4.0,
                                                     denominator);
        m_tickInterval = m_quarterNotesPerTick / quarterNotesPerSecond;
    } else {
        const int half = (metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 1) / 2;
        m_labelWidth = 2 * half;
        m_tickInterval = clockTickInterval(half, xZoom);
    }
    update();
}

void ZuTimelineView::renderImage()
{
    // A widget of zero size has a null image that cannot be painted on; listeners still hear of
    // the new scale.
    if (m_image->isNull()) {
        if (m_updateDepth == 0) {
            ++m_updateDepth;
            emit scaleChanged();
            --m_updateDepth;
        }
        return;
    }
    ZuTransport* t = transport();
    const int w = m_image->width();
    const int h = m_image->height();
    const double o = offset();
    QPainter painter(m_image);
    painter.fillRect(m_image->rect(), m_backgroundColor);
    if (t) {
        const double m1 = t->marker(1);
        const double m2 = t->marker(2);
        const double end = visibleEndTime();
        if (m2 > m1 && end > m1) {
            // Clipped to the visible time: markers at 2 s and 8 s, offset 5 s and 100 pixels per
            // second fill from 0 to 300.
            const int left = heldPixel((std::max(m1, o) - o) * m_pixelsPerSecond);
            const int right = heldPixel((std::min(m2, end) - o) * m_pixelsPerSecond);
            painter.fillRect(QRect(QPoint(left, 0), QPoint(right, h - 1)), m_cycleColor);
        }
    }
    painter.setPen(m_tickColor);
    painter.setFont(m_font);
    const int half = h / 2;
    const bool bars = m_displayMode->value() != 0;
    const double quarterNotesPerSecond = (t && t->tempo() > 0 ? t->tempo() : kDefaultTempo) / 60.0;
    double t0 = 0.0;
    // Finds a tick at or before the left edge. Offset 5.3 s at 2 quarter notes per second is note
    // 10; with 4 per tick that goes back to 8, which is 4 s. In clock mode, 47 s with a 30 s
    // interval goes back to 30.
    if (bars) {
        const double k = std::floor(quarterNotesPerSecond * o);
        t0 = (k - std::fmod(k, double(m_quarterNotesPerTick))) / quarterNotesPerSecond;
    } else {
        const double whole = std::floor(o);
        t0 = whole - std::fmod(whole, std::trunc(m_tickInterval));
    }
    const double step = m_tickInterval * m_pixelsPerSecond;
    double m = step;
    if (!(step > 0))
        m = kMinorMinimum;
    // Doubles or halves the label step into the range from 6 up to, but not including, 12 pixels:
    // a step of 4 gives 8, a step of 100 gives 6.25.
    while (m < kMinorMinimum)
        m *= 2;
    while (m >= kMinorMaximum)
        m /= 2;
    double x0 = (t0 - o) * m_pixelsPerSecond;
    // Far offsets lose precision; start the walk a step left of the edge.
    if (step > 0 && x0 < -step) {
        const double skip = std::floor(-x0 / step);
        // Time and x skip the same number of steps, so labels stay true: x0 = -120 with a step of
        // 50 becomes -20 and t0 gains two intervals.
        x0 += skip * step;
        t0 += skip * m_tickInterval;
    }
    // Also takes a NaN x0; the walk then starts at the left edge with the offset as its time.
    if (!(step > 0) || !(x0 >= -step) || x0 > w) {
        x0 = 0;
        t0 = o;
    }
    for (double x = x0; x > 0; x -= m)
        painter.drawLine(heldPixel(x), 0, heldPixel(x), half - kMinorMinimum);
    for (double x = x0; x < w; x += m)
        painter.drawLine(heldPixel(x), 0, heldPixel(x), half - kMinorMinimum);
    if (step > 0) {
        double time = t0;
        double x = x0;
        int left = 0;
        do {
            const QString text = t ? t->timeToText(time, bars, true, false) : QString();
            left = heldPixel(x - m_labelWidth / 2);
            const int right = heldPixel(m_labelWidth + x - m_labelWidth / 2);
            painter.drawText(QRectF(left, half - 4, right - left + 1, half), text, QTextOption());
            painter.setPen(Qt::white);
            painter.drawLine(heldPixel(x), 0, heldPixel(x), half - kMinorMinimum);
            painter.setPen(m_tickColor);
            // The slack keeps summed rounding errors from leaving the time just short of a tick,
            // where the text could show the value before; x goes on without it.
            time += m_tickInterval + kLabelStepSlack;
            x += step;
        } while (left < w);
    }
    // Ends before the signal, so that no slot runs while m_image is being painted on.
    painter.end();
    if (m_updateDepth == 0) {
        ++m_updateDepth;
        emit scaleChanged();
        --m_updateDepth;
    }
    update();
}

void ZuTimelineView::resizeEvent(QResizeEvent*)
{
    if (m_image->size() == size())
        return;
    delete m_image;
    m_image = new QImage(size(), QImage::Format_RGB32);
    renderImage();
    update();
}

void ZuTimelineView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, *m_image);
    ZuTransport* t = transport();
    m_lastPosition = t ? t->displayPosition() : 0.0;
    const double x = stationary() ? double(width() / 2) : (m_lastPosition - offset()) * m_pixelsPerSecond;
    const int h = height();
    // Three lines side by side, the middle one reaching a pixel lower, form a marker with a small
    // tip.
    painter.setPen(m_markerColor);
    painter.drawLine(heldPixel(x), 1, heldPixel(x), h / 2 - 4);
    painter.drawLine(heldPixel(x - 1), 0, heldPixel(x - 1), h / 2 - 5);
    painter.drawLine(heldPixel(x + 1), 0, heldPixel(x + 1), h / 2 - 5);
}

bool ZuTimelineView::stationary() const
{
    return transportValue(ZuTransport::StationaryId) > 0;
}

bool ZuTimelineView::autoScroll() const
{
    return transportValue(ZuTransport::AutoScrollId) != 0;
}

double ZuTimelineView::quantizedTimeAt(int x) const
{
    ZuTransport* t = transport();
    const double time = x * m_secondsPerPixel + offset();
    return std::max(t ? t->quantizeTime(time) : time, 0.0);
}

void ZuTimelineView::restartIfRunning(bool wasRunning)
{
    // Callers have checked that a transport exists; it is not tested again here.
    if (wasRunning)
        transport()->start(kNoDelay);
}

void ZuTimelineView::mousePressEvent(QMouseEvent* event)
{
    ZuTransport* t = transport();
    if (!t || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (keys & (Qt::ShiftModifier | Qt::ControlModifier)) {
        // Shift is tested first, so Shift with Ctrl switches stationary mode and not the display
        // mode.
        QGuiValue* toggled = (keys & Qt::ShiftModifier) ? t->valueById(ZuTransport::StationaryId) : m_displayMode;
        if (toggled)
            toggled->setValue(toggled->value() > 0 ? 0.0 : 1.0);
        renderImage();
        update();
        event->accept();
        return;
    }
    const int x = event->pos().x();
    if (event->pos().y() > height() / 2) {
        const int x1 = heldPixel(xAt(t->marker(1)));
        const int x2 = heldPixel(xAt(t->marker(2)));
        // Marker 1 is tried first and wins when both lie within reach. A press that hits neither a
        // marker nor the range goes on to the locate below, as in the upper half.
        if (std::abs(x - x1) <= kMarkerGrab) {
            m_draggingMarker1 = true;
        } else if (std::abs(x - x2) <= kMarkerGrab) {
            m_draggingMarker2 = true;
        } else if (x1 < x && x < x2) {
            m_draggingRange = true;
            m_rangeStartTime = quantizedTimeAt(x);
            m_rangeStartMarker1 = t->marker(1);
        }
        if (m_draggingMarker1 || m_draggingMarker2 || m_draggingRange) {
            setCursor(Qt::OpenHandCursor);
            event->accept();
            return;
        }
    }
    const bool wasRunning = t->isRunning();
    t->locate(quantizedTimeAt(x), false);
    restartIfRunning(wasRunning);
    event->accept();
}

void ZuTimelineView::mouseMoveEvent(QMouseEvent* event)
{
    ZuTransport* t = transport();
    if (!t) {
        event->ignore();
        return;
    }
    const int x = event->pos().x();
    const int x1 = heldPixel(xAt(t->marker(1)));
    const int x2 = heldPixel(xAt(t->marker(2)));
    if (event->pos().y() >= height() / 2 && x1 - kMarkerGrab <= x && x <= x2 + kMarkerGrab)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    if (!m_draggingMarker1 && !m_draggingMarker2 && !m_draggingRange) {
        event->ignore();
        return;
    }
    const bool wasRunning = t->isRunning();
    const double time = quantizedTimeAt(x);
    QGuiValue* marker1 = t->valueById(ZuTransport::Marker1Id);
    QGuiValue* marker2 = t->valueById(ZuTransport::Marker2Id);
    if (m_draggingMarker1 && marker1) {
        marker1->setValue(time);
    } else if (m_draggingMarker2 && marker2) {
        marker2->setValue(time);
    } else if (m_draggingRange && marker1 && marker2) {
        const double d = time - m_rangeStartTime;
        const double length = t->marker(2) - t->marker(1);
        if (d != 0 && length > 0) {
            // Pressed at 5 s with marker 1 at 4 s and now at 7 s, marker 1 goes to 6 s; marker 2
            // follows at the unchanged length, even when marker 1 is stopped at zero.
            const double m1 = std::max(m_rangeStartMarker1 + d, 0.0);
            const double m2 = m1 + length;
            // Twice: each marker may have been refused while the other
            // still stood in its way.
            for (int pass = 0; pass < 2; ++pass) {
                marker1->setValue(m1);
                marker2->setValue(m2);
            }
        }
    }
    restartIfRunning(wasRunning);
    event->accept();
}

void ZuTimelineView::mouseReleaseEvent(QMouseEvent*)
{
    if (m_draggingMarker1 || m_draggingMarker2 || m_draggingRange)
        unsetCursor();
    // The button is not checked, so any release ends the drag.
    m_draggingMarker1 = false;
    m_draggingMarker2 = false;
    m_draggingRange = false;
}
