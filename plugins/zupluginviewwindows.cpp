/*
 * Places a plug-in's view inside a window given by the host. The first attach takes a reference on
 * the instance and has it create the view; later calls reuse that view with the new parent.
 * detach, also run by the destructor, deletes the view and gives the reference back.
 */
#include "plugins/zupluginviewwindows.h"

#include "platform/nativewindowhandle.h"
#include "plugins/zupluginbaseinstance.h"
#include "plugins/zupluginuserinterface.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

ZuPluginViewWindows::ZuPluginViewWindows(ZuObject* owner, ZuObject* instance, int width, int height,
                                         const QString& viewName)
    : ZuObject(QStringLiteral("ZuPluginViewWindows"), owner)
    , m_viewName(viewName)
    , m_width(width)
    , m_height(height)
    , m_instance(instance)
{
}

ZuPluginViewWindows::~ZuPluginViewWindows()
{
    detach();
}

void ZuPluginViewWindows::attach(void* parent)
{
    // The flag stands for one held reference, so repeated calls take no second one. It stays held
    // even if no view can be created, until detach.
    if (!m_attached && m_instance) {
        m_attached = true;
        m_instance->retain();
    }
    if (!m_userInterface) {
        if (auto* views = dynamic_cast<ZuPluginBaseInstance*>(m_instance))
            m_userInterface = views->createView();
        if (!m_userInterface)
            return;
    }
    m_userInterface->setParentWindow(parent);
    QWidget* view = m_userInterface->widget();
    // QWidget::find knows only windows of this process, so a foreign host window gives null and
    // takes the native route below.
    if (QWidget* host = view ? QWidget::find(WId(reinterpret_cast<quintptr>(parent))) : nullptr) {
        // A window of this process (a host living in it): the view becomes
        // its Qt child.
        m_userInterface->setParentWidget(host);
        view->move(0, 0);
        view->setVisible(true);
    } else if (view) {
        // X windows have no child style to set; the native window is made
        // here, as the style change made it.
        view->winId();
        if (QWindow* window = view->windowHandle()) {
            // Set before the native parent and the event, so that a handler of the event can
            // already read the host window from it.
            window->setProperty(kEmbeddedParentProperty, QVariant::fromValue(WId(reinterpret_cast<quintptr>(parent))));
            window->setFlags(Qt::FramelessWindowHint);
            setNativeParent(nativeWindowHandle(window), parent);
            QEvent embedding(QEvent::EmbeddingControl);
            QCoreApplication::sendEvent(view, &embedding);
            view->setVisible(true);
            view->move(0, 0);
            showNativeWindow(nativeWindowHandle(window));
        }
    }
    m_attached = true;
}

void ZuPluginViewWindows::detach()
{
    if (m_userInterface) {
        // The view leaves its Qt parent before it is deleted, and the instance that created it is
        // released last.
        m_userInterface->setParentWidget(nullptr);
        delete m_userInterface;
        m_userInterface = nullptr;
    }
    if (m_attached) {
        // Cleared so that a second detach, such as the destructor's after an explicit one,
        // releases nothing.
        m_attached = false;
        if (m_instance)
            m_instance->release();
    }
}

void ZuPluginViewWindows::resizeView(int width, int height)
{
    // Without a view the size is dropped, not remembered for a later attach.
    if (m_userInterface)
        m_userInterface->resizeView(width, height);
}
