/*
 * Maps a plug-in module with dlopen and finds its entry points by name. load() checks the file,
 * maps it and runs the module's start function; the destructor runs the exit function while the
 * module is still mapped. factory() needs a loaded module, since a null handle yields no entry
 * point.
 */
#include "plugins/host/zumox3plugloader.h"

#include "platform/zumodulefile.h"
#include "plugins/host/iplugfactory.h"
#include "plugins/host/moxmoduleentry.h"

#include <QFile>

#include <dlfcn.h>

namespace {

template <typename Function>
Function entryPoint(void* handle, const char* name)
{
    return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

} // namespace

ZuMox3PlugLoader::ZuMox3PlugLoader(const QString& path)
    : m_path(path)
{
}

ZuMox3PlugLoader::~ZuMox3PlugLoader()
{
    if (m_handle) {
        if (auto exitDll = entryPoint<Tarvik::Mox::ExitDllFunction>(m_handle, Tarvik::Mox::kExitDllName))
            exitDll();
        dlclose(m_handle);
        m_handle = nullptr;
    }
    if (m_factory)
        m_factory->release();
}

bool ZuMox3PlugLoader::load()
{
    if (m_factory || m_handle)
        return true;
    // A module cut short would bring the program down while it is mapped.
    QString reason;
    if (!ZuModuleFile::isWhole(m_path, &reason)) {
        qWarning("The plug-in module %s is not loaded: %s", qUtf8Printable(m_path), qUtf8Printable(reason));
        return false;
    }
    // RTLD_NOW makes an unresolved symbol fail here rather than in a later call; RTLD_LOCAL keeps
    // the module's symbols out of the lookup for other modules.
    m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        return false;
    auto initDll = entryPoint<Tarvik::Mox::InitDllFunction>(m_handle, Tarvik::Mox::kInitDllName);
    // A module without the function counts as started; one that answers false is unloaded.
    if (!initDll || initDll())
        return true;
    dlclose(m_handle);
    // Cleared so that the destructor runs no exit function and a later load() tries again.
    m_handle = nullptr;
    return false;
}

Tarvik::IPlugFactory* ZuMox3PlugLoader::factory()
{
    if (m_factory)
        return m_factory;
    auto getFactory = entryPoint<Tarvik::Mox::GetPluginFactoryFunction>(m_handle, Tarvik::Mox::kGetPluginFactoryName);
    return getFactory ? getFactory() : nullptr;
}

int ZuMox3PlugLoader::architecture() const
{
    return m_architecture;
}
