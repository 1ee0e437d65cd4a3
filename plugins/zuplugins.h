#pragma once

#include "audio/izuinsertcatalogue.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

class IZuStartupReporter;
class ZuObject;
class ZuPlugin;
class ZuPluginDescription;

// The catalogue of plug-ins: the plug-in settings, the folders to walk, the
// descriptions the user can pick from and the plug-in objects made from
// them that are alive. The standard's catalogue fills the folder list from
// its folder settings; the excluded-name and single-file lists start empty
// and nothing in the product fills them. GUI thread.
class ZuPlugins : public QObject, public IZuInsertCatalogue
{
    Q_OBJECT

public:
    // Modules of a walk: passed their test, failed it, all of them.
    struct ScanCount
    {
        qint32 passed = 0;
        qint32 failed = 0;
        qint32 total = 0;
    };

    // Reads the plug-in settings ("Yes" is true).
    ZuPlugins();
    // Deletes the plug-in objects still alive, releases the descriptions,
    // then writes the settings back.
    ~ZuPlugins() override;

    // The descriptions, in the order they were added.
    QList<ZuPluginDescription*> descriptions() const { return m_descriptions; }
    // Takes the description (one reference) unless one with its path is listed.
    void addDescription(ZuPluginDescription* description);

    // Plug-in objects: made from a description, or from the first
    // description with that name; null on failure. Release answers false,
    // releasing nothing, for an object the catalogue does not hold.
    ZuPlugin* createPlugin(ZuPluginDescription* description);
    ZuPlugin* createPluginByName(const QString& name);
    bool releasePlugin(ZuPlugin* plugin);
    QList<ZuPlugin*> livePlugins() const { return m_live; }

    // Walks the folders, then tests the single files (uncounted); emits
    // pluginsAdded and changed at the end.
    ScanCount scanFolders(IZuStartupReporter* progress);
    // A module file the walk skips (any letter case).
    bool isExcluded(const QString& fileName) const;

    // The lists the walk uses.
    QStringList folders() const { return m_folders; }
    void setFolders(const QStringList& folders) { m_folders = folders; }
    void setExcludedNames(const QStringList& names) { m_excludedNames = names; }
    void setSingleFiles(const QStringList& paths) { m_singleFiles = paths; }

    // The settings ("Yes" is true). The folder settings choose the
    // standard's folders; the editor setting is stored and written back only.
    bool editorIsAlwaysOnTop() const { return m_editorAlwaysOnTop; }
    bool usesMoxSystemFolder() const { return m_useMoxSystemFolder; }
    bool usesMoxUserFolder() const { return m_useMoxUserFolder; }

    // The second count of the record: module files of the folders that
    // need a test load.
    virtual ScanCount countModulesToTest();
    // A plug-in object from the description's module, or null.
    virtual ZuPlugin* instantiate(ZuPluginDescription* description) = 0;
    // Suffix of module files, without the dot.
    virtual QString moduleSuffix() const = 0;
    virtual void setReserved(int reserved);
    // Tests one module (force allows a load); whether it is usable.
    virtual bool testModule(const QString& groupFolder, const QString& path, IZuStartupReporter* progress,
                            bool force) = 0;
    // Whether the module needs a test load.
    virtual bool checkModule(const QString& groupFolder, const QString& path) = 0;
    // One folder of a walk, and of a count; false for an empty listing.
    virtual bool scanFolder(const QString& groupFolder, const QString& folder, ScanCount& count,
                            IZuStartupReporter* progress, bool force) = 0;
    virtual bool countFolder(const QString& groupFolder, const QString& folder, ScanCount& count) = 0;
    // Passes the text to the receiver, when one is given.
    virtual void reportProgress(IZuStartupReporter* progress, const QString& text) = 0;

    // IZuInsertCatalogue.
    QList<Entry> insertEntries() const override;
    QObject* createInsert(const QString& name) override;
    ZuAudioProcess* insertProcess(QObject* insert) override;
    bool releaseInsert(QObject* insert) override;
    // The plug-in's editor in a new window titled with its label.
    QObject* openInsertEditor(QObject* insert) override;
    QMetaObject::Connection connectChanged(QObject* receiver, std::function<void()> slot) override;

signals:
    void pluginsAdded();
    void editorAlwaysOnTopChanged(bool state);
    void changed();

protected:
    // A walk enters each folder once, links resolved; false when the folder
    // is missing or was entered before in this walk.
    bool enterFolder(const QString& folder);

private:
    QList<ZuPlugin*> m_live;
    int m_reserved = 0;
    QList<ZuPluginDescription*> m_descriptions;
    QStringList m_folders;
    QStringList m_excludedNames;
    QStringList m_singleFiles;
    bool m_editorAlwaysOnTop = false;
    bool m_useMoxSystemFolder = false;
    bool m_useMoxUserFolder = false;
    // Canonical paths of the folders the running walk or count entered.
    QSet<QString> m_entered;
};
