/*
 * Builds plug-in instances for a host's shell, setting in-host mode, resources and hooks before
 * the objects are created.
 */
#include "entry/zugenericpluginterface.h"

#include "app/zupluginobject.h"
#include "app/zustartuphooks.h"
#include "entry/zuentryusers.h"
#include "framework/zuapplicationbase.h"
#include "framework/zuresourcebundle.h"
#include "host/component/hostname.h"
#include "host/component/zumox3componentinstance.h"

void ZuGenericPlugInterface::init()
{
    ZuEntryUsers::initialise();
}

Tarvik::FUnknown* ZuGenericPlugInterface::createInstance()
{
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeInHost);
    registerResourceBundle();
    installStartupHooks();
    auto* plugin = new ZuPluginObject(hostName());
    auto* instance = new ZuMox3ComponentInstance(plugin);
    // Gives up this function's own reference, so the plug-in now lives only as long as others hold
    // it.
    plugin->release();
    return instance->hostUnknown();
}

void ZuGenericPlugInterface::exit()
{
    ZuEntryUsers::exit();
}
