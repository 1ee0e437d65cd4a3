/*
 * Draws one line from the widget's top-left corner, choosing its direction from the current size
 * at each paint.
 */
#include "views/crosshairline.h"

#include <QPainter>

const QColor CrosshairLine::kLineColor(128, 128, 255, 196);

CrosshairLine::CrosshairLine(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CrosshairLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(kLineColor);
    // A square widget gets the vertical line.
    if (width() > height())
        p.drawLine(0, 0, width(), 0);
    else
        p.drawLine(0, 0, 0, height());
}
