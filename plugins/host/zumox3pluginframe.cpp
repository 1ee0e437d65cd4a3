/*
 * Passes a plug-in editor's resize requests on to the widget as a width and a height. The
 * reference count decides the object's lifetime, but the widget pointer may be cleared earlier, so
 * a request tests it before use.
 */
#include "plugins/host/zumox3pluginframe.h"

#include "framework/sdkbase/iplugview.h"
#include "plugins/host/zumox3pluginview.h"

ZuMox3PluginFrame::ZuMox3PluginFrame(ZuMox3PluginView* widget, Tarvik::IPlugView* editorView, int extraHeight)
    : m_widget(widget), m_editorView(editorView), m_extraHeight(extraHeight)
{
}

Tarvik::tresult ZuMox3PluginFrame::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (!obj)
        return Tarvik::kInvalidArgument;
    if (iid == Tarvik::FUnknown::iid || iid == Tarvik::IPlugFrame::iid) {
        // The caller gets a reference of its own and must give it back through release().
        addRef();
        *obj = static_cast<Tarvik::IPlugFrame*>(this);
        return Tarvik::kResultOk;
    }
    *obj = nullptr;
    return Tarvik::kNoInterface;
}

std::int32_t ZuMox3PluginFrame::addRef()
{
    return ++m_refCount;
}

std::int32_t ZuMox3PluginFrame::release()
{
    // Kept in a local, because the object may already be deleted when the count is returned.
    const std::int32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

Tarvik::tresult ZuMox3PluginFrame::requestResize(Tarvik::IPlugView* view, Tarvik::ViewRect* rect)
{
    if (view != m_editorView || !rect || !m_widget)
        return Tarvik::kResultFalse;
    // The rectangle is the plug-in's: computed wide, so no value overflows.
    const long long width = static_cast<long long>(rect->right) - rect->left;
    const long long height = static_cast<long long>(rect->bottom) - rect->top;
    if (width < 1 || height < 1 || width > kMaxViewSize || height > kMaxViewSize)
        return Tarvik::kResultFalse;
    m_widget->resizeWindow(static_cast<long>(width), static_cast<long>(height));
    return Tarvik::kResultOk;
}
