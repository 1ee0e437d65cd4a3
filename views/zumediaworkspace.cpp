#include "views/zumediaworkspace.h"

ZuMediaWorkspace::ZuMediaWorkspace(QWidget* parent, ZuObject* owner)
    : QWidget(parent)
    , ZuObject(QStringLiteral("ZuMediaWorkspace"), owner)
{
}

bool ZuMediaWorkspace::isGestureActive() const
{
    return false;
}

void ZuMediaWorkspace::startClipDrag(QPoint)
{
}

void ZuMediaWorkspace::showDropIndicator(double, int)
{
}

void ZuMediaWorkspace::hideDropIndicator()
{
}
