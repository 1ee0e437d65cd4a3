#pragma once

#include "framework/sdkbase/fobject.h"
#include "framework/sdkbase/iplugview.h"

namespace Tarvik {

// Base of plug-in editor views: keeps the rectangle, the parent window and
// the host frame, and answers the host's calls with the base answers.
class CPluginView : public FObject, public IPlugView
{
public:
    // The rectangle copied from rect, or all zero.
    explicit CPluginView(const ViewRect* rect = nullptr);
    ~CPluginView() override = default;

    // FUnknown, answered by the FObject part.
    tresult queryInterface(const TUID& iid, void** obj) override;
    std::int32_t addRef() override;
    std::int32_t release() override;

    // Hooks told after the parent window was stored or cleared.
    virtual void attachedToParent(void* parent, FIDString type);
    virtual void removedFromParent();

    // IPlugView.
    tresult supportsPlatformType(FIDString type) override;
    tresult attached(void* parent, FIDString type) override;
    tresult removed() override;
    tresult wheel(float distance) override;
    tresult keyDown(char16_t key, std::int16_t keyCode, std::int16_t modifiers) override;
    tresult keyUp(char16_t key, std::int16_t keyCode, std::int16_t modifiers) override;
    tresult getRect(ViewRect* rect) override;
    tresult setRect(ViewRect* rect) override;
    tresult focusChanged(bool focused) override;
    tresult setHostFrame(IPlugFrame* frame) override;
    tresult sizeChangeAllowed() override;
    tresult constrainSize(ViewRect* rect) override;

    // State.
    const ViewRect& rect() const { return m_rect; }
    void* parentWindow() const { return m_parent; }
    IPlugFrame* hostFrame() const { return m_frame; }

protected:
    ViewRect m_rect;
    void* m_parent = nullptr;
    IPlugFrame* m_frame = nullptr;
};

} // namespace Tarvik
