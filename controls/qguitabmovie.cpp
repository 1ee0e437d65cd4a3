/*
 * Draws a filmstrip frame and its caption strip at the same position, then repaints the disabled
 * tabs over them. One list of disabled indices serves both input and drawing: acceptValue checks a
 * click position against it before the position becomes the value, and paintEvent walks it to fade
 * captions.
 */
#include "controls/qguitabmovie.h"

#include "controls/controlimages.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <limits>

QGuiTabMovie::QGuiTabMovie(QWidget* parent, const QString& imageFile, const QString& overlayImageFile,
                           int numMaps, bool horizontalStrip, bool mouseOpposite)
    : QGuiMovie(parent, imageFile, numMaps, horizontalStrip, mouseOpposite)
{
    setMouseHorizontal(true);
    setDragIgnored(true);
    loadCachedPixmap(overlayImageFile, m_overlay);
}

void QGuiTabMovie::disableTab(int index)
{
    if (!m_disabledTabs.contains(index))
        m_disabledTabs.append(index);
    update();
}

void QGuiTabMovie::enableTab(int index)
{
    m_disabledTabs.removeAll(index);
    update();
}

void QGuiTabMovie::setDisabledOpacity(float opacity)
{
    m_disabledOpacity = opacity;
    update();
}

bool QGuiTabMovie::acceptValue(double value)
{
    // The value is scaled to a tab index: with 4 tabs, 0.6 gives 2.4 and so tab 2.
    const double tab = std::trunc(numMaps() * value);
    // Beyond the range of tab indices no tab can be disabled.
    if (!(tab >= std::numeric_limits<int>::min() && tab <= std::numeric_limits<int>::max()))
        return true;
    return !m_disabledTabs.contains(int(tab));
}

void QGuiTabMovie::mousePressEvent(QMouseEvent* event)
{
    const double a = horizontalPosition(event);
    // An empty widget yields -1, which must not become the value.
    if (a >= 0.0 && acceptValue(a))
        setValue(a);
    event->accept();
}

void QGuiTabMovie::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double position = frameValue();
    drawFrame(&painter, pixmap(), position);
    drawFrame(&painter, m_overlay, position);
    if (isHorizontalStrip() || pixmap().isNull())
        return;
    const qreal ratio = pixmap().devicePixelRatio();
    const double row = frameIndex(position) * std::trunc(frameHeight());
    const double tabWidth = double(pixmap().width()) / numMaps();
    for (int tab : m_disabledTabs) {
        const QRectF source(tab * tabWidth, row, tabWidth, frameHeight());
        const QRectF target(source.x() / ratio, 0.0, tabWidth / ratio, frameHeight() / ratio);
        // The frame is drawn again at full opacity to cover the caption already painted there; the
        // faded caption then goes on top. The reset is needed because the previous pass leaves the
        // lower opacity set.
        painter.setOpacity(1.0);
        painter.drawPixmap(target, pixmap(), source);
        if (m_overlay.isNull())
            continue;
        painter.setOpacity(m_disabledOpacity);
        painter.drawPixmap(target, m_overlay, source);
    }
}
