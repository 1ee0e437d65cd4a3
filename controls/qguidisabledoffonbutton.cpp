/*
 * Uses the value as the frame number: painting starts at the row of value times height, and a left
 * press moves a positive value between 1 and 2.
 */
#include "controls/qguidisabledoffonbutton.h"

#include "controls/buttonframes.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOff = 1.0;
constexpr double kOn = 2.0;

} // namespace

QGuiDisabledOffOnButton::QGuiDisabledOffOnButton(QWidget* parent, const QString& imageFile)
    : QGuiOnOffButton(parent, imageFile, false, true)
{
    // A virtual call from the base constructor can't reach this class's override, so the
    // three-frame size is set here.
    fitToImage();
}

void QGuiDisabledOffOnButton::fitToImage()
{
    fitToThreeFrames(this, pixmap());
}

void QGuiDisabledOffOnButton::mousePressEvent(QMouseEvent* event)
{
    const double current = value();
    if (current > 0.0 && event->buttons() == Qt::LeftButton)
        setValue(current == kOn ? kOff : kOn);
    QWidget::mousePressEvent(event);
}

void QGuiDisabledOffOnButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawPushButtonBevel(this, painter);
    // Rows outside the three frames draw nothing.
    const double row = std::isfinite(value()) ? std::clamp(value(), 0.0, double(kThreeFrames)) : 0.0;
    // At height 20, value 1 starts at row 20.
    drawImageRows(painter, this, pixmap(), int(row * height()));
}
