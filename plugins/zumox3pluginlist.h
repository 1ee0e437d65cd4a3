#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"
#include "plugins/zupluginlist.h"

// Process-wide catalogue document of the external Mox plug-ins:
// "Mox3Plugins.xml" in the application data folder with "_64" appended.
// GUI thread.
class ZuMox3PluginList : public ZuPluginList, public ZuSingleton<ZuMox3PluginList, ZuObject>
{
public:
    explicit ZuMox3PluginList(ZuObject* owner);

    // ZuPluginList.
    void addSubDescription(ZuPluginDescription* description, ZuPluginDescription* sub) override;
    bool hasSubDescription(ZuPluginDescription* description, int index) override;
    void readSubDescription(int index, ZuPluginDescription* description, ZuPluginDescription* target) override;
    bool contains(const QString& path) override;
    // True for a path without an entry that carries "Info".
    bool isValid(const QString& path) override;
    // True for a path without an entry that carries "Info".
    bool isDamaged(const QString& path) override;
    // Whether the entry still describes the file: stored modification time
    // (to the second: "createdUtc" when the entry has it, else the local
    // text of "created") and size. Only a path without an entry (or an
    // empty document) falls back to the version test.
    bool isUpToDate(const QString& path) override;
    void remove(const QString& path) override;
    void removeGroup(const QString& folder) override;
    // Nothing for a module file that no longer exists. "Values" carries the
    // modification time twice: as "created", local text, and as
    // "createdUtc", seconds since 1970 UTC.
    void writeElement(const QString& tag, QDomElement& parent, ZuPluginDescription* description) override;
    // 1.0.0 without an entry or a readable version.
    ZuPluginVersion versionOf(const QString& path) override;

private:
    // The root's children carrying the path, in document order.
    QList<QDomElement> elementsOf(const QString& path) const;
    // The first of them with an "Info" child, or null.
    QDomElement firstInfoOf(const QString& path) const;
};
