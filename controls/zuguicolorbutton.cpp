/*
 * Paints and drives a two-state button whose on/off state lives in the bound value, not in the
 * widget: the press handler and the painter both read value() and compare it with
 * kSwitchOnThreshold. A left press flips the value and then emits the signals; in push style the
 * release writes 0 again. Hover is kept locally and changes through setHover, which repaints; once
 * hover colours are set, it outranks the on and off gradients.
 */
#include "controls/zuguicolorbutton.h"

#include "controls/controlvalues.h"
#include "framework/qguivalue.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal kCornerRadius = 4.0;
constexpr qreal kDisabledOpacity = 0.5;
const QColor kOffGrey(150, 150, 150);

} // namespace

ZuGuiColorButton::ZuGuiColorButton(QWidget* parent, QGuiValue* value, bool pushStyle)
    : QWidget(parent)
    , m_frameColor(Qt::black)
    , m_offTop(kOffGrey)
    , m_offBottom(kOffGrey)
    , m_onTop(Qt::white)
    , m_onBottom(Qt::white)
    , m_textColor(Qt::black)
    , m_pushStyle(pushStyle)
{
    bindFollowingValue(this, this, value, false);
    if (value)
        setEnabled(value->isEnabled());
    // The widget filters its own events so that eventFilter sees WindowDeactivate and clears the
    // hover look when the window stops being active.
    installEventFilter(this);
}

void ZuGuiColorButton::setColors(const QColor& frame, const QColor& offTop, const QColor& offBottom,
                                 const QColor& onTop, const QColor& onBottom, const QColor& text)
{
    m_frameColor = frame;
    m_offTop = offTop;
    m_offBottom = offBottom;
    m_onTop = onTop;
    m_onBottom = onBottom;
    m_textColor = text;
}

void ZuGuiColorButton::setAlternateColors(const QColor& hoverTop, const QColor& hoverBottom)
{
    m_hoverTop = hoverTop;
    m_hoverBottom = hoverBottom;
    m_hoverColorsSet = true;
}

void ZuGuiColorButton::setTextFont(const QFont& font)
{
    m_textFont = font;
    m_textFontSet = true;
}

void ZuGuiColorButton::updateControl(double)
{
    update();
}

bool ZuGuiColorButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        setHover(false);
    return QWidget::eventFilter(watched, event);
}

void ZuGuiColorButton::enterEvent(QEvent*)
{
    if (isEnabled())
        setHover(true);
}

void ZuGuiColorButton::leaveEvent(QEvent*)
{
    if (isEnabled())
        setHover(false);
}

void ZuGuiColorButton::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::LeftButton)
        return;
    double next = 0.0;
    // Below the threshold the press switches to 1, otherwise next stays 0. Switching on drops the
    // hover state, because the hover gradient would otherwise hide the on colours until the mouse
    // leaves.
    if (value() < kSwitchOnThreshold) {
        next = 1.0;
        setHover(false);
    }
    setValue(next);
    emit buttonPressed();
    emit buttonStateChanged(next);
    event->accept();
    update();
}

void ZuGuiColorButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Push style falls back to off on release; this handler emits buttonReleased for it but no
    // buttonStateChanged.
    if (m_pushStyle)
        setValue(0.0);
    emit buttonReleased();
    event->accept();
    update();
}

void ZuGuiColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    painter.setPen(m_frameColor);
    const bool on = value() >= kSwitchOnThreshold;
    // Ends at the last pixel row: a height of 20 runs the gradient from 0 to 19.
    QLinearGradient gradient(0, 0, 0, height() - 1);
    if (m_hover && m_hoverColorsSet) {
        gradient.setColorAt(0.0, m_hoverTop);
        gradient.setColorAt(1.0, m_hoverBottom);
    } else {
        gradient.setColorAt(0.0, on ? m_onTop : m_offTop);
        gradient.setColorAt(1.0, on ? m_onBottom : m_offBottom);
    }
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRect(0, 0, width(), height()), kCornerRadius, kCornerRadius);
    if (m_textFontSet)
        painter.setFont(m_textFont);
    painter.setPen(m_textColor);
    painter.drawText(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)), Qt::AlignCenter, m_text);
}

void ZuGuiColorButton::setHover(bool hover)
{
    m_hover = hover;
    update();
}
