#include "views/zutimelineview.h"

ZuTimelineView::ZuTimelineView(QWidget* parent)
    : QWidget(parent)
{
}
