/*
 * Draws a handle over a background at the place the bound value gives, and turns mouse positions
 * back into values. handlePosition() and mouseMoveEvent() apply opposite mappings and must change
 * together, or the handle drifts from the cursor. A left press opens an edit and the left release
 * closes it, with the drag flag marking the time between. Scaling works from unscaled copies kept
 * by the constructor.
 */
#include "controls/qguifader.h"

#include "controls/controlimages.h"
#include "controls/controlvalues.h"
#include "controls/fadertrack.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

namespace {

constexpr int kHalfTransparentAlpha = 128;
const QString kTransparentKeyPrefix = QStringLiteral("transparent_");

// The handle at constant half alpha, shared through the cache under its own key.
QPixmap halfTransparentHandle(const QString& handleFile)
{
    const QString key = kTransparentKeyPrefix + handleFile;
    QPixmap handle;
    if (QPixmapCache::find(key, &handle))
        return handle;
    QPixmap loaded;
    // A failed load returns before the insert, so no null image is stored under the key.
    if (!loadCachedPixmap(handleFile, loaded))
        return QPixmap();
    handle = withConstantAlpha(loaded, kHalfTransparentAlpha);
    QPixmapCache::insert(key, handle);
    return handle;
}

} // namespace

QGuiFader::QGuiFader(QWidget* parent, const QString& backgroundFile, const QString& handleFile,
                     bool handleHalfTransparent, const QRect& track, const QPoint& handleOffset)
    : QWidget(parent)
    , m_rect(track)
    , m_handleOffset(handleOffset)
    , m_backgroundFile(backgroundFile)
    , m_handleFile(handleFile)
{
    loadCachedPixmap(backgroundFile, m_background);
    if (!handleFile.isEmpty()) {
        if (handleHalfTransparent)
            m_handle = halfTransparentHandle(handleFile);
        else
            loadCachedPixmap(handleFile, m_handle);
    }
    m_unscaledBackground = m_background;
    m_unscaledHandle = m_handle;
    // A width or height of 0 or less counts as no track. Only the size is replaced; the corner
    // stays as given.
    if ((m_rect.right() < m_rect.left() || m_rect.bottom() < m_rect.top()) && !m_background.isNull())
        m_rect.setSize(logicalSize(m_background));
    setFixedSize(m_rect.width(), m_rect.height());
    m_unscaledSize = m_rect.size();
}

QSize QGuiFader::handleSize() const
{
    return logicalSize(m_handle);
}

QPoint QGuiFader::handlePosition(double value) const
{
    const double position = m_expScale ? squaredCurve(value) : clampToUnit(value);
    return handlePlaceOnTrack(m_rect.size(), handleSize(), position, isHorizontal()) + m_handleOffset;
}

void QGuiFader::updateControl(double)
{
    update();
}

void QGuiFader::scaleControl(double widthScaler, double heightScaler)
{
    if (!m_unscaledBackground.isNull())
        m_background = scaledPixmap(m_unscaledBackground, m_backgroundFile, widthScaler, heightScaler);
    if (!m_unscaledHandle.isNull())
        m_handle = scaledPixmap(m_unscaledHandle, m_handleFile, widthScaler, heightScaler);
    // Starting from the unscaled size keeps rounding from adding up: 101 at 0.5 gives 50, and a
    // later 1.0 gives 101 again.
    m_rect.setSize(QSize(int(m_unscaledSize.width() * widthScaler), int(m_unscaledSize.height() * heightScaler)));
    setFixedSize(m_rect.size());
}

void QGuiFader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setClipping(false);
    if (!m_background.isNull())
        painter.drawPixmap(0, 0, m_background);
    if (!m_handle.isNull())
        painter.drawPixmap(handlePosition(value()), m_handle);
}

void QGuiFader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A default click resets only: no drag follows it.
    if (restoreDefaultOnClick(event, this, this)) {
        event->ignore();
        return;
    }
    // The flag must be set before the call below, which returns at once without it. That call puts
    // the handle under the cursor without waiting for a move.
    m_dragging = true;
    startEdit();
    mouseMoveEvent(event);
}

void QGuiFader::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || m_handle.isNull())
        return;
    double v = 0.0;
    event->accept();
    // A track no longer than its handle has no position: the value stays.
    if (!trackPositionAt(event, m_rect.size(), handleSize(), isHorizontal(), &v))
        return;
    // Undoes the curve used for drawing: track position 0.9375 gives back the value 0.75.
    if (m_expScale)
        v = inverseSquaredCurve(v);
    setValue(clampToUnit(v));
    update();
}

void QGuiFader::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that only restored the default never set the flag, so its release closes no edit.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    endEdit();
}

// QWidget's own version calls mousePressEvent(), which would let the second press of a
// double-click start a drag.
void QGuiFader::mouseDoubleClickEvent(QMouseEvent*)
{
}
