#include "framework/bridgemessagebox.h"

#include <QShowEvent>

BridgeMessageBox::BridgeMessageBox(QWidget* anchor)
    : QMessageBox(nullptr)
    , m_anchor(anchor)
{
}

QWidget* BridgeMessageBox::anchor() const
{
    return m_anchor;
}

void BridgeMessageBox::showEvent(QShowEvent* event)
{
    // The dialog base centres a parentless box on the screen; centre it over
    // the anchor afterwards, unless the program placed it on purpose.
    const bool placeOverAnchor = !event->spontaneous() && !testAttribute(Qt::WA_Moved);
    QMessageBox::showEvent(event);
    if (!placeOverAnchor)
        return;
    const Qt::WindowStates state = windowState();
    adjustPosition(m_anchor);
    setAttribute(Qt::WA_Moved, false);
    if (state != windowState())
        setWindowState(state);
}
