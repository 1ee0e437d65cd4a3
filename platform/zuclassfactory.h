#pragma once

#include "platform/zuclassid.h"
#include "platform/zuregistry.h"

#include <QString>

#include <cstdint>
#include <memory>

// Creation of objects by class id, in place of the system's component
// library. The registry names each class's in-process server under
// "HKEY_CLASSES_ROOT\CLSID\{id}\InprocServer32" (default value): either the
// name of a server built into the program (a table of creators) or the path
// of a shared library exporting kServerEntryPoint.
class ZuClassFactory
{
public:
    // Creates an object of the class for the interface id; 0 or a code below.
    using Creator = std::int32_t (*)(const ZuClassId& classId, const ZuClassId& iid, void** object);
    // The entry point of a server library, a Creator.
    static constexpr const char* kServerEntryPoint = "ZuCreateClassInstance";

    static constexpr std::int32_t kOk = 0;
    static constexpr std::int32_t kClassNotRegistered = std::int32_t(0x80040154u);
    static constexpr std::int32_t kNoInterface = std::int32_t(0x80004002u);
    static constexpr std::int32_t kInvalidArgument = std::int32_t(0x80070057u);
    static constexpr std::int32_t kServerNotLoadable = std::int32_t(0x8007007Eu);

    // Per-thread use count, like the component library's initialisation.
    static void initialise();
    static void uninitialise();
    static bool isInitialised();

    // Built-in servers; the program's own drivers are registered from the start.
    static void registerServer(const QString& name, Creator creator);
    static void unregisterServer(const QString& name);
    static bool isBuiltInServer(const QString& name);
    // A built-in server name, or the path of an existing file.
    static bool serverExists(const QString& path);

    // The in-process server of a class, empty when none is registered.
    static QString serverOf(const ZuClassId& classId,
                            const std::shared_ptr<const ZuRegistry>& registry = ZuRegistry::system());
    // Creates an object; *object is null on failure.
    static std::int32_t createInstance(const ZuClassId& classId, const ZuClassId& iid, void** object,
                                       const std::shared_ptr<const ZuRegistry>& registry = ZuRegistry::system());
};
