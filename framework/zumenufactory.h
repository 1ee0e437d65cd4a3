#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPoint;
class QWidget;

// How code below the control toolkit makes and shows the program's menus.
// The start-up hands in the toolkit's menu class; without it plain Qt menus
// are made. Tests answer the user's pick through the runner. GUI thread.
class ZuMenuFactory
{
public:
    using Creator = std::function<QMenu*(const QString& title, QWidget* parent)>;
    using Runner = std::function<QAction*(QMenu* menu, const QPoint& position)>;

    // A new menu, never null; the caller owns it.
    static QMenu* createMenu(const QString& title, QWidget* parent);
    // Shows the menu at a screen position; the chosen action or null.
    static QAction* exec(QMenu* menu, const QPoint& position);

    // An empty function restores the plain behaviour.
    static void setCreator(Creator creator);
    static void setRunner(Runner runner);
};
