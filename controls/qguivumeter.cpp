/*
 * Shows a level by drawing part of a lit image and the remaining part of an unlit one, meeting at
 * a single split. The value goes through level, which brings it to 0..1; paintEvent turns that
 * share into a split in widget pixels and then into source pixels, using each image's own device
 * pixel ratio.
 */
#include "controls/qguivumeter.h"

#include "controls/controlimages.h"
#include "controls/controlvalues.h"

#include <QPainter>

#include <algorithm>

namespace {

// A fader meter's value runs to twice unity gain.
constexpr double kGainRange = 2.0;

} // namespace

QGuiVuMeter::QGuiVuMeter(QWidget* parent, const QString& backgroundFile, const QString& foregroundFile)
    : QWidget(parent)
    , m_backgroundFile(backgroundFile)
    , m_foregroundFile(foregroundFile)
{
    loadCachedPixmap(backgroundFile, m_background);
    loadCachedPixmap(foregroundFile, m_foreground);
    // The foreground comes last so that its size wins when both images exist.
    for (const QPixmap* pixmap : {&m_background, &m_foreground}) {
        if (!pixmap->isNull())
            setFixedSize(logicalSize(*pixmap));
    }
    m_unscaledBackground = m_background;
    m_unscaledForeground = m_foreground;
    // Decided once, after the size is fixed; scaleControl does not revisit it. A square meter
    // counts as vertical.
    m_horizontal = width() > height();
}

double QGuiVuMeter::level() const
{
    const double x = value();
    // Unity gain lands at three quarters: 1 / 2 = 0.5, and 1 - (1 - 0.5)^2 = 0.75.
    if (m_gainCurve)
        return squaredCurve(std::clamp(x, 0.0, kGainRange) / kGainRange);
    return clampToUnit(x);
}

void QGuiVuMeter::updateControl(double)
{
    update();
}

void QGuiVuMeter::scaleControl(double widthScaler, double heightScaler)
{
    if (!m_unscaledBackground.isNull()) {
        m_background = scaledPixmap(m_unscaledBackground, m_backgroundFile, widthScaler, heightScaler);
        setFixedSize(logicalSize(m_background));
    }
    if (!m_unscaledForeground.isNull()) {
        m_foreground = scaledPixmap(m_unscaledForeground, m_foregroundFile, widthScaler, heightScaler);
        setFixedSize(logicalSize(m_foreground));
    }
}

void QGuiVuMeter::paintEvent(QPaintEvent*)
{
    const double x = level();
    QPainter painter(this);
    painter.setClipping(false);
    // With no lit image there is nothing to split, so the background is shown whole whatever the
    // level.
    if (m_foreground.isNull()) {
        if (!m_background.isNull())
            painter.drawPixmap(0, 0, m_background);
        return;
    }
    const int w = width();
    const int h = height();
    const qreal ratio = m_foreground.devicePixelRatio();
    const qreal backgroundRatio = m_background.isNull() ? 1.0 : m_background.devicePixelRatio();
    if (!m_horizontal) {
        // f unlit rows at the top, the lit rest below them.
        const int f = h - int(h * x);
        // For a height of 100, a level of 0.25 and a foreground 200 pixels high at ratio 2, f is
        // 75 and lit is 200 - 150 = 50: image rows 150 to 199 fill the bottom 25 widget rows.
        const int lit = int(m_foreground.height() - ratio * f);
        if (lit > 0)
            painter.drawPixmap(QRectF(0, f, w, h - f), m_foreground,
                               QRectF(0, int(ratio * f), m_foreground.width(), lit));
        const int unlit = int(backgroundRatio * f);
        if (!m_background.isNull() && unlit > 0)
            painter.drawPixmap(QRectF(0, 0, w, f), m_background, QRectF(0, 0, m_background.width(), unlit));
        return;
    }
    // f lit columns from the left, the unlit rest beside them.
    const int f = int(w * x);
    if (f > 0)
        painter.drawPixmap(QRectF(0, 0, f, h), m_foreground, QRectF(0, 0, int(ratio * f), m_foreground.height()));
    // Measured on the background itself, since the widget takes its size from the foreground and
    // the two may differ.
    const int backgroundWidth = logicalSize(m_background).width();
    if (!m_background.isNull() && f < backgroundWidth) {
        const int left = int(backgroundRatio * f);
        painter.drawPixmap(QRectF(f, 0, backgroundWidth - f, h), m_background,
                           QRectF(left, 0, m_background.width() - left, m_background.height()));
    }
}
