#pragma once

#include "media/izuprojecthandlerui.h"

// The project controller's user interface: actions, the tool cursors from
// the image resources, workspaces' pending drops and the list selector.
class ZuProjectHandlerUi : public IZuProjectHandlerUi
{
public:
    QObject* createAction(const QString& text, QObject* parent) override;
    void setWorkspaceCursor(QObject* workspace, int tool) override;
    // Asks a workspace that offers "hasPendingItems()".
    bool workspaceHasPendingItems(QObject* workspace) override;
    int selectFromList(QWidget* parent, const QString& title, const QStringList& items) override;
};
