#include "framework/bridgemessagebox.h"

#include "platform/nativewindowhandle.h"

#include <QShowEvent>
#include <QWindow>

namespace {

// The anchor's top-level window when it is a window of this program's own,
// not one embedded into a host's window; else null.
QWindow* ownTopLevelOf(QWidget* anchor)
{
    QWindow* window = anchor ? anchor->window()->windowHandle() : nullptr;
    if (!window || window->parent() || window->property(kEmbeddedParentProperty).isValid())
        return nullptr;
    return window;
}

} // namespace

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
    // Before the window is mapped, which tells the window system.
    if (!event->spontaneous() && windowHandle())
        windowHandle()->setTransientParent(ownTopLevelOf(m_anchor));
    QMessageBox::showEvent(event);
    if (!placeOverAnchor)
        return;
    const Qt::WindowStates state = windowState();
    adjustPosition(m_anchor);
    setAttribute(Qt::WA_Moved, false);
    if (state != windowState())
        setWindowState(state);
}
