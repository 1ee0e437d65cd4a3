/*
 * Remembers what the host tells an editor view and supplies default answers for the rest.
 * Attaching and removing update the parent pointer and then call a hook that subclasses can
 * override, while key, wheel, focus and resize calls are declined with kResultFalse.
 */
#include "framework/sdkbase/cpluginview.h"

namespace Tarvik {

CPluginView::CPluginView(const ViewRect* rect)
{
    if (rect)
        m_rect = *rect;
}

tresult CPluginView::queryInterface(const TUID& iid, void** obj)
{
    return FObject::queryInterface(iid, obj);
}

// Both bases declare the counting calls; forwarding them to FObject keeps one count, whichever
// interface pointer is used.
std::int32_t CPluginView::addRef()
{
    return FObject::addRef();
}

std::int32_t CPluginView::release()
{
    return FObject::release();
}

void CPluginView::attachedToParent(void*, FIDString)
{
}

void CPluginView::removedFromParent()
{
}

tresult CPluginView::supportsPlatformType(FIDString)
{
    return kNotImplemented;
}

tresult CPluginView::attached(void* parent, FIDString type)
{
    m_parent = parent;
    // Runs after the parent is stored, so the hook can already use parentWindow(); in removed the
    // hook finds null there.
    attachedToParent(parent, type);
    return kResultOk;
}

tresult CPluginView::removed()
{
    m_parent = nullptr;
    removedFromParent();
    return kResultOk;
}

tresult CPluginView::wheel(float)
{
    return kResultFalse;
}

tresult CPluginView::keyDown(char16_t, std::int16_t, std::int16_t)
{
    return kResultFalse;
}

tresult CPluginView::keyUp(char16_t, std::int16_t, std::int16_t)
{
    return kResultFalse;
}

tresult CPluginView::getRect(ViewRect* rect)
{
    if (!rect)
        return kInvalidArgument;
    *rect = m_rect;
    return kResultOk;
}

tresult CPluginView::setRect(ViewRect* rect)
{
    // A null rectangle keeps the old one and still answers kResultOk, unlike getRect.
    if (rect)
        m_rect = *rect;
    return kResultOk;
}

tresult CPluginView::focusChanged(bool)
{
    return kResultFalse;
}

tresult CPluginView::setHostFrame(IPlugFrame* frame)
{
    // Kept as a plain pointer with no reference added, so the view has none to release.
    m_frame = frame;
    return kResultOk;
}

tresult CPluginView::sizeChangeAllowed()
{
    return kResultFalse;
}

tresult CPluginView::constrainSize(ViewRect*)
{
    return kResultFalse;
}

} // namespace Tarvik
