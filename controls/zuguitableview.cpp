#include "controls/zuguitableview.h"

#include <QEvent>

ZuGuiTableView::ZuGuiTableView(QWidget* parent)
    : QTableView(parent)
{
}

bool ZuGuiTableView::event(QEvent* event)
{
    // Paint events of the view itself draw only the scroll area's frame.
    if (event->type() == QEvent::Paint)
        return true;
    return QTableView::event(event);
}
