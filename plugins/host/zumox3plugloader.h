#pragma once

#include "plugins/host/zupluginloader.h"

#include <QString>

namespace Tarvik {
class IPlugFactory;
}

// Keeps one Mox plug-in module loaded in this process and hands out its
// factory. A module that crashes or hangs in its own code takes the caller
// with it. GUI thread.
class ZuMox3PlugLoader : public ZuPluginLoader
{
public:
    // Not loaded yet.
    explicit ZuMox3PlugLoader(const QString& path);
    // Calls "ExitDll" when the module has it, then unloads it.
    ~ZuMox3PlugLoader() override;

    // Loads the module and runs its "InitDll"; true when already loaded.
    bool load();
    bool isLoaded() const { return m_handle != nullptr; }
    // A fresh answer of "GetPluginFactory" on every call, with the
    // reference the module gave: the caller releases it.
    Tarvik::IPlugFactory* factory();
    int architecture() const override;
    QString path() const { return m_path; }

private:
    QString m_path;
    void* m_handle = nullptr;
    Tarvik::IPlugFactory* m_factory = nullptr;
    int m_architecture = 0;
};
