// ZuMediaProjectClient: files and transfers. Remote files through the file
// service, the storage services a user may choose, and the quotas and
// traffic that transfers count against.
#include "cloud/zumediaprojectclient.h"

#include "cloud/zucloudprotocol.h"
#include "cloud/zumediaprojectclient_p.h"
#include "cloud/zunetfiles.h"
#include "cloud/zunetfiletransfer.h"
#include "framework/zuutilities.h"

#include <QMessageBox>

namespace {

// Both defaults apply when the server sends a negative number for the period or for a traffic
// volume. 63072000 seconds are 730 days of 86400 seconds.
constexpr quint64 kDefaultQuotaSeconds = 63072000;
constexpr quint64 kDefaultQuotaVolume = 20000000000ULL;

// Request codes of quotas, storage and traffic.
constexpr int kRequestTraffic = 8;
constexpr int kRequestVendor = 9;
constexpr int kRequestSetVendor = 10;
constexpr int kRequestQuota = 49;
constexpr int kTrafficWebspace = 2;

// reportTraffic indexes this table with its kind, so the order is fixed: kTrafficWebspace is 2 and
// must keep finding "webspace".
const char* const kTrafficKinds[] = {"uptraffic", "downtraffic", "webspace", "upandweb"};

// Fills a quota record from a "quota" element and marks it loaded.
void readQuota(const QDomElement& q, ZuMediaProjectBuddy::Quota& quota)
{
    auto number = [&q](const char* name) { return ZuCloudProtocol::numberOf(q, QLatin1String(name)); };
    const qint64 storage = number("storage");
    // A negative storage becomes 0, not a default as for the time and traffic limits below; cast
    // as it is, -1 would turn into a huge unsigned number.
    quota.storage = storage < 0 ? 0 : quint64(storage);
    quota.remainStorage = quint64(number("remainstorage"));
    const qint64 seconds = number("seconds");
    // A negative period sets both the total and the remainder to the default, and the element's
    // own remainder is not read. secondsGiven keeps apart a period the server named and one filled
    // in here.
    if (seconds < 0) {
        quota.seconds = quota.remainSeconds = kDefaultQuotaSeconds;
        quota.secondsGiven = false;
    } else {
        quota.seconds = quint64(seconds);
        quota.remainSeconds = quint64(number("remainseconds"));
        quota.secondsGiven = true;
    }
    const qint64 upstream = number("upstream");
    // The same rule holds for both traffic volumes: with upstream at -1, total and remainder each
    // become 20000000000, whatever "remainupstream" says.
    if (upstream < 0) {
        quota.upstream = quota.remainUpstream = kDefaultQuotaVolume;
    } else {
        quota.upstream = quint64(upstream);
        quota.remainUpstream = quint64(number("remainupstream"));
    }
    const qint64 downstream = number("downstream");
    if (downstream < 0) {
        quota.downstream = quota.remainDownstream = kDefaultQuotaVolume;
    } else {
        quota.downstream = quint64(downstream);
        quota.remainDownstream = quint64(number("remaindownstream"));
    }
    // From here on quota() answers from this record without a server call, until reportTraffic
    // clears the mark.
    quota.loaded = true;
}

} // namespace

// Asks the server for one user's quota. An answer without success/quota returns false and leaves
// the record untouched, so a record not yet loaded stays that way and the next quota() asks again.
bool mediaprojectclient::fetchQuota(ZuMediaProjectClient& client, quint64 userId, ZuMediaProjectBuddy::Quota& quota)
{
    const QDomElement result
        = client.call(kRequestQuota, client.payload(kRequestQuota, {QString::number(userId)}), false);
    const QDomElement q
        = result.firstChildElement(QStringLiteral("success")).firstChildElement(QStringLiteral("quota"));
    if (q.isNull())
        return false;
    readQuota(q, quota);
    return true;
}

// User id 0 stands for the logged-in account. An empty result can mean not logged in, a refused
// request or a success element without a vendor; only the refusal is reported to the user.
QString ZuMediaProjectClient::vendor(quint64 userId)
{
    if (!m_loggedIn)
        return QString();
    const quint64 id = userId == 0 ? m_userId.load() : userId;
    const QDomElement result = call(kRequestVendor, payload(kRequestVendor, {QString::number(id)}), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (!success.isNull())
        return success.firstChildElement(QStringLiteral("vendor")).text();
    reportMessage(tr("Server error: ") + ZuCloudProtocol::capServerText(lastError().text()), 0);
    return QString();
}

// Fetches the quota on first need and keeps it in the user's own record. Null means that the user
// was not found or that no quota could be had.
ZuMediaProjectBuddy* ZuMediaProjectClient::quota(quint64 userId)
{
    ZuMediaProjectBuddy* user = buddyById(userId);
    if (!user)
        return nullptr;
    ZuMediaProjectBuddy::Quota& quota = user->m_quota;
    if (quota.loaded)
        return user;
    if (!mediaprojectclient::fetchQuota(*this, userId, quota))
        return nullptr;
    return user;
}

// May call the server through quota(). A user without a quota is refused, and an exact fit passes:
// 500 bytes left allow a download of 500.
bool ZuMediaProjectClient::canDownload(quint64 userId, quint64 bytes)
{
    ZuMediaProjectBuddy* user = quota(userId);
    return user && user->m_quota.loaded && user->m_quota.remainDownstream >= bytes;
}

// An upload must fit both the traffic and the storage left: with 500 bytes of upstream but 300 of
// storage, 400 bytes are refused.
bool ZuMediaProjectClient::canUpload(quint64 userId, quint64 bytes)
{
    ZuMediaProjectBuddy* user = quota(userId);
    return user && user->m_quota.loaded && user->m_quota.remainUpstream >= bytes
        && user->m_quota.remainStorage >= bytes;
}

void ZuMediaProjectClient::reportTraffic(int kind, const QString& path, qint64 bytes)
{
    // The traffic counts against the user whose folder the path names, who need not be the one
    // logged in. A path that yields no user id is dropped.
    const quint64 owner = userIdFromFolderName(path);
    if (owner == 0 || kind < 0 || kind >= int(sizeof(kTrafficKinds) / sizeof(kTrafficKinds[0])))
        return;
    // The user records belong to the GUI thread; transfers report from theirs.
    const auto askAgain = [this, owner] {
        // The remainders are not reduced here; clearing the mark makes the next quota() fetch the
        // server's new figures.
        if (ZuMediaProjectBuddy* user = owner == m_userId ? m_ownBuddy : knownUserById(owner))
            user->m_quota.loaded = false;
    };
    if (onGuiThread())
        askAgain();
    else
        queueOnGuiThread(askAgain);
    call(kRequestTraffic,
         payload(kRequestTraffic, {QLatin1String(kTrafficKinds[kind]), QString::number(bytes), QString::number(owner)}),
         false);
}

bool ZuMediaProjectClient::changeServiceRequest(const QString& serviceName)
{
    const QDomElement result = call(kRequestSetVendor, payload(kRequestSetVendor, {serviceName}), true);
    return !result.firstChildElement(QStringLiteral("success")).isNull();
}

// The server is asked to change first and the local transferer follows; if the local step fails,
// the server is sent the old name again. Returns true also when the service is already the one in
// use.
bool ZuMediaProjectClient::changeCloudService(const QString& serviceName, const QString& displayName)
{
    if (!m_loggedIn)
        return false;
    const QString shown = displayName.isEmpty() ? serviceName : displayName;
    ZuNetfileTransfer* target = nullptr;
    for (ZuNetfileTransfer* service : qAsConst(m_storageServices)) {
        if (service->serviceName() == serviceName) {
            target = service;
            break;
        }
    }
    if (!target)
        return false;
    // This asks the server, not m_files. A failed request gives an empty name, which matches no
    // named service, so the change goes on to the checks below.
    if (vendor(0) == serviceName)
        return true;
    ZuNetfileTransfer* current = m_files->transferer();
    // Only the step from a server-managed service to one that is not is refused. Without a current
    // transferer there is nothing to compare.
    if (current && current->isServerManaged() && !target->isServerManaged()) {
        reportMessage(tr("Sorry, you can not downgrade a cloud service. You need to unregister first."), 0);
        return false;
    }
    const int answer = showWarningMessage(
        nullptr, tr("Change cloud service"),
        tr("Please note: if you already have projects, you should make sure that you have downloaded all cloud "
           "projects to your local machine. Then after the change was performed, load each local project and "
           "perform a sync operation so to upload your projects to the new cloud vendor. Are you sure you want to "
           "change the cloud service now?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    if (!changeServiceRequest(serviceName)) {
        reportMessage(tr("Server error: ") + ZuCloudProtocol::capServerText(lastError().text()), 0);
        reportMessage(tr("Error changing cloud storage, server rejects."), 0);
        return false;
    }
    if (m_files->setTransferer(target)) {
        reportMessage(tr("Cloud Service successfully changed to %1. Make sure to upload your saved projects now, "
                         "if any.")
                          .arg(shown),
                      0);
        return true;
    }
    // The server has accepted the new service but m_files has not, so the earlier name goes back
    // to keep the two in step. The result of this request is not looked at.
    if (current)
        changeServiceRequest(current->serviceName());
    return false;
}

// Measures the user's whole folder, not the given project, which only counts as present or null.
// The folder's name also tells reportTraffic whose webspace it is.
void ZuMediaProjectClient::reportWebspace(ZuMediaProject* project)
{
    if (!m_loggedIn || (!project && m_userId == 0))
        return;
    const QString folder = userFolderName(m_userId, m_userName);
    if (folder.isEmpty())
        return;
    const qint64 bytes = m_files->folderSize(folder + QLatin1Char('/'), false);
    if (bytes != 0)
        reportTraffic(kTrafficWebspace, folder, bytes);
}

bool ZuMediaProjectClient::remoteFileExists(const QString& path)
{
    return m_files->fileExists(path);
}

QStringList ZuMediaProjectClient::remoteFileNames(const QString& remoteFolder)
{
    return m_files->listFiles(remoteFolder);
}

void ZuMediaProjectClient::queueDownload(const QString& remote, const QString& local, INetFileInformer* informer)
{
    m_files->download(remote, local, informer);
}

void ZuMediaProjectClient::queueUpload(const QString& remote, const QString& local, INetFileInformer* informer)
{
    m_files->upload(remote, local, informer);
}

QByteArray ZuMediaProjectClient::downloadFile(const QString& remote)
{
    return m_files->downloadContent(remote);
}

ZuNetFiles::ContentRead ZuMediaProjectClient::readRemoteFile(const QString& remote, QByteArray* bytes)
{
    return m_files->readContent(remote, bytes);
}

bool ZuMediaProjectClient::uploadFile(const QString& remote, const QByteArray& bytes, bool named)
{
    // The content comes before the remote name here, the reverse of this method's own order.
    return m_files->uploadContent(bytes, remote, named);
}

void ZuMediaProjectClient::addStorageService(ZuNetfileTransfer* service)
{
    // Names are not checked for duplicates; changeCloudService takes the first service with a
    // matching name, so the order of adding decides.
    m_storageServices.append(service);
}

QStringList ZuMediaProjectClient::storageServiceNames() const
{
    QStringList names;
    for (ZuNetfileTransfer* service : m_storageServices)
        names.append(service->serviceName());
    return names;
}

bool ZuMediaProjectClient::isStorageServerManaged() const
{
    // Without a file service or a transferer the answer is false, so this may be asked before
    // either is set.
    ZuNetfileTransfer* storage = m_files ? m_files->transferer() : nullptr;
    return storage && storage->isServerManaged();
}
