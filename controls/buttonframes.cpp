/*
 * Sizes a button to one frame of its image and paints either that frame or the style's own bevel.
 */
#include "controls/buttonframes.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>

void fitToThreeFrames(QWidget* widget, const QPixmap& pixmap)
{
    if (!widget || pixmap.isNull())
        return;
    // Integer division: an image 62 rows high gives a widget of 20.
    widget->setFixedSize(pixmap.width(), pixmap.height() / kThreeFrames);
}

void drawImageRows(QPainter& painter, const QWidget* widget, const QPixmap& pixmap, int top)
{
    if (!widget || pixmap.isNull())
        return;
    const int w = widget->width();
    const int h = widget->height();
    // Source and target have equal size, so nothing is scaled; top = height shows the second
    // frame.
    painter.drawPixmap(QRect(0, 0, w, h), pixmap, QRect(0, top, w, h));
}

void drawPushButtonBevel(QAbstractButton* button, QPainter& painter)
{
    if (!button)
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    // initFrom doesn't cover the pressed look, so it is added here.
    option.state |= button->isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    button->style()->drawControl(QStyle::CE_PushButton, &option, &painter, button);
}
