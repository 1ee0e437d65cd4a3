#include "plugins/host/zuaudiopluginwindow.h"

#include "plugins/host/zuaudiopluginview.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QWindow>

ZuAudioPluginWindow::ZuAudioPluginWindow(ZuAudioPluginView* editorWidget, QWidget* parent, int id, bool tool)
    : QWidget(parent, parent && tool ? Qt::Tool : Qt::WindowFlags()), m_id(id)
{
    // Without a parent it is a top-level window of its own: it must not keep
    // the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    if (!editorWidget)
        return;
    m_editorWidget = editorWidget;
    editorWidget->setParentWidget(this);
    editorWidget->setPosition(m_position);
    editorWidget->show();
    connect(editorWidget, &ZuAudioPluginView::sizeChanged, this, &ZuAudioPluginWindow::plugSizeHasChanged);
    plugSizeHasChanged(editorWidget->width(), editorWidget->height());
}

ZuAudioPluginView* ZuAudioPluginWindow::editorWidget() const
{
    return m_editorWidget;
}

void ZuAudioPluginWindow::plugSizeHasChanged(long width, long height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    winId();
    if (!windowHandle())
        return;
    setMinimumSize(w, h);
    setMaximumSize(w, h);
    if (!QGuiApplication::primaryScreen())
        return;
    // The size is the client area's: X11 window managers add their frame
    // around it, so no frame correction is needed.
    resize(w, h);
    setMinimumSize(w, h);
    setMaximumSize(w, h);
}

void ZuAudioPluginWindow::hideEvent(QHideEvent* event)
{
    emit windowClosed();
    event->accept();
}
