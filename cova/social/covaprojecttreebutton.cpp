/*
 * Paints the normal on/off button first and then, if the marker flag is set, a gradient bar over
 * it. The marker setters only store their values and request no repaint, so a change on a visible
 * button needs an update() from the caller.
 */
#include "cova/social/covaprojecttreebutton.h"

#include "cova/social/covaprojecttreeview.h"

#include <QLinearGradient>
#include <QPainter>

CovaProjectTreeButton::CovaProjectTreeButton(CovaProjectTreeView* parent, const QString& text, QGuiValue* value,
                                             const QString& imagePath, bool momentary, bool stackedFrames)
    : QGuiOnOffButton(parent, value, imagePath, momentary, stackedFrames)
{
    setText(text);
}

void CovaProjectTreeButton::setMarkerColors(const QColor& start, const QColor& end)
{
    m_markerStartColor = start;
    m_markerEndColor = end;
}

void CovaProjectTreeButton::paintEvent(QPaintEvent* event)
{
    QGuiOnOffButton::paintEvent(event);
    if (!m_marker)
        return;
    // The gradient spans the button's height, not the marker's, so a marker shorter than the
    // button shows just a part of the blend.
    QLinearGradient gradient(0, 0, 0, height() - 1);
    gradient.setColorAt(0, m_markerStartColor);
    gradient.setColorAt(1, m_markerEndColor);
    QPainter painter(this);
    painter.fillRect(m_markerRect, gradient);
}
