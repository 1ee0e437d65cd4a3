/*
 * Works up the chain from module file to node, stops at the first step that fails and records in
 * three flags how far it got. A finished node takes over loader and provider; after a failure the
 * destructor drops what was made.
 */
#include "moxhostedplugin.h"

#include "moxtestmodule.h"
#include "plugins/host/zumox3hostapplication.h"
#include "plugins/host/zumox3plugin.h"
#include "plugins/host/zumox3plugloader.h"
#include "plugins/host/zumox3plugprovider.h"

namespace orvanta::test {

MoxHostedPlugin::MoxHostedPlugin(const QString& variant)
{
    // An instance that already exists is used as it is; m_host then stays null and the destructor
    // leaves it alone.
    if (!ZuMox3HostApplication::instance())
        m_host = new ZuMox3HostApplication(nullptr);
    m_loader = new ZuMox3PlugLoader(MoxTestModule::path(variant));
    m_loaded = m_loader->load();
    Tarvik::IPlugFactory* factory = m_loaded ? m_loader->factory() : nullptr;
    m_hasFactory = factory != nullptr;
    if (factory) {
        m_provider = new ZuMox3PlugProvider(nullptr, factory);
        m_setUp = m_provider->setup();
    }
    if (m_setUp) {
        const Tarvik::PlugClassInfo info = m_provider->classInfo();
        m_node = new ZuMox3Plugin(nullptr, m_loader, m_provider,
                                  ZuMox3PlugProvider::textOf(info.name, sizeof info.name));
        m_provider->release();
        m_loader->release();
        // Null keeps the destructor from releasing them again.
        m_provider = nullptr;
        m_loader = nullptr;
    }
}

MoxHostedPlugin::~MoxHostedPlugin()
{
    releaseNode();
    if (m_provider)
        m_provider->release();
    if (m_loader)
        m_loader->release();
    if (m_host)
        m_host->release();
}

void MoxHostedPlugin::releaseNode()
{
    if (m_node)
        m_node->release();
    // Makes a second call, like the destructor's after an early one, do nothing.
    m_node = nullptr;
}

} // namespace orvanta::test
