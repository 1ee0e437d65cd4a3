/*
 * Paints one of three stacked image rows and turns a completed click into the value 2. Qt's
 * pressed and released signals drive the pressed look, while enter, leave and drag moves keep an
 * armed flag that decides whether the release counts. At a value of 0 or below, none of these
 * handlers changes the flag or the look.
 */
#include "controls/qflipbutton.h"

#include "controls/buttonframes.h"
#include "controls/controlimages.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double kFlipRequest = 2.0;
constexpr int kInactiveFrame = 0;
constexpr int kActiveFrame = 1;
constexpr int kPressedFrame = 2;

} // namespace

QFlipButton::QFlipButton(QWidget* parent, const QString& imageFile)
    : QAbstractButton(parent)
{
    loadCachedPixmap(imageFile, m_pixmap);
    fitToThreeFrames(this, m_pixmap);
    connect(this, &QAbstractButton::pressed, this, &QFlipButton::toggleIt);
    connect(this, &QAbstractButton::released, this, &QFlipButton::buttonReleased);
}

void QFlipButton::updateControl(double)
{
    update();
}

void QFlipButton::toggleIt()
{
    if (!isActive())
        return;
    m_pressedLook = true;
    update();
}

void QFlipButton::buttonReleased()
{
    if (!isActive())
        return;
    m_pressedLook = false;
    if (m_armed)
        setValue(kFlipRequest);
    update();
}

void QFlipButton::enterEvent(QEvent*)
{
    armIfActive();
}

void QFlipButton::leaveEvent(QEvent*)
{
    disarmIfActive();
}

void QFlipButton::mouseMoveEvent(QMouseEvent* event)
{
    // While the button is held Qt sends no leave or enter, and the button
    // reports "released" as soon as the cursor moves off it: crossing the
    // edge counts as leaving or entering, so a release outside flips nothing.
    if (isDown() && !hitButton(event->pos()))
        disarmIfActive();
    else if (!isDown() && hitButton(event->pos()) && (event->buttons() & Qt::LeftButton))
        armIfActive();
    // The base class goes last: when the cursor crosses the edge it changes isDown() and emits
    // released, and buttonReleased() must find the flag already updated.
    QAbstractButton::mouseMoveEvent(event);
}

void QFlipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawPushButtonBevel(this, painter);
    int frame = kInactiveFrame;
    if (isActive())
        frame = m_pressedLook ? kPressedFrame : kActiveFrame;
    // In a button 20 pixels high the pressed frame starts at row 40.
    drawImageRows(painter, this, m_pixmap, frame * height());
}

bool QFlipButton::isActive() const
{
    return value() > 0.0;
}

void QFlipButton::armIfActive()
{
    if (isActive())
        m_armed = true;
}

void QFlipButton::disarmIfActive()
{
    if (!isActive())
        return;
    // Passing over the button without holding it keeps it armed for the next press.
    if (isDown())
        m_armed = false;
    m_pressedLook = false;
    update();
}
