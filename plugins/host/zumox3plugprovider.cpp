/*
 * Turns the first class of a plug-in factory into an initialised component and edit controller.
 * The path runs from setup, which reads the class records and offers the factory the host context,
 * to createComponentAndController, which makes the objects and links them through proxies.
 * Pointers go into the members as soon as they are obtained, so terminate can release a partial
 * setup as well as a complete one. The text helpers read fixed-size arrays from the module's
 * records, and classVersion relies on them.
 */
#include "plugins/host/zumox3plugprovider.h"

#include "framework/queryinterfacepointer.h"
#include "framework/sdkbase/fuid.h"
#include "framework/zuutilities.h"
#include "plugins/host/ihostapplication.h"
#include "plugins/host/iconnectionpoint.h"
#include "plugins/host/iplugcomponent.h"
#include "plugins/host/iplugeditcontroller.h"
#include "plugins/host/iplugfactory3.h"
#include "plugins/host/zumox3hostapplication.h"
#include "plugins/host/zumox3pluginproxy.h"

#include <algorithm>
#include <cstring>

namespace {

// Null while there is no host application object; the callers pass that null on as the context.
Tarvik::Mox::IHostApplication* hostContext()
{
    ZuMox3HostApplication* host = ZuMox3HostApplication::instance();
    return host ? host->hostApplication() : nullptr;
}

template <typename Interface>
void releaseAndClear(Interface*& object)
{
    if (object)
        object->release();
    object = nullptr;
}

} // namespace

ZuMox3PlugProvider::ZuMox3PlugProvider(ZuObject* owner, Tarvik::IPlugFactory* factory)
    : ZuObject(QStringLiteral("ZuMox3PlugProvider"), owner),
      m_factory(factory)
{
}

ZuMox3PlugProvider::~ZuMox3PlugProvider()
{
    // Component, controller and ports are given up while proxies and factory still exist. Called
    // from a destructor, this reaches this class's terminate, never an override in a derived
    // class.
    terminate();
    if (m_componentProxy)
        m_componentProxy->release();
    if (m_controllerProxy)
        m_controllerProxy->release();
    releaseAndClear(m_factory);
}

QString ZuMox3PlugProvider::textOf(const char* array, std::size_t size)
{
    if (!array)
        return QString();
    // The search stops at size, so an array without a terminator is taken whole: of 8 bytes, three
    // letters and a zero give length 3, eight letters give 8.
    const void* end = std::memchr(array, 0, size);
    const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - array) : size;
    return xmlSafeText(QString::fromUtf8(array, static_cast<int>(length)));
}

QString ZuMox3PlugProvider::textOf16(const char16_t* array, std::size_t size)
{
    if (!array)
        return QString();
    // Without a terminator find returns array + size, so the length counts all UTF-16 units.
    const char16_t* end = std::find(array, array + size, u'\0');
    return xmlSafeText(QString::fromUtf16(array, static_cast<int>(end - array)));
}

bool ZuMox3PlugProvider::setup()
{
    if (!m_factory || m_factory->classCount() < 1)
        return false;
    m_factory->classInfo(0, &m_classInfo);
    m_factory->factoryInfo(&m_factoryInfo);

    Tarvik::IPlugFactory3* factory3 = nullptr;
    queryInterfacePointer(factory3, m_factory);
    // Only kResultFalse counts as a refusal; another result, or a factory without this interface,
    // lets setup go on. The context is offered before any instance is created.
    if (factory3 && factory3->setHost(hostContext()) == Tarvik::kResultFalse) {
        factory3->release();
        return false;
    }
    if (!createComponentAndController()) {
        releaseAndClear(factory3);
        return false;
    }
    Tarvik::IPlugFactory2* factory2 = nullptr;
    // A factory without this interface is no failure; m_classInfo2 then stays as constructed.
    if (queryInterfacePointer(factory2, m_factory)) {
        factory2->classInfo2(0, &m_classInfo2);
        factory2->release();
    }
    releaseAndClear(factory3);
    return true;
}

bool ZuMox3PlugProvider::createComponentAndController()
{
    void* object = nullptr;
    const Tarvik::tresult created =
        m_factory->createInstance(m_classInfo.classId, Tarvik::Mox::IPlugComponent::iid, &object);
    // Stored before the result is checked, so that an object delivered with a failure code is
    // still released by terminate.
    m_component = static_cast<Tarvik::Mox::IPlugComponent*>(object);
    if (!m_component || created != Tarvik::kResultOk)
        return false;
    if (m_component->initialize(hostContext()) != Tarvik::kResultOk)
        return false;

    Tarvik::TUID controllerId = {};
    // A controller obtained from the component itself is not initialised again, because initialize
    // has already run on that object.
    if (m_component->controllerClassId(controllerId) != Tarvik::kResultOk
        || !Tarvik::FUID(controllerId).isValid()) {
        // The component may be its own controller; then there is nothing to connect.
        return queryInterfacePointer(m_controller, m_component);
    }

    object = nullptr;
    const Tarvik::tresult controllerCreated =
        m_factory->createInstance(controllerId, Tarvik::Mox::IPlugEditController::iid, &object);
    m_controller = static_cast<Tarvik::Mox::IPlugEditController*>(object);
    if (!m_controller || controllerCreated != Tarvik::kResultOk)
        return false;
    if (m_controller->initialize(hostContext()) != Tarvik::kResultOk)
        return false;

    // Connection points are optional: if either is lacking, setup still succeeds without proxies,
    // and a port already obtained is released by terminate.
    if (!queryInterfacePointer(m_componentPort, m_component)
        || !queryInterfacePointer(m_controllerPort, m_controller))
        return true;
    m_componentProxy = new ZuMox3PluginProxy(m_componentPort);
    // Each proxy wraps one side's port and is connected to the other side's, which gives a link in
    // each direction; terminate disconnects the same pairs.
    m_componentProxy->connect(m_controllerPort);
    m_controllerProxy = new ZuMox3PluginProxy(m_controllerPort);
    m_controllerProxy->connect(m_componentPort);
    return true;
}

int ZuMox3PlugProvider::terminate()
{
    if (m_terminated)
        return 0;
    // Set before the work starts, so a second call, such as the destructor's after an explicit
    // one, releases nothing twice.
    m_terminated = true;
    if (m_componentProxy)
        m_componentProxy->disconnect(m_controllerPort);
    if (m_controllerProxy)
        m_controllerProxy->disconnect(m_componentPort);
    if (m_componentPort)
        m_componentPort->release();
    if (m_controllerPort)
        m_controllerPort->release();

    // An object that fills both roles is ended once, as the component. The query only asks for the
    // role, so its extra reference goes straight back.
    bool ownController = false;
    if (m_component) {
        Tarvik::Mox::IPlugEditController* asController = nullptr;
        if (queryInterfacePointer(asController, m_component)) {
            asController->release();
            ownController = true;
        }
        m_component->terminate();
    }
    if (m_controller && !ownController)
        m_controller->terminate();
    // The references are dropped only after the terminate calls, as both objects must still exist
    // for those.
    if (m_controller)
        m_controller->release();
    if (m_component)
        m_component->release();
    return 0;
}

Tarvik::Mox::IPlugComponent* ZuMox3PlugProvider::component() const
{
    return m_component;
}

Tarvik::Mox::IPlugEditController* ZuMox3PlugProvider::controller() const
{
    return m_controller;
}

// The three numbers are replaced together, after a successful parse: 2, 5 and micro 3 give {2, 5,
// 3}.
ZuPluginVersion ZuMox3PlugProvider::classVersion() const
{
    ZuPluginVersion version;
    const QString text = textOf(m_classInfo2.version, sizeof m_classInfo2.version);
    ZuVersionInfo parsed;
    if (!text.isEmpty() && parseVersionNumber(text, parsed)) {
        version.major = parsed.major;
        version.minor = parsed.minor;
        version.build = parsed.micro;
    }
    return version;
}
