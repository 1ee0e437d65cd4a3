#pragma once

#include <QString>

class ZuMox3HostApplication;
class ZuMox3PlugLoader;
class ZuMox3PlugProvider;
class ZuMox3Plugin;

// One test module brought up as the catalogue does: loader, load, factory,
// provider, setup, node; the node then holds loader and provider. The
// host application exists for the object's life when none did.
namespace orvanta::test {

class MoxHostedPlugin
{
public:
    explicit MoxHostedPlugin(const QString& variant);
    // Releases the node (or what was made without one), then the host
    // application it made.
    ~MoxHostedPlugin();
    MoxHostedPlugin(const MoxHostedPlugin&) = delete;
    MoxHostedPlugin& operator=(const MoxHostedPlugin&) = delete;

    bool loaded() const { return m_loaded; }
    bool hasFactory() const { return m_hasFactory; }
    bool setUp() const { return m_setUp; }
    ZuMox3Plugin* node() const { return m_node; }
    // Ends the node now.
    void releaseNode();

private:
    ZuMox3HostApplication* m_host = nullptr;
    ZuMox3PlugLoader* m_loader = nullptr;
    ZuMox3PlugProvider* m_provider = nullptr;
    ZuMox3Plugin* m_node = nullptr;
    bool m_loaded = false;
    bool m_hasFactory = false;
    bool m_setUp = false;
};

} // namespace orvanta::test
