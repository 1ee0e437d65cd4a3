/*
 * Answers a host's request for a view by checking the name with the instance and building an
 * editor view for it. Views register as listeners, which lets the controller pass on changes and
 * tell them when it is destroyed. Its life hangs on an interface count that starts at 1, so the
 * creator's reference has to be released too.
 */
#include "host/component/zumox3componentcontroller.h"

#include "host/component/zumox3componenteditorview.h"
#include "host/component/zumox3componentinstance.h"

#include <new>

ZuMox3ComponentController::ZuMox3ComponentController(ZuObject* owner, ZuMox3ComponentInstance* instance)
    : ZuObject(QStringLiteral("ZuMox3ComponentController"), owner)
    , m_instance(instance)
{
}

ZuMox3ComponentController::~ZuMox3ComponentController()
{
    // Walks a copy, so a view that takes itself off the list during forgetController does not
    // disturb the loop.
    const QList<ZuMox3ComponentControllerListener*> listeners = m_listeners;
    for (ZuMox3ComponentControllerListener* listener : listeners) {
        if (auto* view = dynamic_cast<ZuMox3ComponentEditorView*>(listener))
            view->forgetController();
    }
}

Tarvik::tresult ZuMox3ComponentController::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (!obj)
        return Tarvik::kInvalidArgument;
    if (iid == Tarvik::Iid::FUnknown || iid == Tarvik::IPlugController::iid) {
        // FUnknown is answered through the IPlugController part, so a host asking for it
        // repeatedly gets the same pointer, although IViewBuilder has an FUnknown part too.
        sdkAddRef();
        *obj = static_cast<Tarvik::IPlugController*>(this);
        return Tarvik::kResultOk;
    }
    if (iid == Tarvik::IViewBuilder::iid) {
        sdkAddRef();
        *obj = static_cast<Tarvik::IViewBuilder*>(this);
        return Tarvik::kResultOk;
    }
    *obj = nullptr;
    return Tarvik::kNoInterface;
}

std::int32_t ZuMox3ComponentController::sdkAddRef()
{
    return ++m_refCount;
}

std::int32_t ZuMox3ComponentController::sdkRelease()
{
    const std::int32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

Tarvik::tresult ZuMox3ComponentController::reserved4()
{
    return Tarvik::kNotImplemented;
}

Tarvik::tresult ZuMox3ComponentController::reserved5()
{
    return Tarvik::kNotImplemented;
}

Tarvik::tresult ZuMox3ComponentController::createView(const char* name, Tarvik::ViewRect* rect,
                                                      Tarvik::IPlugView** view)
{
    // The instance is tested before it is asked, since setInstance may have cleared it. On this
    // path *view is left untouched, so a caller must go by the result.
    if (!name || !view || !m_instance || !m_instance->hasEditorView(QString::fromUtf8(name)))
        return Tarvik::kNotImplemented;
    const QString viewName = QString::fromUtf8(name);
    auto* editor = new (std::nothrow)
        ZuMox3ComponentEditorView(this, rect, viewName, m_instance->editorViewFlag(viewName));
    if (!editor)
        return Tarvik::kNotImplemented;
    *view = static_cast<Tarvik::IPlugView*>(editor);
    return Tarvik::kResultOk;
}

void ZuMox3ComponentController::addListener(ZuMox3ComponentControllerListener* listener)
{
    m_listeners.append(listener);
}

void ZuMox3ComponentController::removeListener(ZuMox3ComponentControllerListener* listener)
{
    // Removes duplicates as well: a listener added twice is told twice, but one removal ends both.
    m_listeners.removeAll(listener);
}

void ZuMox3ComponentController::notifyControllerListeners()
{
    const QList<ZuMox3ComponentControllerListener*> listeners = m_listeners;
    for (ZuMox3ComponentControllerListener* listener : listeners) {
        // An earlier listener's callback may have removed this one, whose pointer in the copy
        // could then be stale. Listeners added during the walk are first told next time.
        if (m_listeners.contains(listener))
            listener->controllerChanged();
    }
}
