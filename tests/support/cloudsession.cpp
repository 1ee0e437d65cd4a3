/*
 * Runs a cloud service inside the test process and fills its store with the users, project and
 * profile that tests start from. A session is handed out once start() and then seed() have
 * succeeded; instance() keeps one for the program, while makeOwn() builds another for each caller.
 * The ids recorded while seeding serve later lookups and tell the seeded project from added ones
 * during cleanup. Clients get the service's address directly from makeClient() or through the
 * registry key. Request counts come from the service's own log.
 */
#include "support/cloudsession.h"

#include "cloudrequestlog.h"

#include "cloud/zucloudservicekey.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessages.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "cloudtestservice.h"
#include "platform/zuregistry.h"
#include "support/friendsworld.h"
#include "support/testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTimerEvent>
#include <gtest/gtest.h>

#include <memory>

namespace orvanta::test {

namespace {

// Requests wait for TLS handshakes under the sanitizers on a busy machine.
constexpr int kLogInTimeoutMs = 60000;
constexpr char kStorage[] = "AWS";
constexpr char kAccount[] = "standard";

// The store is given the password as 32 lower-case hexadecimal digits of its MD5 hash, while
// logIn() hands the plain password to the client.
QString digestOf(const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Holder of the program's session, returned by reference so that instance() can fill it. The
// session lives until the program's statics are destroyed.
std::unique_ptr<CloudSession>& session()
{
    static std::unique_ptr<CloudSession> s;
    return s;
}

} // namespace

CloudSession::CloudSession()
    : m_service(std::make_unique<CloudTestService>())
{
}

CloudSession::~CloudSession() = default;

CloudSession* CloudSession::instance()
{
    std::unique_ptr<CloudSession>& s = session();
    // A failed start leaves the holder null, so the next call tries again.
    if (!s)
        s = makeOwn();
    return s.get();
}

std::unique_ptr<CloudSession> CloudSession::makeOwn()
{
    // The constructor is private, which std::make_unique can't reach.
    std::unique_ptr<CloudSession> made(new CloudSession);
    if (!made->start() || !made->seed())
        return nullptr;
    return made;
}

CloudService& CloudSession::service()
{
    return m_service->service();
}

qint64 CloudSession::userId(const QString& name) const
{
    if (name == QLatin1String(kAlice))
        return m_aliceId;
    if (name == QLatin1String(kBob))
        return m_bobId;
    // No seeded user has this id: a name other than the two seeded ones gives 0.
    return 0;
}

QString CloudSession::password(const QString& name)
{
    return name + QStringLiteral("-secret");
}

QString CloudSession::aliceMeta()
{
    return storedMeta({{QStringLiteral("city"), QLatin1String(kAliceCity)}});
}

// Counts over the log as it stands, for all clients that used the tag. To check one action,
// compare two calls: 3 before and 4 after means one more success.
int CloudSession::successes(const QString& tag)
{
    int count = 0;
    const QVector<CloudRequestLog::Entry> entries = service().log().entries();
    for (const CloudRequestLog::Entry& entry : entries) {
        if (entry.request == tag && entry.outcome == QLatin1String("success"))
            ++count;
    }
    return count;
}

int CloudSession::requests(const QString& tag)
{
    int count = 0;
    const QVector<CloudRequestLog::Entry> entries = service().log().entries();
    for (const CloudRequestLog::Entry& entry : entries)
        count += entry.request == tag ? 1 : 0;
    return count;
}

std::unique_ptr<ZuMediaProjectClient> CloudSession::makeClient()
{
    auto client = std::make_unique<ZuMediaProjectClient>(nullptr, QStringList{service().serviceAddress()},
                                                         service().port(), QStringLiteral("cova"));
    client->setTimeout(kLogInTimeoutMs);
    return client;
}

void CloudSession::dropAddedProjects()
{
    CloudStore& store = service().store();
    for (qint64 user : {m_aliceId, m_bobId}) {
        // Bob's list is fetched after alice's projects have been removed, so a project listed for
        // both isn't removed a second time.
        for (const CloudProject& project : store.projectsOf(user)) {
            if (project.id != m_projectId) {
                EXPECT_TRUE(store.removeProject(project.id)) << qPrintable(project.name);
            }
        }
    }
    // The projects folders stay, as a client that once listed them leaves them.
    const std::unique_ptr<ZuMediaProjectClient> client = makeClient();
    for (const char* name : {kAlice, kBob}) {
        const QString folder = client->localProjectsFolder(QLatin1String(name));
        // An empty path must not reach QDir, which would take it for the current directory and
        // have its subfolders deleted. The seeded project's local folder goes as well, although
        // that project stays on the service.
        const QFileInfoList projects = folder.isEmpty() ? QFileInfoList()
            : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& project : projects)
            QDir(project.filePath()).removeRecursively();
    }
}

bool CloudSession::writeServiceKey()
{
    // The first arg() call fills the three texts in one pass and leaves %4, which the second fills
    // with the port.
    const QString key = QStringLiteral("[%1]\nPrimary=%2\nFallback=%3\nPort=%4\n")
                            .arg(QLatin1String(ZuCloudServiceKey::kKeyPath), service().serviceAddress(),
                                 service().refusedAddress())
                            .arg(service().port());
    if (!appendToUserRegistry(key.toUtf8()))
        return false;
    // The order matters: the appended text must be loaded before the service key is first read,
    // because a key read earlier keeps its old values and the port check below fails.
    ZuRegistry::reloadSystem();
    const ZuCloudServiceKey& read = ZuCloudServiceKey::instance();
    EXPECT_EQ(read.port(), service().port()) << "the service key was read before the session named its service";
    // value(0) gives an empty string for an empty address list, so a key without addresses yields
    // false.
    return read.port() == service().port()
        && read.serverAddresses().value(0) == service().serviceAddress();
}

bool CloudSession::start()
{
    return m_service->start();
}

bool CloudSession::seed()
{
    CloudStore& store = service().store();
    const auto addUser = [&store](const char* name, qint64* id) {
        CloudUser user;
        user.name = QLatin1String(name);
        user.email = user.name + QStringLiteral("@example.org");
        user.vendor = QLatin1String(kStorage);
        user.account = QLatin1String(kAccount);
        const bool added = store.addUser(user, digestOf(password(user.name)), id) == CloudStore::Status::Ok;
        EXPECT_TRUE(added) << name;
        return added;
    };
    // Both ids must be known before the links, the project and the profile can be stored.
    if (!addUser(kAlice, &m_aliceId) || !addUser(kBob, &m_bobId))
        return false;
    // Each call stores one direction, so friendship both ways takes two.
    const bool friends = store.setLove(m_aliceId, m_bobId, 1, m_aliceId) && store.setLove(m_bobId, m_aliceId, 1, m_aliceId);
    m_projectId = store.addProject(m_aliceId, QLatin1String(kProjectName));
    // A project id that isn't positive means the project was not added, and then no member is
    // either.
    const bool project = m_projectId > 0 && store.addMember(m_projectId, m_bobId);
    const bool meta = store.setMeta(m_aliceId, aliceMeta());
    EXPECT_TRUE(friends && project && meta) << "seeding the cloud session";
    return friends && project && meta;
}

bool logIn(ZuMediaProjectClient* client, const QString& name)
{
    if (!client)
        return false;
    // Set here too, for clients that did not come from makeClient().
    client->setTimeout(kLogInTimeoutMs);
    return client->login(name, CloudSession::password(name));
}

void pollOnce(ZuMediaProjectClient* client)
{
    if (!client)
        return;
    // Uploads still waiting are sent first, as a running request would make the client skip the
    // poll.
    if (auto* store = static_cast<QObject*>(client)->findChild<ZuNetMessages*>())
        store->flushUploads();
    // Passes the client the event that its own poll timer would cause, so the poll runs at once,
    // without waiting for the interval or an event loop.
    QTimerEvent poll(client->pollTimerId());
    client->timerEvent(&poll);
}

} // namespace orvanta::test
