/*
 * Puts the module's main view inside a native window supplied by the host and answers the host's
 * view calls on its behalf. attached() builds the embedding from the controller's instance, and
 * from then on size changes, key questions and controller notifications go through that embedding
 * to the view inside it. While there is no embedding, they fall back to neutral answers. removed()
 * and the destructor both take the embedding down, so the host can attach again or release the
 * view without removing it first.
 */
#include "host/component/zumox3componenteditorview.h"

#include "host/component/zumox3componentcontroller.h"
#include "host/component/zumox3componentinstance.h"
#include "plugins/zupluginuserinterface.h"
#include "plugins/zupluginviewwindows.h"

#include <QWidget>

#include <cstring>

namespace {

constexpr char kEditorPlatformType[] = "HWND";
constexpr char kEditorViewClassName[] = "CPluginView";

} // namespace

ZuMox3ComponentEditorView::ZuMox3ComponentEditorView(ZuMox3ComponentController* controller,
                                                     const Tarvik::ViewRect* rect, const QString& viewName,
                                                     bool resizable)
    : Tarvik::CPluginView(rect)
    , ZuObject(QStringLiteral("ZuMox3ComponentEditorView"), controller)
    , m_viewName(viewName)
    , m_controller(controller)
    , m_resizable(resizable)
{
    if (m_controller)
        m_controller->addListener(this);
}

ZuMox3ComponentEditorView::~ZuMox3ComponentEditorView()
{
    // Unregistering comes first, so the controller cannot notify a view whose embedding is already
    // gone. After forgetController() there is nothing to unregister from.
    if (m_controller)
        m_controller->removeListener(this);
    if (m_embedding) {
        m_embedding->detach();
        delete m_embedding;
        m_embedding = nullptr;
    }
}

Tarvik::tresult ZuMox3ComponentEditorView::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    // A null obj skips this branch and is left to the base object to answer.
    if (obj && iid == Tarvik::IPlugView::iid) {
        Tarvik::FObject::addRef();
        *obj = static_cast<Tarvik::IPlugView*>(this);
        return Tarvik::kResultOk;
    }
    return Tarvik::FObject::queryInterface(iid, obj);
}

Tarvik::FIDString ZuMox3ComponentEditorView::className() const
{
    return kEditorViewClassName;
}

Tarvik::tresult ZuMox3ComponentEditorView::supportsPlatformType(Tarvik::FIDString type)
{
    // The match is exact, so "hwnd" is refused, and a null type counts as unsupported.
    return type && std::strcmp(type, kEditorPlatformType) == 0 ? Tarvik::kResultOk : Tarvik::kInvalidArgument;
}

Tarvik::tresult ZuMox3ComponentEditorView::attached(void* parent, Tarvik::FIDString type)
{
    if (supportsPlatformType(type) != Tarvik::kResultOk)
        return Tarvik::kResultFalse;
    // A second call while embedded keeps the existing embedding. Without a controller or its
    // instance nothing is embedded, yet the base class is still told about the parent.
    if (!m_embedding && m_controller && m_controller->instance()) {
        m_embedding = new ZuPluginViewWindows(static_cast<ZuObject*>(this),
                                              static_cast<ZuObject*>(m_controller->instance()),
                                              kEmbeddedWidth, kEmbeddedHeight, m_viewName);
        startKeyForwarding();
        m_embedding->attach(parent);
    }
    return Tarvik::CPluginView::attached(parent, type);
}

Tarvik::tresult ZuMox3ComponentEditorView::removed()
{
    if (m_embedding) {
        m_embedding->detach();
        delete m_embedding;
        // Null here keeps the destructor from detaching and deleting a second time, and lets a
        // later attached() build a new embedding.
        m_embedding = nullptr;
    }
    stopKeyForwarding();
    return Tarvik::CPluginView::removed();
}

Tarvik::tresult ZuMox3ComponentEditorView::wheel(float)
{
    return Tarvik::kResultFalse;
}

Tarvik::tresult ZuMox3ComponentEditorView::keyDown(char16_t, std::int16_t, std::int16_t)
{
    return Tarvik::kResultFalse;
}

Tarvik::tresult ZuMox3ComponentEditorView::keyUp(char16_t, std::int16_t, std::int16_t)
{
    return Tarvik::kResultFalse;
}

Tarvik::tresult ZuMox3ComponentEditorView::setRect(Tarvik::ViewRect* rect)
{
    if (!rect)
        return Tarvik::kResultOk;
    Tarvik::CPluginView::setRect(rect);
    // Only the size is passed on, taken from the edges: a rectangle from 10,20 to 810,620 gives
    // 800 x 600.
    if (m_embedding)
        m_embedding->resizeView(rect->right - rect->left, rect->bottom - rect->top);
    return Tarvik::kResultOk;
}

Tarvik::tresult ZuMox3ComponentEditorView::focusChanged(bool)
{
    return Tarvik::kResultFalse;
}

Tarvik::tresult ZuMox3ComponentEditorView::sizeChangeAllowed()
{
    return m_resizable ? Tarvik::kResultOk : Tarvik::kResultFalse;
}

Tarvik::tresult ZuMox3ComponentEditorView::constrainSize(Tarvik::ViewRect*)
{
    return Tarvik::kResultFalse;
}

bool ZuMox3ComponentEditorView::isHostKey(QKeyEvent* event)
{
    ZuPluginUserInterface* view = m_embedding ? m_embedding->widget() : nullptr;
    if (!view)
        return false;
    const bool closeShortcut = isCloseShortcut(event);
    // The view stands first in the condition, so it is asked about the event even when that is a
    // close shortcut.
    return view->isHostKey(event) || closeShortcut;
}

bool ZuMox3ComponentEditorView::wantsKeys()
{
    ZuPluginUserInterface* view = m_embedding ? m_embedding->widget() : nullptr;
    QWidget* widget = view ? view->widget() : nullptr;
    // Qt answers this for the whole top-level window, so the keyboard focus may sit in another
    // widget of it.
    return widget && widget->isActiveWindow();
}

void ZuMox3ComponentEditorView::controllerChanged()
{
    if (ZuPluginUserInterface* view = m_embedding ? m_embedding->widget() : nullptr)
        view->updateView();
}
