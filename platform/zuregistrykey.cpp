/*
 * Wraps a shared registry and a full path as a key handle. The root is checked against the
 * registry, and opening a sub-key joins the paths, checks that the result exists and passes the
 * same registry on, so a chain of keys reads one set of contents. A key with a null registry
 * stands for failure.
 */
#include "platform/zuregistrykey.h"

ZuRegistryKey::ZuRegistryKey(std::shared_ptr<const ZuRegistry> registry, const QString& path)
    : m_registry(std::move(registry)), m_path(path)
{
}

ZuRegistryKey ZuRegistryKey::localMachine()
{
    return root(ZuRegistry::system(), QStringLiteral("HKEY_LOCAL_MACHINE"));
}

ZuRegistryKey ZuRegistryKey::classesRoot()
{
    return root(ZuRegistry::system(), QStringLiteral("HKEY_CLASSES_ROOT"));
}

ZuRegistryKey ZuRegistryKey::root(std::shared_ptr<const ZuRegistry> registry, const QString& rootName)
{
    const QString path = ZuRegistry::joinPath(rootName, QString());
    // A backslash would name a key below a root. The null test must come before hasKey.
    if (!registry || path.contains(QLatin1Char('\\')) || !registry->hasKey(path))
        return ZuRegistryKey();
    return ZuRegistryKey(std::move(registry), path);
}

ZuRegistryKey ZuRegistryKey::open(const QString& subKey) const
{
    // A closed key opens to another closed key, so chained calls need one isOpen test at the end.
    if (!isOpen())
        return ZuRegistryKey();
    const QString path = ZuRegistry::joinPath(m_path, subKey);
    if (!m_registry->hasKey(path))
        return ZuRegistryKey();
    return ZuRegistryKey(m_registry, path);
}

bool ZuRegistryKey::isOpen() const
{
    return m_registry != nullptr;
}

QString ZuRegistryKey::path() const
{
    return m_path;
}

bool ZuRegistryKey::subKeyAt(int index, QString* name) const
{
    return isOpen() && m_registry->subKeyAt(m_path, index, name);
}

bool ZuRegistryKey::queryValue(const QString& name, QString* data) const
{
    return isOpen() && m_registry->value(m_path, name, data);
}
