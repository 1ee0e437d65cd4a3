#pragma once

#include "platform/zuregistry.h"

#include <QString>
#include <memory>

// An open key of the read-only registry, shaped like the system calls the
// program makes: open a sub-key, enumerate sub-keys by index, query a value.
// A key reads the registry contents of the moment its root was taken.
class ZuRegistryKey
{
public:
    // A closed key.
    ZuRegistryKey() = default;

    // Root keys of the process-wide registry.
    static ZuRegistryKey localMachine();
    static ZuRegistryKey classesRoot();
    // A root key ("HKEY_LOCAL_MACHINE" ...) of a given registry; closed when
    // the registry is null or has no such root.
    static ZuRegistryKey root(std::shared_ptr<const ZuRegistry> registry, const QString& rootName);

    // Opens a sub-key by a "\"-separated path, ignoring case; closed when absent.
    ZuRegistryKey open(const QString& subKey) const;
    // Whether the key is open.
    bool isOpen() const;
    // The key's full path.
    QString path() const;

    // Name of the sub-key at index (0, 1, ... in file order); false past the end.
    bool subKeyAt(int index, QString* name) const;
    // Text of the named value ("" for the default value); false when absent.
    bool queryValue(const QString& name, QString* data) const;

private:
    ZuRegistryKey(std::shared_ptr<const ZuRegistry> registry, const QString& path);

    std::shared_ptr<const ZuRegistry> m_registry;
    QString m_path;
};
