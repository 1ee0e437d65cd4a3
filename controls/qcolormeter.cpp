#include "controls/qcolormeter.h"

#include "controls/controlvalues.h"
#include "framework/qguivalue.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLowestBar = -1.0;
constexpr double kHighestBar = 2.0;

void fillIfValid(QPainter& painter, const QRect& rect, const QColor& color)
{
    // A bar past either end leaves no room for the other part.
    if (rect.isValid())
        painter.fillRect(rect, color);
}

} // namespace

QColorMeter::QColorMeter(QWidget* parent, const QColor& passive, const QColor& active, const QColor& background,
                         bool horizontal)
    : QWidget(parent)
    , m_passive(passive)
    , m_active(active)
    , m_background(background)
    , m_horizontal(horizontal)
{
}

QColor QColorMeter::blendedColor(double level) const
{
    // Outside 0..1 the components would leave their range.
    const double v = clampToUnit(level);
    return QColor::fromRgbF(m_passive.redF() * (1.0 - v) + m_active.redF() * v,
                            m_passive.greenF() * (1.0 - v) + m_active.greenF() * v,
                            m_passive.blueF() * (1.0 - v) + m_active.blueF() * v);
}

void QColorMeter::updateControl(double)
{
    update();
}

void QColorMeter::valueChanged(QGuiValue*)
{
    update();
}

void QColorMeter::paintEvent(QPaintEvent*)
{
    // Past either end the bar looks the same; bounding it keeps the pixel
    // arithmetic in range for any number.
    const double level = value();
    const double v = std::isnan(level) ? 0.0 : std::clamp(level, kLowestBar, kHighestBar);
    const QColor bar = blendedColor(v);
    const int w = width();
    const int h = height();
    QPainter painter(this);
    // The background comes last and takes the row or column where the two meet.
    if (m_horizontal) {
        const int a = int(w * v);
        fillIfValid(painter, QRect(QPoint(0, 0), QPoint(a, h - 1)), bar);
        fillIfValid(painter, QRect(QPoint(a, 0), QPoint(w - 1, h - 1)), m_background);
    } else {
        const int t = int(h - h * v);
        fillIfValid(painter, QRect(QPoint(0, t), QPoint(w - 1, h - 1)), bar);
        fillIfValid(painter, QRect(QPoint(0, 0), QPoint(w - 1, t)), m_background);
    }
}

void QColorMeter::mousePressEvent(QMouseEvent* event)
{
    QGuiValue* bound = model();
    if (startPressGesture(event, bound, bound ? bound->defaultValue() : 0.0))
        update();
}

void QColorMeter::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    QGuiValue* bound = model();
    const int w = width();
    const int h = height();
    // An empty meter has no level to give.
    if (!bound || !isLeftDrag(event) || w <= 0 || h <= 0)
        return;
    const QPoint point = roundedPosition(event);
    const double v =
        m_horizontal ? double(std::clamp(point.x(), 0, w)) / w : double(std::clamp(h - point.y(), 0, h)) / h;
    bound->setValue(clampToUnit(v));
}

void QColorMeter::mouseReleaseEvent(QMouseEvent* event)
{
    endPressGesture(event, model());
}
