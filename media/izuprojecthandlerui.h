#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

// The user-interface services the project controller needs: its tool
// actions, the workspaces' cursors and pending drops, and the list selector.
// The start-up code hands one down; without it the controller has no
// actions, sets no cursors and selects nothing.
class IZuProjectHandlerUi
{
public:
    virtual ~IZuProjectHandlerUi() = default;

    // A new action with the text, owned by the parent; the controller
    // connects its triggered() signal.
    virtual QObject* createAction(const QString& text, QObject* parent) = 0;
    // Gives a registered workspace the cursor of the edit tool (0 pointer,
    // 1 scissors, 2 eraser).
    virtual void setWorkspaceCursor(QObject* workspace, int tool) = 0;
    // Whether a registered workspace holds pending items of its own.
    virtual bool workspaceHasPendingItems(QObject* workspace) = 0;
    // A modal list of the items titled as given; the index picked, or -1.
    virtual int selectFromList(QWidget* parent, const QString& title, const QStringList& items) = 0;
};
