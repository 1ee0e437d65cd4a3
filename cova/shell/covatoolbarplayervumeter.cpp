/*
 * Draws two level bars from a left and a right value. The constructor registers the meter as a
 * listener of both; valueChanged turns a level into a bar fraction through barOf, stores it and
 * asks for a repaint, and paintEvent draws from the stored fractions alone.
 */
#include "cova/shell/covatoolbarplayervumeter.h"

#include "framework/qguivalue.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMeterWidth = 12;
constexpr int kMeterHeight = 22;
constexpr int kMeterBarWidth = 5;
constexpr int kMeterGap = 2;
const QColor kMeterBackground(20, 20, 20);
const QColor kMeterBar(124, 156, 192);

} // namespace

CovaToolbarPlayerVuMeter::CovaToolbarPlayerVuMeter(QWidget* parent, QGuiValue* left, QGuiValue* right)
    : QWidget(parent)
    , m_left(left)
    , m_right(right)
{
    setFixedSize(kMeterWidth, kMeterHeight);
    for (QGuiValue* value : {left, right}) {
        if (value)
            value->connectListener(this);
    }
}

// Level 0.1 is -20 dB, so the bar is (60 - 20) / 60, about 0.667. A negative level gives NaN,
// which fails the comparison and yields 0.
double CovaToolbarPlayerVuMeter::barOf(double level)
{
    // log10 of 0 is minus infinity, below every floor.
    const double db = 20.0 * std::log10(level);
    return db > kFloorDb ? (std::fabs(kFloorDb) + db) / kRangeDb : 0.0;
}

void CovaToolbarPlayerVuMeter::valueChanged(QGuiValue* value)
{
    if (!value || (value != m_left && value != m_right))
        return;
    const double bar = barOf(value->value());
    double& stored = value == m_left ? m_leftBar : m_rightBar;
    // Levels at or below the floor all map to 0, so continued silence causes no repaints.
    if (bar == stored)
        return;
    stored = bar;
    update();
}

void CovaToolbarPlayerVuMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kMeterBackground);
    int x = 0;
    for (double bar : {m_leftBar, m_rightBar}) {
        // Levels above full scale fill the bar.
        const int h = int(std::clamp(bar, 0.0, 1.0) * height());
        // y grows downwards, so the bar starts at the height less its own: 0.667 of 22 pixels
        // gives 14, drawn from y 8.
        painter.fillRect(x, height() - h, kMeterBarWidth, h, kMeterBar);
        x += kMeterBarWidth + kMeterGap;
    }
}
