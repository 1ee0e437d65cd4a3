#pragma once

#include "framework/sdkbase/cpluginview.h"
#include "framework/zuobject.h"
#include "host/component/zumox3componentcontrollerlistener.h"
#include "plugins/zukeyview.h"

#include <QString>

class ZuMox3ComponentController;
class ZuPluginViewWindows;

// A view of the module in a host window: attached to a native parent window
// it embeds the main view at 1024 x 730, follows the host's size changes
// and takes keys through the keyboard forwarding. The host owns it.
class ZuMox3ComponentEditorView : public Tarvik::CPluginView,
                                  public ZuKeyView,
                                  public ZuObject,
                                  public ZuMox3ComponentControllerListener
{
public:
    static constexpr int kEmbeddedWidth = 1024;
    static constexpr int kEmbeddedHeight = 730;

    // Registers with the controller; resizable answers the host's can-resize.
    ZuMox3ComponentEditorView(ZuMox3ComponentController* controller, const Tarvik::ViewRect* rect,
                              const QString& viewName, bool resizable);

    // FUnknown: IPlugView, then the base object's answers.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;
    Tarvik::FIDString className() const override;

    // IPlugView
    Tarvik::tresult supportsPlatformType(Tarvik::FIDString type) override;
    Tarvik::tresult attached(void* parent, Tarvik::FIDString type) override;
    Tarvik::tresult removed() override;
    Tarvik::tresult wheel(float distance) override;
    Tarvik::tresult keyDown(char16_t key, std::int16_t keyCode, std::int16_t modifiers) override;
    Tarvik::tresult keyUp(char16_t key, std::int16_t keyCode, std::int16_t modifiers) override;
    Tarvik::tresult setRect(Tarvik::ViewRect* rect) override;
    Tarvik::tresult focusChanged(bool focused) override;
    Tarvik::tresult sizeChangeAllowed() override;
    Tarvik::tresult constrainSize(Tarvik::ViewRect* rect) override;

    // ZuKeyView: what the embedded main view answers; Alt+F4 and Ctrl+Q
    // go on to the host as well. False while not embedded.
    bool isHostKey(QKeyEvent* event) override;
    bool wantsKeys() override;

    // ZuMox3ComponentControllerListener: tells the embedded view.
    void controllerChanged() override;

    // The controller went away; the view answers as without one.
    void forgetController() { m_controller = nullptr; }

    QString viewName() const { return m_viewName; }
    ZuMox3ComponentController* controller() const { return m_controller; }
    ZuPluginViewWindows* embedding() const { return m_embedding; }

private:
    // Unregisters, detaches and deletes the embedding.
    ~ZuMox3ComponentEditorView() override;

    QString m_viewName;
    ZuMox3ComponentController* m_controller;
    ZuPluginViewWindows* m_embedding = nullptr;
    bool m_resizable;
};
