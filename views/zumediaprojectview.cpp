#include "views/zumediaprojectview.h"

#include "media/zumediaproject.h"

ZuMediaProjectView::ZuMediaProjectView(ZuMediaProject* project, QWidget* parent, ZuObject* owner)
    : QWidget(parent)
    , ZuObject(owner)
    , m_project(project)
{
    setObjectName(QStringLiteral("ZuMediaProjectView"));
}

void ZuMediaProjectView::setTimelineColors(const QColor& tick, const QColor& marker, const QColor& background)
{
    m_tickColor = tick;
    m_markerColor = marker;
    m_backgroundColor = background;
}
