/*
 * Holds one record of four values and carries it between its fields and the attributes of a
 * properties element. Writing and reading share one set of keys, so a new field needs a key and a
 * line in both.
 */
#include "media/zumediaprojectextensionpath.h"

namespace {

// These keys are stored in documents; after a rename, values written under the old key are no
// longer found.
const QString kPathUserName = QStringLiteral("username");
const QString kPathProjectPath = QStringLiteral("projectpath");
const QString kPathWorkingPath = QStringLiteral("workingpath");
const QString kPathProjectUniqueId = QStringLiteral("projectuniqueid");

} // namespace

ZuMediaProjectExtensionPath::ZuMediaProjectExtensionPath()
    : ZuNode(QStringLiteral("ZuMediaProjectExtensionPath"))
{
}

void ZuMediaProjectExtensionPath::setValues(const QString& userName, const QString& projectPath,
                                            const QString& workingPath, qint64 projectUniqueId)
{
    m_userName = userName;
    m_projectPath = projectPath;
    m_workingPath = workingPath;
    m_projectUniqueId = projectUniqueId;
}

bool ZuMediaProjectExtensionPath::writeProperties(QDomElement&, QDomElement& properties)
{
    writeStringAttribute(properties, kPathUserName, m_userName);
    writeStringAttribute(properties, kPathProjectPath, m_projectPath);
    writeStringAttribute(properties, kPathWorkingPath, m_workingPath);
    writeLongLongAttribute(properties, kPathProjectUniqueId, m_projectUniqueId);
    return true;
}

bool ZuMediaProjectExtensionPath::readProperties(const QDomElement&, const QDomElement& properties)
{
    // Each field is overwritten, so nothing set earlier survives a read. An absent attribute falls
    // back to an empty string or 0 and does not fail the load.
    m_userName = readStringAttribute(properties, kPathUserName, QString());
    m_projectPath = readStringAttribute(properties, kPathProjectPath, QString());
    m_workingPath = readStringAttribute(properties, kPathWorkingPath, QString());
    m_projectUniqueId = readLongLongAttribute(properties, kPathProjectUniqueId, 0);
    return true;
}
