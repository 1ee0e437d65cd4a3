#pragma once

#include "framework/zuobject.h"
#include "framework/zusdkcounted.h"
#include "host/hostapi/iplugcontroller.h"

#include <QList>

#include <atomic>

class ZuMox3ComponentControllerListener;
class ZuMox3ComponentInstance;

// The controller of a component instance: the host asks it for the views of
// its windows by name, and it makes an editor view for every name the
// extension menu client lists.
class ZuMox3ComponentController : public ZuObject,
                                  public ZuSdkCounted<Tarvik::IPlugController>,
                                  public ZuSdkCounted<Tarvik::IViewBuilder>
{
public:
    // The instance is not held; owner is the instance's object part.
    ZuMox3ComponentController(ZuObject* owner, ZuMox3ComponentInstance* instance);

    // FUnknown, shared by both interfaces; the interface release that
    // reaches 0 deletes the controller.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;
    std::int32_t interfaceCount() const { return m_refCount.load(); }

    // IPlugController
    Tarvik::tresult reserved4() override;
    Tarvik::tresult reserved5() override;

    // IViewBuilder
    Tarvik::tresult createView(const char* name, Tarvik::ViewRect* rect, Tarvik::IPlugView** view) override;

    // The live editor views.
    void addListener(ZuMox3ComponentControllerListener* listener);
    void removeListener(ZuMox3ComponentControllerListener* listener);
    // Tells every listener, walking a copy of the list.
    void notifyControllerListeners();

    // The instance, or null once it let the controller go.
    ZuMox3ComponentInstance* instance() const { return m_instance; }
    void setInstance(ZuMox3ComponentInstance* instance) { m_instance = instance; }

protected:
    std::int32_t sdkAddRef() override;
    std::int32_t sdkRelease() override;

private:
    // Tells the views still alive that their controller is gone.
    ~ZuMox3ComponentController() override;

    std::atomic<std::int32_t> m_refCount{1};
    QList<ZuMox3ComponentControllerListener*> m_listeners;
    ZuMox3ComponentInstance* m_instance;
};
