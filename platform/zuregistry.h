#pragma once

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

// Read-only stand-in for the system registry: INI files merged in order, each
// section a key path ("[HKEY_LOCAL_MACHINE\software\lumo\Name]"), each line a
// value ("clsid={...}", "@=..." for the key's default value). Key and value
// names compare ignoring case; keys and values keep the order they first
// appear in. Open keys through ZuRegistryKey.
//
// Limits: only regular files of at most kMaxFileBytes are read; a key path
// has at most kMaxKeyDepth names (the root included), a key at most
// kMaxValuesPerKey values. What lies beyond is skipped and reported, as are
// bad lines; at most kMaxProblems reports are kept.
class ZuRegistry
{
public:
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr int kMaxKeyDepth = 512;
    static constexpr int kMaxValuesPerKey = 4096;
    static constexpr int kMaxProblems = 100;

    // Reads and merges the files in order; a missing file adds nothing, a
    // later file's value replaces an earlier one of the same name.
    explicit ZuRegistry(const QStringList& files);

    // The built-in resource, the system file and the user's file, in merge order.
    static QStringList defaultFiles();
    // The process-wide registry, read from defaultFiles() on first use; its
    // problems go to the log (qWarning).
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
    // One key of the tree; names are looked up in lower case.
    struct Key
    {
        QStringList subKeys; // spelled as first seen, in order
        QHash<QString, int> children; // lower-case name -> index in m_keys
        QVector<QPair<QString, QString>> values;
        QHash<QString, int> valueIndex; // lower-case name -> index in values
    };

    void readFile(const QString& file, bool builtIn);
    // Index of the key at the path, -1 when absent.
    int findKey(const QString& path) const;
    // Adds the key and its parents; answers its index.
    int addKey(const QStringList& parts);
    // Adds or replaces a value; false when the key is full.
    bool setValue(int key, const QString& name, const QString& data);
    void addProblem(const QString& problem);
    bool problemsFull() const;

    std::vector<Key> m_keys; // 0: above the root keys
    QStringList m_problems;
};
