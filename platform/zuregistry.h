#pragma once

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVector>
#include <memory>

// Read-only stand-in for the system registry: INI files merged in order, each
// section a key path ("[HKEY_LOCAL_MACHINE\software\lumo\Name]"), each line a
// value ("clsid={...}", "@=..." for the key's default value). Key and value
// names compare ignoring case; keys and values keep the order they first
// appear in. Open keys through ZuRegistryKey.
class ZuRegistry
{
public:
    // Reads and merges the files in order; a missing file adds nothing, a
    // later file's value replaces an earlier one of the same name.
    explicit ZuRegistry(const QStringList& files);

    // The built-in resource, the system file and the user's file, in merge order.
    static QStringList defaultFiles();
    // The process-wide registry, read from defaultFiles() on first use.
    static std::shared_ptr<const ZuRegistry> system();
    // Reads the process-wide registry again; keys opened before keep the old one.
    static void reloadSystem();

    // Whether the key exists (the root keys always do).
    bool hasKey(const QString& path) const;
    // Name of the sub-key at index, in order; false past the last one.
    bool subKeyAt(const QString& path, int index, QString* name) const;
    // Text of a value ("" names the default value); false when absent.
    bool value(const QString& path, const QString& name, QString* data) const;
    // Lines that were skipped, as "file:line: reason".
    QStringList problems() const;

    // Joins path parts with "\", dropping empty ones.
    static QString joinPath(const QString& path, const QString& subPath);

private:
    struct Key
    {
        QStringList subKeys;
        QVector<QPair<QString, QString>> values;
    };

    void readFile(const QString& file, bool builtIn);
    // Adds the key and its parents; answers its lookup name.
    QString addKey(const QStringList& parts);

    QHash<QString, Key> m_keys; // by lower-case path
    QStringList m_problems;
};
