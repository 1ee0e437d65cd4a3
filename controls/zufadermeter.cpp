/*
 * Draws a fader over a level meter and turns mouse drags into fader values. A drag maps the
 * pointer to a track position from 0 to 1, bends it through valueFromPosition() and sets the
 * value; painting goes back through positionFromValue(), so the two curves must stay inverse to
 * each other. Painting also stores m_handleCentre, which the next drag uses to place its tooltip.
 * Layout is in logical pixels, while the source parts cut from the meter image are in device
 * pixels.
 */
#include "controls/zufadermeter.h"

#include "controls/controlimages.h"
#include "controls/controlvalues.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

const QString kGainToolTip = QStringLiteral("%1 dB");
// A default click always centres this fader.
constexpr double kCentreValue = 0.5;
constexpr double kCube = 3.0;

} // namespace

ZuFaderMeter::ZuFaderMeter(QWidget* parent, QGuiValue* faderValue, QGuiValue* meterValue,
                           const QString& handleFile, const QString& meterFile, int meterXOffset,
                           int meterYOffset, const QRect& handleRect)
    : QWidget(parent)
    , m_faderValue(faderValue)
    , m_meterValue(meterValue)
    , m_handleRect(handleRect)
    , m_meterXOffset(meterXOffset)
    , m_meterYOffset(meterYOffset)
{
    const qreal ratio = displayScaleFactor();
    loadCachedPixmap(meterFile, m_meter);
    loadCachedPixmap(handleFile, m_handle);
    if (!m_meter.isNull())
        m_meter.setDevicePixelRatio(ratio);
    if (!m_handle.isNull())
        m_handle.setDevicePixelRatio(ratio);
    m_meterRect = QRect(QPoint(0, 0), logicalSize(m_meter));
    const QSize handleSize = logicalSize(m_handle);
    // A default QRect ends up here, since its right edge is -1 and its left edge 0.
    if (m_handleRect.right() < m_handleRect.left() || m_handleRect.bottom() < m_handleRect.top())
        m_handleRect = QRect(QPoint(0, 0), handleSize);
    setFixedSize(std::max({m_meterRect.width(), handleSize.width(), m_handleRect.width()}),
                 std::max(m_meterRect.height(), m_handleRect.height()));
    if (m_faderValue)
        m_faderValue->connectListener(this);
    if (m_meterValue)
        m_meterValue->connectListener(this);
    updateToolTip();
}

bool ZuFaderMeter::isVertical() const
{
    // A square or missing meter image counts as horizontal.
    return m_meter.width() < m_meter.height();
}

double ZuFaderMeter::valueFromPosition(double p) const
{
    // setScaleType() takes any int, so an unknown type lands in the default branch and acts as
    // Linear.
    switch (m_scaleType) {
    case Log:
        return p * p * p;
    case InverseLog:
        return std::cbrt(p);
    case Square:
        return inverseSquaredCurve(p);
    default:
        return p;
    }
}

double ZuFaderMeter::positionFromValue(double v) const
{
    switch (m_scaleType) {
    case Log:
        // The cube root by logarithm: 0.125 gives 0.5. For 0 the logarithm is minus infinity and
        // the power comes out as 0, so the handle rests at the start of the track.
        return std::pow(10.0, std::log10(v) / kCube);
    case InverseLog:
        return v * v * v;
    case Square:
        return squaredCurve(v);
    default:
        return v;
    }
}

void ZuFaderMeter::updateToolTip()
{
    if (m_faderValue)
        setToolTip(kGainToolTip.arg(gainText(m_faderValue->value())));
}

void ZuFaderMeter::valueChanged(QGuiValue*)
{
    // The tooltip text is not refreshed here; the mouse handlers do that themselves.
    update();
}

void ZuFaderMeter::mousePressEvent(QMouseEvent* event)
{
    if (!startPressGesture(event, m_faderValue, kCentreValue))
        return;
    updateToolTip();
    update();
}

void ZuFaderMeter::mouseMoveEvent(QMouseEvent* event)
{
    // Accepted even when the move changes nothing, so it does not travel on to the parent widget.
    event->accept();
    if (!m_faderValue || m_handle.isNull() || !isLeftDrag(event))
        return;
    const QPoint point = roundedPosition(event);
    // The handle's middle travels from half a handle inside one end to half a handle inside the
    // other. With a meter 100 high and a handle 20 high, half is 10, top 90 and the range 80. A
    // pointer at y 50 gives p 40, so position 0.5; below y 90 p stays 0, and above y 10 it is
    // capped at 80.
    int half = 0;
    int top = 0;
    int p = 0;
    if (isVertical()) {
        half = m_handleRect.height() / 2;
        top = m_meterRect.height() - half;
        p = std::max(0, top - point.y());
    } else {
        half = m_handleRect.width() / 2;
        top = m_meterRect.width() - half;
        p = std::max(0, point.x() - half);
    }
    const int range = top - half;
    // A track no longer than its handle has no position: the value stays.
    if (range <= 0)
        return;
    const double v = clampToUnit(valueFromPosition(double(std::min(range, p)) / range));
    // The tooltip shows the level before this move.
    updateToolTip();
    // The anchor comes from the last paint, so the tip stands where the handle was last drawn.
    QToolTip::showText(mapToGlobal(m_handleCentre), toolTip(), this);
    m_faderValue->setValue(v);
}

void ZuFaderMeter::mouseReleaseEvent(QMouseEvent* event)
{
    if (!endPressGesture(event, m_faderValue))
        return;
    // An empty text hides the tooltip.
    QToolTip::showText(QPoint(), QString(), this);
    event->accept();
}

void ZuFaderMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The meter goes first because the handle must lie on top of it.
    paintMeter(painter);
    paintHandle(painter);
}

void ZuFaderMeter::paintMeter(QPainter& painter)
{
    if (!m_meterValue || m_meter.isNull())
        return;
    const double m = m_meterValue->boundedValue();
    const qreal ratio = m_meter.devicePixelRatio();
    const int mw = m_meter.width();
    const int mh = m_meter.height();
    // Only a negative offset shifts the meter, by its size.
    const QPoint shift(m_meterXOffset < 0 ? -m_meterXOffset : 0, m_meterYOffset < 0 ? -m_meterYOffset : 0);
    QRect source;
    QRect target;
    // The filled part is one pixel longer than the level, so an empty meter still shows a line.
    // With a logical height of 100, ratio 2 and level 0.25, d is 25: the source takes the lowest
    // 52 of 200 device rows and the target rows 74 to 99, which is 26 logical rows and the same
    // scale.
    if (isVertical()) {
        const double d = m_meterRect.height() * m;
        const int top = int(mh - ratio * (1.0 + d));
        source = QRect(0, top, mw, mh - top);
        target = QRect(QPoint(m_meterRect.left(), int(m_meterRect.bottom() - d)), m_meterRect.bottomRight());
    } else {
        const double d = m_meterRect.width() * m;
        source = QRect(0, 0, int(ratio * (int(d) + 1)), mh);
        target = QRect(m_meterRect.topLeft(), QPoint(int(m_meterRect.left() + d), m_meterRect.bottom()));
    }
    painter.drawPixmap(target.translated(shift), m_meter, source);
}

void ZuFaderMeter::paintHandle(QPainter& painter)
{
    // Both values are held by QPointer, so one deleted elsewhere reads as null and its part is
    // left out.
    if (!m_faderValue || m_handle.isNull())
        return;
    const double p = positionFromValue(m_faderValue->boundedValue());
    // Mirrors the geometry of mouseMoveEvent(). With a meter 100 high and a handle 20 high,
    // position 0.5 puts the middle at y 50 and the image at y 40; 0 draws it at 80 and 1 at 0. A
    // change to one of the two functions needs the same change in the other, or the handle leaves
    // the pointer.
    if (isVertical()) {
        const int half = m_handleRect.height() / 2;
        const int bottom = m_meterRect.height() - half;
        const int y = int(bottom - (bottom - half) * p) - half;
        painter.drawPixmap(0, y, m_handle);
        m_handleCentre = QPoint(m_handleRect.width(), y + half);
    } else {
        const int half = m_handleRect.width() / 2;
        const int x = int((m_meterRect.width() - 2 * half) * p + half) - half;
        painter.drawPixmap(x, 0, m_handle);
        m_handleCentre = QPoint(x + half, 0);
    }
}
