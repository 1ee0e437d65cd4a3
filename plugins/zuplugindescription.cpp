/*
 * Supplies the format-independent parts of a plug-in record: the shown name, the file size and
 * do-nothing defaults for test instances and sub-records.
 */
#include "plugins/zuplugindescription.h"

#include <QFileInfo>

namespace {

// Names whose vendor name says less than the module's own.
const char* const kOwnNameMarks[] = {"Absynth", "Reaktor", "Kontakt"};
const QString kShellMark = QStringLiteral("shell");

} // namespace

ZuPluginDescription::ZuPluginDescription(ZuObject* owner, const QString& groupFolder, const QString& path)
    : ZuObject(QStringLiteral("ZuPluginDescription"), owner),
      m_path(path),
      m_groupFolder(groupFolder)
{
}

QString ZuPluginDescription::displayName() const
{
    QString shown;
    // A plug-in name that contains the vendor's name gives way to it: "Foo x64" with vendor name
    // "Foo" shows "Foo". An empty vendor name is contained in any text, so it also lands here and
    // the check below restores the plug-in name.
    if (m_pluginName.contains(kShellMark, Qt::CaseInsensitive) || m_pluginName.contains(m_vendorPluginName))
        shown = m_vendorPluginName;
    else
        shown = m_pluginName;
    if (shown.isEmpty())
        shown = m_pluginName;
    // Tests the text chosen so far, so a marked vendor name is swapped back for the plug-in name.
    for (const char* mark : kOwnNameMarks) {
        if (shown.contains(QLatin1String(mark), Qt::CaseInsensitive))
            shown = m_pluginName;
    }
    return shown;
}

qint32 ZuPluginDescription::fileSize() const
{
    const QFileInfo info(m_path);
    return info.exists() ? static_cast<qint32>(info.size()) : 0;
}

void ZuPluginDescription::releaseInstance() {}

ZuPluginDescription* ZuPluginDescription::nextSubDescription()
{
    return nullptr;
}
