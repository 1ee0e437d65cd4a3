/*
 * Couples a QDial to a control value and draws the matching filmstrip frame. A turn of the dial
 * emits QDial::valueChanged, which dialSetValue scales to 0..1 and stores; in the other direction
 * updateControl moves the dial through followValue with signals blocked, so the two never chase
 * each other. A plain left press opens an edit with startEdit and the release closes it with
 * endEdit.
 */
#include "controls/qguiknob.h"

#include "controls/controlimages.h"
#include "controls/controlvalues.h"
#include "framework/qguivalue.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDialStep = 0.0001;
constexpr int kValueDecimals = 2;
constexpr qreal kDisabledKnobOpacity = 0.5;
// The rim point: 225 degrees at value 0 to -45 degrees at value 1, three
// pixels inside the edge.
constexpr double kRimStartTurns = 5.0 / 6.0;
constexpr double kRimSweep = 3.0 * M_PI / 2.0;
constexpr int kRimInset = 3;

} // namespace

QGuiKnob::QGuiKnob(QWidget* parent, QGuiValue* value, const QString& imageFile, int numMaps, bool keepAlpha)
    : QDial(parent)
    , m_imageFile(imageFile)
    , m_value(value)
    , m_numMaps(std::max(1, numMaps))
    , m_keepAlpha(keepAlpha)
{
    const QPixmap loaded(imageFile);
    m_pixmap = keepAlpha ? loaded.copy() : whiteToTransparent(loaded);
    if (!m_pixmap.isNull()) {
        const qreal ratio = m_pixmap.devicePixelRatio();
        // The frames are stacked vertically, so the widget takes the full width and one frame's
        // share of the height.
        setFixedSize(int(m_pixmap.width() / ratio), int((m_pixmap.height() / m_numMaps) / ratio));
    }
    setMinimum(0);
    setMaximum(kDialMaximum);
    setPageStep(kDialPageStep);
    setNotchesVisible(false);
    setWrapping(false);
    connect(this, &QDial::valueChanged, this, &QGuiKnob::dialSetValue);
    if (value) {
        // The current enabled and locked states are not taken: only later changes.
        setModel(value);
        value->connectListener(this);
        followValueState(value, this, true);
    }
}

QString QGuiKnob::valueText(double value) const
{
    const QString number = QString::number(value, 'f', kValueDecimals);
    if (m_valueLabel.isEmpty())
        return number;
    return QStringLiteral("%1: %2").arg(m_valueLabel, number);
}

void QGuiKnob::setValueToolTipEnabled(bool enabled)
{
    m_showValueToolTip = enabled;
    setToolTip(valueText(QGuiControl::value()));
}

void QGuiKnob::showValueToolTip(double value)
{
    const QString text = valueText(value);
    // Starts at the top right corner and goes up by half the knob's height.
    const QPoint at = mapToGlobal(QPoint(width(), 0)) - QPoint(0, height() / 2);
    QToolTip::showText(at, text, this);
    setToolTip(text);
}

int QGuiKnob::frameIndex() const
{
    // Below 0 shows the first frame, from 1 up the last.
    const double v = clampToUnit(QGuiControl::value());
    // Truncates, so the last frame needs a full 1: with 11 frames, 0.95 gives 9.5 and shows frame
    // 9.
    return int((m_numMaps - 1) * v);
}

void QGuiKnob::updateControl(double value)
{
    followValue(value);
    update();
}

void QGuiKnob::followValue(double value)
{
    // NaN has no dial position and lround could not give a meaningful one, so the dial stays put.
    if (std::isnan(value))
        return;
    const int position = int(std::lround(clampToUnit(value) * kDialMaximum));
    if (position == QDial::value())
        return;
    // Without the blocker dialSetValue would write the rounded position back: 0.12344 puts the
    // dial at 1234, which would turn the value into 0.1234.
    const QSignalBlocker silent(this);
    QDial::setValue(position);
}

void QGuiKnob::dialSetValue(int position)
{
    // Qualified because QDial has a setValue of its own.
    QGuiControl::setValue(position * kDialStep);
    update();
}

void QGuiKnob::value2point(QPoint& point)
{
    const int b = width() / 2;
    // At 0.5 the angle is (5/6 - 1/2) * 270 = 90 degrees, the top. A knob 40 wide has b 20 and
    // radius 17, giving the point (20, 3); y is subtracted because widget rows grow downwards.
    const double angle = (kRimStartTurns - QGuiControl::value()) * kRimSweep;
    const int radius = b - kRimInset;
    point.setX(int(std::cos(angle) * radius + b + 0.5));
    point.setY(int(b - std::sin(angle) * radius + 0.5));
}

void QGuiKnob::valueChanged(QGuiValue*)
{
    update();
}

void QGuiKnob::setLocked(bool locked)
{
    m_locked = locked;
}

void QGuiKnob::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(kDisabledKnobOpacity);
    if (m_pixmap.isNull())
        return;
    const qreal ratio = m_pixmap.devicePixelRatio();
    const int w = width();
    const int h = height();
    // The source is in image pixels: at ratio 2 and height 64, frame 3 starts at row 384 and is
    // 128 rows high.
    const QRect source(0, int(ratio * h * frameIndex()), int(ratio * w), int(ratio * h));
    painter.drawPixmap(QRect(0, 0, w, h), m_pixmap, source);
}

void QGuiKnob::mousePressEvent(QMouseEvent* event)
{
    if (m_locked || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // A restored default returns before startEdit, so it opens no edit.
    if (restoreDefaultOnClick(event, this, this)) {
        if (m_showValueToolTip)
            showValueToolTip(QGuiControl::value());
        return;
    }
    // QDial's press handler is not called, so the dial does not turn on the press itself and the
    // signal has to be emitted here.
    emit sliderPressed();
    startEdit();
}

void QGuiKnob::mouseMoveEvent(QMouseEvent* event)
{
    if (m_locked) {
        event->ignore();
        return;
    }
    QDial::mouseMoveEvent(event);
}

void QGuiKnob::mouseReleaseEvent(QMouseEvent* event)
{
    // With Ctrl held the base handler must not run: it would turn the dial to the pointer and
    // overwrite the default just restored.
    if (m_locked || event->modifiers().testFlag(Qt::ControlModifier) || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QDial::mouseReleaseEvent(event);
    emit sliderReleased();
    endEdit();
}

void QGuiKnob::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}
