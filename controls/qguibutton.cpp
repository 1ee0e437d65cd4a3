/*
 * Toggles the bound value on a left press and paints an overlay under the image according to that
 * value and the hover state. The mouse handlers don't call the base class, so mouse clicks emit
 * none of its own signals; buttonReleased() takes their place.
 */
#include "controls/qguibutton.h"

#include "controls/controlimages.h"
#include "controls/controlvalues.h"
#include "framework/qguivalue.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kOnOverlay(0, 0, 0, 200);
const QColor kHoverOverlay(20, 20, 20, 100);

} // namespace

QGuiButton::QGuiButton(QWidget* parent, const QString& imageFile, bool pushStyle)
    : QAbstractButton(parent)
    , m_pushStyle(pushStyle)
{
    if (loadCachedPixmap(imageFile, m_pixmap)) {
        // An image 200 pixels wide at ratio 2 gives a button 100 wide.
        const qreal ratio = m_pixmap.devicePixelRatio();
        setFixedSize(int(m_pixmap.width() / ratio), int(m_pixmap.height() / ratio));
    }
}

void QGuiButton::attachValue(QGuiValue* value)
{
    bindFollowingValue(this, this, value, true);
    if (!value)
        return;
    setEnabled(value->isEnabled());
    m_locked = value->isLocked();
}

void QGuiButton::updateControl(double)
{
    update();
}

void QGuiButton::setLocked(bool locked)
{
    m_locked = locked;
}

void QGuiButton::enterEvent(QEvent*)
{
    if (isEnabled())
        setHover(true);
}

void QGuiButton::leaveEvent(QEvent*)
{
    setHover(false);
}

void QGuiButton::focusOutEvent(QFocusEvent*)
{
    setHover(false);
}

void QGuiButton::mousePressEvent(QMouseEvent* event)
{
    if (m_locked)
        return;
    toggleOnLeftPress(event, this);
    update();
    event->accept();
}

void QGuiButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Push style falls back to 0 here, other buttons keep the toggled value. A lock holds back the
    // value but not the signal.
    if (m_pushStyle && !m_locked)
        setValue(0.0);
    emit buttonReleased();
    update();
    event->accept();
}

void QGuiButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Set before any drawing, so that overlay and image fade together.
    if (!isEnabled())
        painter.setOpacity(m_disabledOpacity);
    if (value() >= kSwitchOnThreshold)
        painter.fillRect(rect(), kOnOverlay);
    else if (m_hover)
        painter.fillRect(rect(), kHoverOverlay);
    if (!m_pixmap.isNull())
        painter.drawPixmap(0, 0, m_pixmap);
}

void QGuiButton::setHover(bool hover)
{
    m_hover = hover;
    update();
}
