#include "cova/social/covamessagedialogview.h"

CovaMessageDialogView::CovaMessageDialogView(const QString& title, QWidget* parent, ZuMediaProjectClient* client)
    : CovaDialogView(parent, client, title, tr("Send"))
{
}

// Sending comes with the message views.
void CovaMessageDialogView::actionTriggered()
{
}
