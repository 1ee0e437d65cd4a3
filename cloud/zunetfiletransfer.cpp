/*
 * Gives storage transferers their neutral base: settings are plain fields, and the file operations
 * answer false, zero or nothing until a storage overrides them. Transfers are left to derived
 * classes, and traffic reports go through the owner to the client.
 */
#include "cloud/zunetfiletransfer.h"

#include "cloud/zumediaprojectclient.h"

#include <QObject>

ZuNetfileTransfer::ZuNetfileTransfer(QObject* owner, const QString& serviceName)
    : m_owner(owner)
    , m_serviceName(serviceName)
{
}

ZuNetfileTransfer::~ZuNetfileTransfer() = default;

QString ZuNetfileTransfer::serviceName() const
{
    return m_serviceName;
}

// cancelAll is virtual, so the storage's own version runs, with whatever waiting it does.
void ZuNetfileTransfer::stopAll()
{
    cancelAll();
}

bool ZuNetfileTransfer::isServerManaged() const
{
    return m_serverManaged;
}

void ZuNetfileTransfer::setServerManaged(bool managed)
{
    m_serverManaged = managed;
}

void ZuNetfileTransfer::setFlacConversion(bool on)
{
    m_flacConversion = on;
}

bool ZuNetfileTransfer::deleteFile(const QString&)
{
    return false;
}

QDateTime ZuNetfileTransfer::fileTime(const QString&)
{
    return QDateTime();
}

qint64 ZuNetfileTransfer::fileSize(const QString&)
{
    return 0;
}

QStringList ZuNetfileTransfer::listFiles(const QString&)
{
    return {};
}

bool ZuNetfileTransfer::fileExists(const QString&)
{
    return false;
}

bool ZuNetfileTransfer::pathQuery(const QString&)
{
    return false;
}

bool ZuNetfileTransfer::removeFolder(const QString&)
{
    return false;
}

QStringList ZuNetfileTransfer::listFolders(const QString&)
{
    return {};
}

qint64 ZuNetfileTransfer::folderSize(const QString&)
{
    return 0;
}

bool ZuNetfileTransfer::testPath(const QString&)
{
    return false;
}

void ZuNetfileTransfer::reportTraffic(int kind, const QString& path, qint64 bytes)
{
    // The QPointer turns null when the owner is destroyed, and the cast gives null then or for an
    // owner of another class; the report is dropped.
    if (auto* client = qobject_cast<ZuMediaProjectClient*>(m_owner.data()))
        client->reportTraffic(kind, path, bytes);
}
