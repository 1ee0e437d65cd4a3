#pragma once

#include "framework/zuobject.h"
#include "plugins/host/plugclassinfo.h"
#include "plugins/host/plugclassinfo2.h"
#include "plugins/host/plugfactoryinfo.h"
#include "plugins/host/zupluginversion.h"

#include <QString>

#include <cstddef>

class ZuMox3PluginProxy;

namespace Tarvik {
class IPlugFactory;
namespace Mox {
class IConnectionPoint;
class IPlugComponent;
class IPlugEditController;
} // namespace Mox
} // namespace Tarvik

// Brings the first class of a module's factory to life: its component and
// edit controller, initialised with the host context and connected through
// two proxies. GUI thread.
class ZuMox3PlugProvider : public ZuObject
{
public:
    // Takes over the caller's reference of the factory; it is released at
    // the provider's end, before the module can be unloaded.
    ZuMox3PlugProvider(ZuObject* owner, Tarvik::IPlugFactory* factory);
    // terminate, the proxies, then the factory.
    ~ZuMox3PlugProvider() override;

    // Creates, initialises and connects; false at the first failing step.
    // What was made stays for the destructor.
    bool setup();
    // Disconnects, terminates and releases component and controller; 0.
    // Runs once, from the destructor.
    virtual int terminate();

    // The stored pointers, no reference added.
    virtual Tarvik::Mox::IPlugComponent* component() const;
    virtual Tarvik::Mox::IPlugEditController* controller() const;

    // Copies of the factory's records of class 0.
    Tarvik::PlugClassInfo classInfo() const { return m_classInfo; }
    Tarvik::PlugClassInfo2 classInfo2() const { return m_classInfo2; }
    Tarvik::PlugFactoryInfo factoryInfo() const { return m_factoryInfo; }
    // {1, 0, 0} unless class info 2 carries a readable version text.
    ZuPluginVersion classVersion() const;

    // An 8-bit text of a module's record, read only within its array, as
    // UTF-8; broken sequences and characters XML cannot carry become U+FFFD,
    // so names reach menus and documents as they read back.
    static QString textOf(const char* array, std::size_t size);
    // Likewise for a UTF-16 text.
    static QString textOf16(const char16_t* array, std::size_t size);

private:
    bool createComponentAndController();

    ZuMox3PluginProxy* m_componentProxy = nullptr;
    ZuMox3PluginProxy* m_controllerProxy = nullptr;
    Tarvik::IPlugFactory* m_factory = nullptr;
    Tarvik::Mox::IPlugComponent* m_component = nullptr;
    Tarvik::Mox::IPlugEditController* m_controller = nullptr;
    Tarvik::PlugClassInfo m_classInfo;
    Tarvik::PlugClassInfo2 m_classInfo2;
    Tarvik::PlugFactoryInfo m_factoryInfo;
    Tarvik::Mox::IConnectionPoint* m_componentPort = nullptr;
    Tarvik::Mox::IConnectionPoint* m_controllerPort = nullptr;
    bool m_terminated = false;
};
