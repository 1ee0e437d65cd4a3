#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"
#include "plugins/zuplugins.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class QFileInfo;
class ZuMox3PlugLoader;

// Process-wide catalogue of external Mox plug-ins: walks its module folders
// for "mox3" module files and test-loads those the catalogue document
// cannot vouch for. GUI thread.
class ZuMox3Plugins : public ZuPlugins, public ZuSingleton<ZuMox3Plugins, ZuObject>
{
    Q_OBJECT

public:
    // Live loaders by module path, not held: each leaves when its last
    // plug-in object ends, so a module is initialised once however many
    // objects it serves.
    using ModuleCache = QMap<QString, ZuMox3PlugLoader*>;

    // The folder list follows the two folder settings: the system module
    // folder, then the user module folder, each when its setting is "Yes".
    explicit ZuMox3Plugins(ZuObject* owner);

    // The system module folder: "lib/mox3" in the "Program Files" folder
    // (the install prefix unless the registry names another).
    static QString systemModuleFolder();
    // The user module folder: "mox3" in the user's application data folder
    // ($XDG_DATA_HOME/Tarvik/Orvanta/mox3).
    static QString userModuleFolder();

    // ZuPlugins.
    ZuPlugin* instantiate(ZuPluginDescription* description) override;
    QString moduleSuffix() const override;
    bool testModule(const QString& groupFolder, const QString& path, IZuStartupReporter* progress,
                    bool force) override;
    bool checkModule(const QString& groupFolder, const QString& path) override;
    bool scanFolder(const QString& groupFolder, const QString& folder, ScanCount& count,
                    IZuStartupReporter* progress, bool force) override;
    bool countFolder(const QString& groupFolder, const QString& folder, ScanCount& count) override;
    void reportProgress(IZuStartupReporter* progress, const QString& text) override;

    // The modules loaded now.
    QStringList cachedModules() const { return m_cache->keys(); }

private:
    // Walks a folder and the folders below it, each once, handing every
    // module file that is not excluded to visit in listing order; false
    // for an empty listing.
    bool walk(const QString& folder, const std::function<void(const QFileInfo& module)>& visit);

    std::shared_ptr<ModuleCache> m_cache;
};
