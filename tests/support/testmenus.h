#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

namespace orvanta::test {

// The menu's action of that text, submenus included, or null.
inline QAction* findAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = findAction(sub, text))
                return found;
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

} // namespace orvanta::test
