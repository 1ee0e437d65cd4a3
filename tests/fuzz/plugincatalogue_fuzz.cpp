// Plug-in catalogue files: any bytes read without a crash; what is not a
// catalogue is kept aside, and the document then has its root, answers
// about every path it names and records a new module; what it saves, with
// a name made of the input's UTF-16 units, reads back whole and exactly.
#include "framework/zuutilities.h"
#include "plugins/zumox3plugindescription.h"
#include "plugins/zumox3pluginlist.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Names of this many UTF-16 units at most.
constexpr size_t kMaxNameUnits = 64;

QTemporaryDir* s_data = nullptr;
QString s_module;

} // namespace

extern "C" void orvantaFuzzSetUp()
{
    // The catalogue lives in the application data folder: a private one.
    s_data = new QTemporaryDir;
    qputenv("XDG_DATA_HOME", s_data->path().toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvanta"));
    s_module = s_data->filePath(QStringLiteral("module.mox3"));
    QFile module(s_module);
    if (module.open(QIODevice::WriteOnly))
        module.write("module");
    std::atexit([] {
        delete s_data;
        s_data = nullptr;
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = appDataPath64() + QStringLiteral("/Mox3Plugins.xml");
    QFile::remove(file + QStringLiteral(".bad"));
    {
        QFile catalogue(file);
        if (!catalogue.open(QIODevice::WriteOnly))
            return 0;
        catalogue.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    auto* list = new ZuMox3PluginList(nullptr);
    if (list->document()->firstChildElement(QStringLiteral("Mox3Plugins")).isNull())
        std::abort(); // a file that is no catalogue is set aside, never kept rootless

    const QDomNodeList elements = list->document()->elementsByTagName(QStringLiteral("Plugin"));
    QStringList paths{s_module};
    for (int i = 0; i < elements.count() && i < 16; ++i)
        paths.append(elements.item(i).toElement().attribute(QStringLiteral("path")));
    for (const QString& path : paths) {
        auto* description = new ZuMox3PluginDescription(nullptr, QString(), path);
        list->readDescription(description);
        list->contains(path);
        list->isValid(path);
        list->isDamaged(path);
        list->isUpToDate(path);
        list->versionOf(path);
        list->hasSubDescription(description, 0);
        list->readSubDescription(0, description, description);
        description->displayName();
        description->release();
    }
    while (list->contains(s_module))
        list->remove(s_module);
    std::u16string units(std::min<size_t>(size / sizeof(char16_t), kMaxNameUnits), u'\0');
    std::memcpy(&units[0], data, units.size() * sizeof(char16_t));
    const QString name = QString::fromUtf16(units.data(), int(units.size()));
    auto* module = new ZuMox3PluginDescription(nullptr, QString(), s_module);
    module->setPluginName(name);
    module->setVendorPluginName(name);
    list->addDescription(module);
    if (!list->contains(s_module))
        std::abort();
    if (!list->save())
        std::abort();
    module->release();
    list->release();

    QFile::remove(file + QStringLiteral(".bad"));
    auto* reread = new ZuMox3PluginList(nullptr);
    if (QFile::exists(file + QStringLiteral(".bad")))
        std::abort(); // its own document did not read whole
    auto* copy = new ZuMox3PluginDescription(nullptr, QString(), s_module);
    // An empty name leaves the file's base name in place.
    if (!reread->readDescription(copy) || (!name.isEmpty() && copy->pluginName() != name)
        || copy->vendorPluginName() != name)
        std::abort();
    copy->release();
    reread->remove(s_module);
    reread->release();
    return 0;
}
