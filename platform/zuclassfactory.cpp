/*
 * Turns a class id into an object. The registry gives the class's server name; the table of
 * creators is asked first, and a name not found there is tried as the path of a shared library
 * whose entry point serves as the creator. One table serves the whole process and its mutex guards
 * both maps, while the initialise count is kept per thread and is not consulted by createInstance.
 */
#include "platform/zuclassfactory.h"

#include "platform/zulumoalsadriver.h"
#include "platform/zulumomanualdriver.h"
#include "platform/zulumosoftwaredriver.h"
#include "platform/zuregistrykey.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

namespace {

const char kClassesKey[] = "CLSID";
const char kServerKey[] = "InprocServer32";

thread_local int t_initialiseCount = 0;

struct ServerTable
{
    QMutex mutex;
    QHash<QString, ZuClassFactory::Creator> creators;
    // Loaded libraries stay loaded: objects they made may outlive any count.
    QHash<QString, ZuClassFactory::Creator> libraries;

    ServerTable()
    {
        creators.insert(QLatin1String(ZuLumoAlsaDriver::kServerName), &ZuLumoAlsaDriver::create);
        creators.insert(QLatin1String(ZuLumoSoftwareDriver::kServerName), &ZuLumoSoftwareDriver::create);
        creators.insert(QLatin1String(ZuLumoManualDriver::kServerName), &ZuLumoManualDriver::create);
    }
};

ServerTable& serverTable()
{
    // Built on first use, so the program's own drivers are in the table before any lookup,
    // whatever the order of static initialisation.
    static ServerTable t;
    return t;
}

ZuClassFactory::Creator libraryCreator(const QString& path)
{
    ServerTable& t = serverTable();
    // Held across the load, so two threads that ask for the same path do not both load it.
    QMutexLocker lock(&t.mutex);
    auto it = t.libraries.constFind(path);
    if (it != t.libraries.constEnd())
        return it.value();
    // RTLD_NOW makes a library with an unresolved symbol fail here and not at a later call;
    // RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded after it.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto creator = reinterpret_cast<ZuClassFactory::Creator>(dlsym(handle, ZuClassFactory::kServerEntryPoint));
    // A library without the entry point is not remembered, so the next request for its path tries
    // again.
    if (!creator) {
        dlclose(handle);
        return nullptr;
    }
    t.libraries.insert(path, creator);
    return creator;
}

} // namespace

void ZuClassFactory::initialise()
{
    ++t_initialiseCount;
}

void ZuClassFactory::uninitialise()
{
    // A surplus call leaves the count at 0, so the next initialise still takes effect.
    if (t_initialiseCount > 0)
        --t_initialiseCount;
}

bool ZuClassFactory::isInitialised()
{
    return t_initialiseCount > 0;
}

void ZuClassFactory::registerServer(const QString& name, Creator creator)
{
    // createInstance reads an empty server name as an unregistered class, so an entry under one
    // could not be reached.
    if (name.isEmpty() || !creator)
        return;
    QMutexLocker lock(&serverTable().mutex);
    serverTable().creators.insert(name, creator);
}

void ZuClassFactory::unregisterServer(const QString& name)
{
    QMutexLocker lock(&serverTable().mutex);
    serverTable().creators.remove(name);
}

bool ZuClassFactory::isBuiltInServer(const QString& name)
{
    QMutexLocker lock(&serverTable().mutex);
    return serverTable().creators.contains(name);
}

bool ZuClassFactory::serverExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return isBuiltInServer(path) || QFileInfo(path).isFile();
}

QString ZuClassFactory::serverOf(const ZuClassId& classId, const std::shared_ptr<const ZuRegistry>& registry)
{
    const ZuRegistryKey root = ZuRegistryKey::root(registry, QStringLiteral("HKEY_CLASSES_ROOT"));
    const ZuRegistryKey key = root.open(ZuRegistry::joinPath(
        ZuRegistry::joinPath(QLatin1String(kClassesKey), classId.toString()), QLatin1String(kServerKey)));
    QString path;
    if (!key.isOpen() || !key.queryValue(QString(), &path))
        return QString();
    return path;
}

std::int32_t ZuClassFactory::createInstance(const ZuClassId& classId, const ZuClassId& iid, void** object,
                                            const std::shared_ptr<const ZuRegistry>& registry)
{
    if (!object)
        return kInvalidArgument;
    *object = nullptr;
    const QString server = serverOf(classId, registry);
    if (server.isEmpty())
        return kClassNotRegistered;
    Creator creator = nullptr;
    {
        // The lock covers the lookup only: libraryCreator takes the same non-recursive mutex, and
        // the creator runs unlocked, so it can call back into the factory.
        QMutexLocker lock(&serverTable().mutex);
        creator = serverTable().creators.value(server);
    }
    if (!creator) {
        // A missing file counts as an unregistered class; a file that is there but does not load
        // or lacks the entry point gives kServerNotLoadable.
        if (!QFileInfo(server).isFile())
            return kClassNotRegistered;
        creator = libraryCreator(server);
        if (!creator)
            return kServerNotLoadable;
    }
    const std::int32_t result = creator(classId, iid, object);
    // A creator that answers kOk but leaves the object null is turned into kNoInterface, so kOk
    // from here comes with an object.
    if (result != kOk)
        *object = nullptr;
    else if (!*object)
        return kNoInterface;
    return result;
}
