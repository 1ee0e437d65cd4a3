/*
 * Passes its constructors and its exec() straight on to QMenu, adding nothing.
 */
#include "controls/zumenu.h"

ZuMenu::ZuMenu(QWidget* parent) : QMenu(parent)
{
}

ZuMenu::ZuMenu(const QString& title, QWidget* parent) : QMenu(title, parent)
{
}

QAction* ZuMenu::exec(const QPoint& position, QAction* action)
{
    return QMenu::exec(position, action);
}
