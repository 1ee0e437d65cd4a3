/*
 * Finds MOX3 module files below the configured folders, test-loads them into catalogue records and
 * turns a record into a live plug-in object. Scanning and counting share one recursive walk and
 * differ in the callback they hand it: one tests each module, the other only asks whether a test
 * is needed. Creating an object goes through a map of loaders keyed by module path, so objects
 * made from the same file share a loader. The map holds bare pointers; a loader enters it when
 * constructed and leaves it when destroyed.
 */
#include "plugins/zumox3plugins.h"

#include "framework/izustartupreporter.h"
#include "framework/zuapplication.h"
#include "plugins/host/zumox3plugin.h"
#include "plugins/host/zumox3plugloader.h"
#include "plugins/host/zumox3plugprovider.h"
#include "plugins/zumox3plugindescription.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kSystemModuleFolder = QStringLiteral("/lib/mox3");
const QString kUserModuleFolder = QStringLiteral("/mox3");

// A loader that is in the module cache while it lives.
class CachedLoader : public ZuMox3PlugLoader
{
public:
    CachedLoader(const QString& path, const std::shared_ptr<ZuMox3Plugins::ModuleCache>& cache)
        : ZuMox3PlugLoader(path),
          m_cache(cache)
    {
        // A bare pointer adds no reference, and insert replaces an entry already stored under the
        // same path.
        cache->insert(path, this);
    }

    ~CachedLoader() override
    {
        // The lock gives null once the catalogue and its map are gone, and then there is no entry
        // left to take out.
        if (const std::shared_ptr<ZuMox3Plugins::ModuleCache> cache = m_cache.lock()) {
            // Only an entry that still points to this loader is removed, so a newer loader for the
            // same path keeps its place.
            const auto entry = cache->constFind(path());
            if (entry != cache->constEnd() && entry.value() == this)
                cache->remove(path());
        }
    }

private:
    // The catalogue may end first.
    std::weak_ptr<ZuMox3Plugins::ModuleCache> m_cache;
};

} // namespace

ZuMox3Plugins::ZuMox3Plugins(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3Plugins"), owner),
      m_cache(std::make_shared<ModuleCache>())
{
    QStringList folders;
    if (usesMoxSystemFolder())
        folders.append(systemModuleFolder());
    if (usesMoxUserFolder())
        folders.append(userModuleFolder());
    setFolders(folders);
}

QString ZuMox3Plugins::systemModuleFolder()
{
    // cleanPath folds doubled separators: a prefix of "/usr/" gives "/usr/lib/mox3", not
    // "/usr//lib/mox3".
    return QDir::cleanPath(ZuApplication::programFilesPath() + kSystemModuleFolder);
}

QString ZuMox3Plugins::userModuleFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + kUserModuleFolder;
}

ZuPlugin* ZuMox3Plugins::instantiate(ZuPluginDescription* description)
{
    if (!description)
        return nullptr;
    // value gives null for a path not in the map. Either branch leaves this call with one
    // reference of its own, balanced by the release at the end.
    ZuMox3PlugLoader* loader = m_cache->value(description->path());
    if (loader)
        loader->retain();
    else
        loader = new CachedLoader(description->path(), m_cache);

    ZuMox3Plugin* plugin = nullptr;
    // When the load fails, the result is null and the record's flags, architecture and version
    // stay as they were.
    if (loader->load()) {
        if (Tarvik::IPlugFactory* factory = loader->factory()) {
            auto* provider = new ZuMox3PlugProvider(this, factory);
            if (provider->setup()) {
                const Tarvik::PlugClassInfo info = provider->classInfo();
                plugin = new ZuMox3Plugin(this, loader, provider,
                                          ZuMox3PlugProvider::textOf(info.name, sizeof info.name));
            }
            // Drops this function's reference whether or not setup succeeded.
            provider->release();
        }
        // A module that loads but yields no factory, or whose setup fails, is marked not valid and
        // damaged; the two flags are set as opposites.
        description->setValid(plugin != nullptr);
        description->setDamaged(plugin == nullptr);
        description->setArchitectureType(loader->architecture());
        if (plugin)
            description->setVersion(plugin->pluginVersion());
    }
    // Comes last because the architecture is still read from the loader above.
    loader->release();
    return plugin;
}

QString ZuMox3Plugins::moduleSuffix() const
{
    // Without the dot, since walk compares it with QFileInfo::suffix, the text after the last dot.
    // The comparison is case-sensitive, so "a.b.mox3" matches and "a.MOX3" does not.
    return QStringLiteral("mox3");
}

bool ZuMox3Plugins::testModule(const QString& groupFolder, const QString& path, IZuStartupReporter* progress,
                               bool force)
{
    auto* description = new ZuMox3PluginDescription(this, QDir(groupFolder).absolutePath(), path);
    const bool passed = description->test(progress, force);
    // The record's flags decide whether it is listed, while the caller gets the result of test
    // itself.
    if (description->isValid() && !description->isDamaged()) {
        // A container is not listed itself; its sub-records are, drawn one by one until null comes
        // back.
        if (description->category() == ZuPluginDescription::kCategoryContainer) {
            while (ZuPluginDescription* sub = description->nextSubDescription())
                addDescription(sub);
        } else {
            addDescription(description);
        }
    }
    // The test's plug-in object is given up while the record is still held, then this function
    // drops its own reference.
    description->releaseInstance();
    description->release();
    return passed;
}

bool ZuMox3Plugins::checkModule(const QString& groupFolder, const QString& path)
{
    // A temporary record is enough to ask the question; nothing is added to the catalogue.
    auto* description = new ZuMox3PluginDescription(this, QDir(groupFolder).absolutePath(), path);
    const bool needed = description->needsTest();
    description->release();
    return needed;
}

bool ZuMox3Plugins::walk(const QString& folder, const std::function<void(const QFileInfo& module)>& visit)
{
    // A folder that enterFolder refuses is not listed and gives false, the same answer as an empty
    // listing.
    if (!enterFolder(folder))
        return false;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (entries.isEmpty())
        return false;
    for (const QFileInfo& entry : entries) {
        // A folder named like a module is tested, not walked.
        if (entry.suffix() != moduleSuffix()) {
            // The result for the subfolder is dropped, so a folder holding nothing but an empty
            // subfolder still gives true.
            if (entry.isDir())
                walk(entry.absoluteFilePath(), visit);
        } else if (!isExcluded(entry.fileName())) {
            visit(entry);
        }
    }
    return true;
}

bool ZuMox3Plugins::scanFolder(const QString& groupFolder, const QString& folder, ScanCount& count,
                               IZuStartupReporter* progress, bool force)
{
    // Capturing by reference is sound because walk makes its calls to the callback before it
    // returns. Three modules with one failure add 2 to passed, 1 to failed and 3 to total.
    return walk(folder, [&](const QFileInfo& module) {
        // Reported before the test, so the name is out while a slow module loads. baseName stops
        // at the first dot: "a.b.mox3" is shown as "a".
        reportProgress(progress, QStringLiteral("Scanning MOX3 Plug-In: %1").arg(module.baseName()));
        if (testModule(groupFolder, module.absoluteFilePath(), progress, force))
            ++count.passed;
        else
            ++count.failed;
        ++count.total;
    });
}

bool ZuMox3Plugins::countFolder(const QString& groupFolder, const QString& folder, ScanCount& count)
{
    // Here failed counts the modules that need a test; passed and total are left alone.
    return walk(folder, [&](const QFileInfo& module) {
        if (checkModule(groupFolder, module.absoluteFilePath()))
            ++count.failed;
    });
}

void ZuMox3Plugins::reportProgress(IZuStartupReporter* progress, const QString& text)
{
    // The UTF-8 temporary lives until report returns, so the pointer is good only during that
    // call.
    if (progress)
        progress->report(this, text.toUtf8().constData());
}
