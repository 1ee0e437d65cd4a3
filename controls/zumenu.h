#pragma once

#include <QMenu>

class QAction;
class QPoint;

// The program's menu: a Qt menu that shows itself at a screen position and
// answers the chosen action.
class ZuMenu : public QMenu
{
    Q_OBJECT

public:
    explicit ZuMenu(QWidget* parent = nullptr);
    ZuMenu(const QString& title, QWidget* parent = nullptr);

    // Shows the menu at a screen position; the chosen action or null.
    QAction* exec(const QPoint& position);
};
