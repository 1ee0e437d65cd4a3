/*
 * Holds the plug-in descriptions and the plug-in objects made from them, and starts the folder
 * walks that test modules. Derived classes do the loading, testing and walking of single folders;
 * the code here keeps the lists, the record of entered folders and the settings, which are read at
 * construction and written back at destruction. Objects enter the live list in createPlugin and
 * leave it in releasePlugin or the destructor, and the insert methods act only on objects found in
 * that list.
 */
#include "plugins/zuplugins.h"

#include "framework/zusettingsstore.h"
#include "plugins/host/zuplugin.h"
#include "plugins/zuplugindescription.h"

#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QWidget>

namespace {

const char* const kEditorAlwaysOnTopKey = "plugins/editorIsAlwaysOnTop";
const char* const kUseMoxSystemFolderKey = "plugins/useMoxSystemFolder";
const char* const kUseMoxUserFolderKey = "plugins/useMoxUserFolder";
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

// Only the exact text "Yes" is true; a missing key or "yes" reads as false.
bool readFlag(const QSettings& settings, const char* key)
{
    return settings.value(QLatin1String(key)).toString() == kYes;
}

void writeFlag(QSettings& settings, const char* key, bool flag)
{
    settings.setValue(QLatin1String(key), flag ? kYes : kNo);
}

} // namespace

ZuPlugins::ZuPlugins()
    : QObject(nullptr)
{
    const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    m_editorAlwaysOnTop = readFlag(*settings, kEditorAlwaysOnTopKey);
    m_useMoxSystemFolder = readFlag(*settings, kUseMoxSystemFolderKey);
    m_useMoxUserFolder = readFlag(*settings, kUseMoxUserFolderKey);
}

ZuPlugins::~ZuPlugins()
{
    // Outright, whatever other references exist: their modules go with us.
    const QList<ZuPlugin*> live = m_live;
    // The member list is emptied before the deletions, which run over a copy, so a releasePlugin
    // call made while an object is being destroyed finds nothing and cannot release it a second
    // time.
    m_live.clear();
    for (ZuPlugin* plugin : live)
        delete plugin;
    const QList<ZuPluginDescription*> descriptions = m_descriptions;
    m_descriptions.clear();
    for (ZuPluginDescription* description : descriptions)
        description->release();

    const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    writeFlag(*settings, kEditorAlwaysOnTopKey, m_editorAlwaysOnTop);
    writeFlag(*settings, kUseMoxSystemFolderKey, m_useMoxSystemFolder);
    writeFlag(*settings, kUseMoxUserFolderKey, m_useMoxUserFolder);
    ZuSettingsStore::save(*settings);
}

void ZuPlugins::addDescription(ZuPluginDescription* description)
{
    if (!description)
        return;
    // On a duplicate path the first description stays and no reference is taken on the new one.
    for (const ZuPluginDescription* listed : qAsConst(m_descriptions)) {
        if (listed->path() == description->path())
            return;
    }
    // Matched by the release in the destructor.
    description->retain();
    m_descriptions.append(description);
}

ZuPlugin* ZuPlugins::createPlugin(ZuPluginDescription* description)
{
    // The live list stores a bare pointer and takes no reference of its own; a failed creation
    // leaves it unchanged.
    ZuPlugin* plugin = instantiate(description);
    if (plugin)
        m_live.append(plugin);
    return plugin;
}

ZuPlugin* ZuPlugins::createPluginByName(const QString& name)
{
    // Only the first match is tried: if its creation fails, null is returned even when a later
    // description has the same name.
    for (ZuPluginDescription* description : qAsConst(m_descriptions)) {
        if (description->pluginName() == name)
            return createPlugin(description);
    }
    return nullptr;
}

bool ZuPlugins::releasePlugin(ZuPlugin* plugin)
{
    // removeAll is both the test and the removal. It compares pointers only, and it comes before
    // the release so that the list no longer holds the pointer should the object be destroyed.
    // Releasing the same object twice answers false the second time.
    if (!plugin || m_live.removeAll(plugin) == 0)
        return false;
    plugin->release();
    return true;
}

ZuPlugins::ScanCount ZuPlugins::scanFolders(IZuStartupReporter* progress)
{
    ScanCount count;
    // One record serves all the folders of the walk, so a folder that is listed twice, or lies
    // inside another listed one, can be recognised by enterFolder.
    m_entered.clear();
    for (const QString& folder : qAsConst(m_folders))
        scanFolder(folder, folder, count, progress, true);
    m_entered.clear();
    // A single file's group is the absolute path of the empty folder name.
    for (const QString& path : qAsConst(m_singleFiles))
        testModule(QString(), path, progress, true);
    // Sent after the whole walk, single files included, and also when nothing was added.
    emit pluginsAdded();
    emit changed();
    return count;
}

ZuPlugins::ScanCount ZuPlugins::countModulesToTest()
{
    ScanCount count;
    // The count shares this record with scanFolders, so it must not run in the middle of a scan:
    // clearing would make the scan forget the folders it had entered.
    m_entered.clear();
    for (const QString& folder : qAsConst(m_folders))
        countFolder(folder, folder, count);
    m_entered.clear();
    return count;
}

bool ZuPlugins::isExcluded(const QString& fileName) const
{
    return m_excludedNames.contains(fileName, Qt::CaseInsensitive);
}

void ZuPlugins::setReserved(int reserved)
{
    m_reserved = reserved;
}

bool ZuPlugins::enterFolder(const QString& folder)
{
    // The canonical path is empty for a missing folder and has links resolved. A link inside /p
    // that points back to /p therefore gives /p again, which is already recorded, and the walk
    // does not circle.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || m_entered.contains(canonical))
        return false;
    m_entered.insert(canonical);
    return true;
}

QList<IZuInsertCatalogue::Entry> ZuPlugins::insertEntries() const
{
    QList<Entry> entries;
    // Invalid and disabled descriptions are listed too; the flags let the caller choose.
    for (const ZuPluginDescription* description : m_descriptions)
        entries.append(Entry{description->displayName(), description->isValid(), description->isEnabled(),
                             description->isInstrument()});
    return entries;
}

QObject* ZuPlugins::createInsert(const QString& name)
{
    return createPluginByName(name);
}

ZuAudioProcess* ZuPlugins::insertProcess(QObject* insert)
{
    // The cast reads the object, so the pointer must be null or point to a living one; the live
    // list then rules out plug-ins this catalogue does not hold.
    auto* plugin = qobject_cast<ZuPlugin*>(insert);
    return plugin && m_live.contains(plugin) ? plugin->audioProcess() : nullptr;
}

bool ZuPlugins::releaseInsert(QObject* insert)
{
    return releasePlugin(qobject_cast<ZuPlugin*>(insert));
}

QObject* ZuPlugins::openInsertEditor(QObject* insert)
{
    auto* plugin = qobject_cast<ZuPlugin*>(insert);
    QRect geometry;
    // The order matters: the editor is created before its geometry is asked for, and any failed
    // step ends in null without a window.
    if (!plugin || !m_live.contains(plugin) || !plugin->createEditor() || !plugin->editorGeometry(geometry))
        return nullptr;
    // A title that was set before is kept; only an empty one is replaced.
    if (plugin->title().isEmpty())
        plugin->setTitle(plugin->label());
    return plugin->createEditorWindow();
}

QMetaObject::Connection ZuPlugins::connectChanged(QObject* receiver, std::function<void()> slot)
{
    // With the receiver as context, the connection ends by itself when the receiver is destroyed.
    return connect(this, &ZuPlugins::changed, receiver, std::move(slot));
}
