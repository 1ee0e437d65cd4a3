/*
 * Shows the filmstrip frame that matches the control's value and turns mouse positions into
 * values. Painting runs from frameValue through frameIndex to drawFrame; the mouse handlers go
 * through applyMouse, which finds a position, clamps it and stores it if acceptValue agrees. When
 * the model has its userFlag set, painting uses squaredCurve and the mouse its inverse. m_editing
 * pairs the startEdit of a press with the endEdit of the release.
 */
#include "controls/qguimovie.h"

#include "controls/controlimages.h"
#include "controls/controlvalues.h"
#include "framework/qguivalue.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Keeps value 1 inside the last frame.
constexpr double kLastFrameScale = 0.9999;

} // namespace

QGuiMovie::QGuiMovie(QWidget* parent, const QString& imageFile, int numMaps, bool horizontalStrip,
                     bool mouseOpposite)
    : QWidget(parent)
    , m_numMaps(std::max(1, numMaps))
    , m_horizontalStrip(horizontalStrip)
    , m_mouseHorizontal(horizontalStrip)
    , m_mouseOpposite(mouseOpposite)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
    if (!loadCachedPixmap(imageFile, m_pixmap))
        return;
    const double imageWidth = m_pixmap.width();
    const double imageHeight = m_pixmap.height();
    const qreal ratio = m_pixmap.devicePixelRatio();
    // Kept as a fraction: 100 pixels in 3 frames make 33.33 each, and drawFrame rounds the frame's
    // start only after multiplying, so the error does not add up.
    m_frameWidth = imageWidth / m_numMaps;
    m_frameHeight = m_horizontalStrip ? imageHeight : imageHeight / m_numMaps;
    if (m_horizontalStrip)
        setFixedSize(int(m_frameWidth / ratio), int(imageHeight / ratio));
    else
        setFixedSize(int(imageWidth / ratio), int(imageHeight / ratio / m_numMaps));
}

int QGuiMovie::frameIndex(double position) const
{
    // With 10 frames, 0.5 gives 4.9995 and so frame 4, and 1 gives 9.999 and so frame 9.
    const int index = int(m_numMaps * clampToUnit(position) * kLastFrameScale);
    return std::min(index, m_numMaps - 1);
}

bool QGuiMovie::acceptValue(double)
{
    return true;
}

double QGuiMovie::frameValue() const
{
    const QGuiValue* bound = model();
    if (bound && bound->userFlag())
        return squaredCurve(value());
    return clampToUnit(value());
}

// The frame sizes were measured on m_pixmap, so any other pixmap passed in must have the same
// layout.
void QGuiMovie::drawFrame(QPainter* painter, const QPixmap& pixmap, double position)
{
    if (!painter || pixmap.isNull())
        return;
    const int index = frameIndex(position);
    if (m_horizontalStrip) {
        const QRectF source(std::trunc(index * m_frameWidth), 0.0, m_frameWidth, m_frameHeight);
        painter->drawPixmap(QPointF(0.0, 0.0), pixmap, source);
    } else {
        const QRectF source(0.0, std::trunc(index * m_frameHeight), pixmap.width(), std::trunc(m_frameHeight));
        painter->drawPixmap(QPointF(0.0, 0.0), pixmap, source);
    }
}

void QGuiMovie::updateControl(double)
{
    update();
}

void QGuiMovie::mousePressEvent(QMouseEvent* event)
{
    if (m_mouseDisabled)
        return;
    // A Control click only resets: it brackets no edit gesture.
    const bool reset = m_fixedMouseValue < 0.0 && event->modifiers().testFlag(Qt::ControlModifier);
    // A second button pressed during a drag finds m_editing set and opens no second edit.
    if (!reset && !m_editing) {
        m_editing = true;
        startEdit();
    }
    applyMouse(event);
}

void QGuiMovie::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without a button arrive when mouse tracking is on and must not change the value.
    if (m_dragIgnored || m_mouseDisabled || event->buttons() == Qt::NoButton)
        return;
    applyMouse(event);
}

void QGuiMovie::mouseReleaseEvent(QMouseEvent* event)
{
    // False after a Control click, which never called startEdit.
    if (m_editing) {
        m_editing = false;
        endEdit();
    }
    event->accept();
}

void QGuiMovie::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter, m_pixmap, frameValue());
}

double QGuiMovie::horizontalPosition(const QMouseEvent* event) const
{
    if (width() <= 0)
        return -1.0;
    return std::round(event->localPos().x()) / width();
}

void QGuiMovie::applyMouse(QMouseEvent* event)
{
    double a = 0.0;
    // A fixed value of 0 or more wins over both the Control key and the pointer position.
    if (m_fixedMouseValue >= 0.0) {
        a = m_fixedMouseValue;
    } else if (event->modifiers().testFlag(Qt::ControlModifier)) {
        a = defaultValue();
    } else {
        // A widget without an image has no position to click.
        if (width() <= 0 || height() <= 0)
            return;
        // Vertically the top is 1: at height 100, y 25 gives 0.75, which m_mouseOpposite turns
        // into 0.25.
        double p = m_mouseHorizontal ? horizontalPosition(event)
                                     : 1.0 - std::round(event->localPos().y()) / height();
        if (m_mouseOpposite)
            p = 1.0 - p;
        const QGuiValue* bound = model();
        if (bound && bound->userFlag())
            p = inverseSquaredCurve(p);
        a = p;
    }
    // A drag can leave the widget: at height 100, y -20 gives 1.2, which is held at 1.
    a = clampToUnit(a);
    if (acceptValue(a))
        setValue(a);
    // Emitted on drag moves too, and also when acceptValue refused the value.
    emit buttonPressed();
    event->accept();
}
