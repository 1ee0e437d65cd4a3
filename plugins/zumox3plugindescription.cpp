/*
 * Finds out whether a plug-in module is usable, from its catalogue entry while that still fits the
 * file and otherwise by loading the module. A test either reads the entry or records the module,
 * loads it and replaces the record with what the load found. The plug-in object comes from
 * ZuMox3Plugins and stays in m_instance after the test, until it is released there.
 */
#include "plugins/zumox3plugindescription.h"

#include "framework/izustartupreporter.h"
#include "plugins/host/zuplugin.h"
#include "plugins/zumox3pluginlist.h"
#include "plugins/zumox3plugins.h"

#include <QFileInfo>

namespace {

const QString kPassed = QStringLiteral("--> Passed");
const QString kFailed = QStringLiteral("--> Failed");

} // namespace

ZuMox3PluginDescription::ZuMox3PluginDescription(ZuObject* owner, const QString& groupFolder,
                                                 const QString& path)
    : ZuPluginDescription(owner, groupFolder, path)
{
    setName(QStringLiteral("ZuMox3PluginDescription"));
    // For "synth.v2.dll" the name is "synth", until createInstance() replaces it with the module's
    // own label.
    setPluginName(QFileInfo(path).baseName());
    setArchitectureType(0);
}

ZuMox3PluginDescription::~ZuMox3PluginDescription()
{
    releaseInstance();
}

QString ZuMox3PluginDescription::kindName() const
{
    return QStringLiteral("MOX3");
}

// True does not always mean that the module passed: without a list, or in an unforced test of a
// listed module whose entry is not vouched for or is out of date, nothing is tested and the answer
// is true.
bool ZuMox3PluginDescription::test(IZuStartupReporter* progress, bool force)
{
    ZuMox3PluginList* list = ZuMox3PluginList::instance();
    if (!list)
        return true;
    report(progress, QStringLiteral("Initialising %1").arg(pluginName()));
    const QString modulePath = path();
    if (!list->contains(modulePath))
        return testNewModule(progress, force);

    const bool vouched = (list->isValid(modulePath) && !list->isDamaged(modulePath)) || list->versionMatches(modulePath);
    if (!vouched && !force)
        return true;
    if (list->isUpToDate(modulePath)) {
        // The entry decides, and an entry of a module that failed or brought
        // the program down keeps it from being loaded again.
        list->readDescription(this);
        const bool usable = isValid() && !isDamaged();
        report(progress, usable ? kPassed : kFailed);
        return usable;
    }
    if (!force)
        return true;
    // A changed module is tested as a new one, marked before it loads.
    list->remove(modulePath);
    return testNewModule(progress, force);
}

bool ZuMox3PluginDescription::testNewModule(IZuStartupReporter* progress, bool force)
{
    ZuMox3PluginList* list = ZuMox3PluginList::instance();
    const QString modulePath = path();
    // Saved before the load: if the load brings the program down, this
    // entry (not valid, damaged) is what the next walk finds.
    list->addDescription(this);
    list->save();
    // Without force the module is only recorded, not loaded, and the answer is false.
    if (force && createInstance()) {
        fillFromInstance(this);
        // The record made before the load goes first: lookups such as isDamaged() use the first
        // entry of a path, so an old one left ahead of the new one would decide.
        list->remove(modulePath);
        list->addDescription(this);
        list->save();
        report(progress, kPassed);
        return true;
    }
    fillFromInstance(this);
    if (!(list->contains(modulePath) && list->isValid(modulePath) && !list->isDamaged(modulePath)))
        report(progress, kFailed);
    return false;
}

bool ZuMox3PluginDescription::needsTest()
{
    ZuMox3PluginList* list = ZuMox3PluginList::instance();
    if (!list)
        return false;
    // A forced test loads exactly the modules the entry cannot vouch for.
    return !list->contains(path()) || !list->isUpToDate(path());
}

// Saves at once. One call takes out one entry of the path.
void ZuMox3PluginDescription::removeFromCatalogue()
{
    if (ZuMox3PluginList* list = ZuMox3PluginList::instance()) {
        list->remove(path());
        list->save();
    }
}

// The pointer is cleared only when ZuMox3Plugins confirms the release, so a refused release can be
// tried again.
void ZuMox3PluginDescription::releaseInstance()
{
    ZuMox3Plugins* plugins = ZuMox3Plugins::instance();
    if (m_instance && plugins && plugins->releasePlugin(m_instance))
        m_instance = nullptr;
}

bool ZuMox3PluginDescription::createInstance()
{
    ZuMox3Plugins* plugins = ZuMox3Plugins::instance();
    m_instance = plugins ? plugins->createPlugin(this) : nullptr;
    if (m_instance)
        setPluginName(m_instance->label());
    return m_instance != nullptr;
}

bool ZuMox3PluginDescription::fillFromInstance(ZuPluginDescription* target)
{
    if (!m_instance || !target)
        return false;
    target->setInstrument(m_instance->isInstrument());
    target->setVersion(m_instance->pluginVersion());
    return true;
}

void ZuMox3PluginDescription::report(IZuStartupReporter* progress, const QString& text)
{
    // ZuMox3Plugins gets the text even when progress is null; only the direct route needs the
    // check. There the UTF-8 buffer lives just until report() returns.
    if (ZuMox3Plugins* plugins = ZuMox3Plugins::instance())
        plugins->reportProgress(progress, text);
    else if (progress)
        progress->report(ownerObject(), text.toUtf8().constData());
}
