/*
 * Sets up a cloud project shared by two accounts, with alice as owner and bob as added member, and
 * lets a test run a sync on it and watch the outcome. SetUp fills the service's store, routes the
 * client's signals into lists and asks the client for the project's remote and local folders. A
 * test then builds a project copy, hands it to the client and spins until the expected message is
 * in the list. The storage helpers go straight to the store, past the client, while the host
 * object logs the client's calls under a mutex.
 */
#include "syncfixture.h"

#include "cloudrequestlog.h"
#include "cloudstore.h"
#include "media/zumediaclip.h"
#include "audio/files/zumediafile.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "support/testwait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

using orvanta::test::spinUntil;

namespace {

constexpr char kPassword[] = "secret1";
constexpr char kProjectName[] = "song";
// The leading "0: " is the message type that SetUp's handler puts before the text, so this prefix
// matches only strings in that form.
constexpr char kIncomplete[] = "0: Sync Project incomplete: ";

} // namespace

// Gives each member a folder, but a track only if it has files, with one audio clip per file. The
// caller owns the result and gives it up with release(), as the probe in SetUp does.
ZuMediaProject* makeProjectCopy(qint64 projectId, quint64 aliceId, const QList<SyncMember>& members)
{
    auto* project = new ZuMediaProject;
    project->setName(QLatin1String(kProjectName));
    project->setOwner(QStringLiteral("alice"), aliceId);
    for (const SyncMember& member : members) {
        project->addMemberFolder(member.name, member.id);
        ZuMediaTrack* folder = project->findMemberFolder(member.name, member.id);
        if (!folder || member.files.isEmpty())
            continue;
        ZuMediaTrack* track = folder->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
        for (const QString& file : member.files)
            track->createClip(ZuMediaFile::kAudio)->setMediaFile(file);
    }
    project->setProjectId(projectId);
    return project;
}

QString RecordingHost::mediaSourceFile(const QString& mediaName, bool& replace)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_sources.constFind(mediaName);
    // With nothing supplied for this name, replace keeps the value the caller gave it.
    if (found == m_sources.constEnd())
        return mediaName;
    replace = found->second;
    return found->first;
}

QString RecordingHost::hostTargetFile(const QString& localPath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Logged before the folder is chosen, so the list holds the path as offered. With copy folder
    // "/x", "/a/b.wav" is logged and "/x/b.wav" returned; files of the same name from different
    // folders get the same target.
    m_offered.append(localPath);
    if (m_copyFolder.isEmpty())
        return localPath;
    return m_copyFolder + QLatin1Char('/') + QFileInfo(localPath).fileName();
}

void RecordingHost::mediaFileCopied(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_copied.append(path);
}

void RecordingHost::supply(const QString& mediaName, const QString& source, bool replace)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sources.insert(mediaName, qMakePair(source, replace));
}

void RecordingHost::copyInto(const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_copyFolder = folder;
}

QStringList RecordingHost::offered() const
{
    // The returned list is copied while the lock is held, so a test can read it while more paths
    // are being recorded.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_offered;
}

QStringList RecordingHost::copied() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_copied;
}

void SyncFixture::SetUp()
{
    CloudClientFixture::SetUp();
    // The local root outlives a test; each starts with an empty one.
    QDir(m_client->localRoot()).removeRecursively();
    QDir().mkpath(m_client->localRoot());
    ASSERT_TRUE(m_client->registerUser(registration(QStringLiteral("bob"))));
    ASSERT_TRUE(registerAndLogIn(QStringLiteral("alice")));
    m_aliceId = idOf(QStringLiteral("alice"));
    m_bobId = idOf(QStringLiteral("bob"));
    // idOf gives 0 when the login check fails, so a missing account stops the setup before its id
    // is used.
    ASSERT_NE(m_aliceId, 0u);
    ASSERT_NE(m_bobId, 0u);
    CloudStore& store = m_service.service().store();
    m_projectId = store.addProject(qint64(m_aliceId), QLatin1String(kProjectName));
    ASSERT_GT(m_projectId, 0);
    ASSERT_TRUE(store.addMember(m_projectId, qint64(m_bobId)));

    // The worker's signals and messages reach the test's thread queued.
    QObject::disconnect(m_client.get(), &ZuMediaProjectClient::newUserMessage, nullptr, nullptr);
    // The disconnect above drops every receiver of this signal, so it must come before this
    // connect.
    QObject::connect(m_client.get(), &ZuMediaProjectClient::newUserMessage, &m_receiver,
                     [this](const QString& text, int type) {
                         m_messages.append(QStringLiteral("%1: %2").arg(type).arg(text));
                     });
    QObject::connect(m_client.get(), &ZuMediaProjectClient::mediaFileReceived, &m_receiver,
                     [this](const QString& file) { m_received.append(file); });
    QObject::connect(m_client.get(), &ZuMediaProjectClient::mediaFileLoaded, &m_receiver,
                     [this](ZuMediaProject*, const QString& file) { m_loaded.append(file); });
    m_client->setProcessInterface(&m_host);

    // Has no media and serves only to ask for the folder names. It needs the project and user ids
    // set above, and is freed through release() rather than delete.
    std::unique_ptr<ZuMediaProject, void (*)(ZuMediaProject*)> probe(songCopy({}, {}),
                                                                      [](ZuMediaProject* p) { p->release(); });
    m_remoteFolder = m_client->remoteProjectFolder(probe.get());
    m_localFolder = m_client->localProjectFolder(probe.get());
    ASSERT_FALSE(m_remoteFolder.isEmpty());
    ASSERT_FALSE(m_localFolder.isEmpty());
}

void SyncFixture::TearDown()
{
    m_client->setProcessInterface(nullptr);
    // Read before the base TearDown, because the folder is removed only after the client has been
    // shut down.
    const QString root = m_client->localRoot();
    CloudClientFixture::TearDown();
    QDir(root).removeRecursively();
}

// Looks the user up by the MD5 hex digest of the shared password, so it finds only accounts
// registered with that one.
quint64 SyncFixture::idOf(const QString& name)
{
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(kPassword), QCryptographicHash::Md5).toHex());
    CloudUser user;
    return m_service.service().store().checkLogin(name, digest, &user) ? quint64(user.id) : 0;
}

ZuMediaProject* SyncFixture::songCopy(const QStringList& aliceFiles, const QStringList& bobFiles) const
{
    return makeProjectCopy(m_projectId, m_aliceId,
                           {{QStringLiteral("alice"), m_aliceId, aliceFiles}, {QStringLiteral("bob"), m_bobId, bobFiles}});
}

bool SyncFixture::syncAndWait(ZuMediaProject* copy)
{
    // Counted before the hand-over so that earlier syncs don't satisfy the wait: with 2
    // completions listed, it waits for a third. Other endings don't count here; syncUntilEnd
    // accepts those too.
    const int before = messageCount(QLatin1String(kSyncComplete));
    m_client->handOverSyncProject(copy, nullptr);
    return waitForMessage(QLatin1String(kSyncComplete), before + 1);
}

bool SyncFixture::syncUntilEnd(ZuMediaProject* copy)
{
    // An ending left from an earlier sync would stop the wait at once. Clearing also resets what
    // messageCount sees.
    m_messages.clear();
    m_client->handOverSyncProject(copy, nullptr);
    return spinUntil([&] { return syncEnded(m_messages); });
}

bool SyncFixture::syncEnded(const QStringList& messages)
{
    // The completion text must match in full, the incomplete one only by its prefix, and the
    // merged one by its start and end, as its middle varies.
    return std::any_of(messages.cbegin(), messages.cend(), [](const QString& message) {
        return message == QLatin1String(kSyncComplete) || message.startsWith(QLatin1String(kIncomplete))
               || (message.startsWith(QLatin1String(kMergedOpeningStart)) && message.endsWith(QLatin1String(kMergedOpeningEnd)));
    });
}

// The count is a total since the list was last cleared, not a number of new messages.
bool SyncFixture::waitForMessage(const QString& message, int count)
{
    return spinUntil([&] { return messageCount(message) >= count; });
}

int SyncFixture::messageCount(const QString& message) const
{
    return int(m_messages.count(message));
}

QString SyncFixture::remotePath(const QString& name) const
{
    return m_remoteFolder + QLatin1Char('/') + name;
}

QString SyncFixture::localPath(const QString& name) const
{
    return m_localFolder + QLatin1Char('/') + name;
}

bool SyncFixture::storeRemote(const QString& name, const QByteArray& bytes)
{
    CloudStore& store = m_service.service().store();
    const QString blob = store.newBlobPath();
    // The blob is written first, so a failed write leaves no entry in the store.
    return writeFile(blob, bytes) && store.putFile(remotePath(name), qint64(m_aliceId), blob);
}

bool SyncFixture::isStored(const QString& name)
{
    QString blob;
    qint64 size = 0;
    return m_service.service().store().file(remotePath(name), &blob, &size);
}

// An empty result can mean a missing entry or an empty file; isStored tells them apart.
QByteArray SyncFixture::storedBytes(const QString& name)
{
    QString blob;
    qint64 size = 0;
    if (!m_service.service().store().file(remotePath(name), &blob, &size))
        return QByteArray();
    return readFile(blob);
}


// Creates missing parent folders and overwrites an existing file; a short write returns false.
bool SyncFixture::writeFileAt(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray SyncFixture::readFileAt(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray SyncFixture::patternOf(int size, char seed)
{
    QByteArray bytes(size, '\0');
    // Each byte is 7 more than the last, wrapping at 256: seed 'a' gives 97, 104, 111. The pattern
    // repeats only after 256 bytes, so shifted or cut data shows up in a comparison.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}
