#include "views/zumediamixerview.h"

#include "media/zumediaproject.h"

ZuMediaMixerView::ZuMediaMixerView(ZuMediaProject* project, QWidget* parent, ZuObject* owner)
    : QWidget(parent)
    , ZuObject(owner)
    , m_project(project)
{
    setObjectName(QStringLiteral("ZuMediaMixerView"));
}
