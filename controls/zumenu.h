#pragma once

#include <QMenu>

class QAction;
class QPoint;

// The program's menu: a Qt menu that shows itself modally at a screen
// position and answers the chosen action.
class ZuMenu : public QMenu
{
    Q_OBJECT

public:
    explicit ZuMenu(QWidget* parent = nullptr);
    ZuMenu(const QString& title, QWidget* parent = nullptr);

    // Shows the menu at a global position with the action (may be null)
    // under the cursor; the chosen action, or null when nothing was chosen.
    QAction* exec(const QPoint& position, QAction* action = nullptr);
};
