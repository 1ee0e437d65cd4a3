#pragma once

#include "cloud/imediaclipcopy.h"
#include "cloudclientfixture.h"

#include <QObject>
#include <QStringList>
#include <mutex>

class ZuMediaProject;

// The message centre's line of a synchronisation that moved everything.
inline constexpr char kSyncComplete[] = "1: Sync Project complete.";
// Its line after a merged opening, whose saved part the service lacks
// until "Sync Project": this, the project's name and kMergedOpeningEnd.
inline constexpr char kMergedOpeningStart[] = "1: ";
inline constexpr char kMergedOpeningEnd[] = ": saved changes not in the cloud; Sync Project sends them.";

// Records what the synchronisation asks of the process object and answers
// with configurable copies.
class RecordingHost : public IMediaClipCopy
{
public:
    QString mediaSourceFile(const QString& mediaName, bool& replace) override;
    QString hostTargetFile(const QString& localPath) override;
    void mediaFileCopied(const QString& path) override;

    // A source file for a media name, and whether it replaces the local copy.
    void supply(const QString& mediaName, const QString& source, bool replace);
    // Copies of offered files go into this folder (none while empty).
    void copyInto(const QString& folder);
    QStringList offered() const;
    QStringList copied() const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, QPair<QString, bool>> m_sources;
    QString m_copyFolder;
    QStringList m_offered;
    QStringList m_copied;
};

// One member folder of a project copy and the media files its clips use.
struct SyncMember
{
    QString name;
    quint64 id = 0;
    QStringList files;
};

// A media project as the cloud document of the song holds it: owner alice,
// the id, and a member folder per member with one audio clip per file.
ZuMediaProject* makeProjectCopy(qint64 projectId, quint64 aliceId, const QList<SyncMember>& members);

// The local service with a registered owner "alice" logged in on m_client,
// a member "bob", a cloud project "song" of alice's with bob as member, and
// helpers to fill the service's store and hand project copies to the
// synchronisation.
class SyncFixture : public CloudClientFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The user id of a registered name.
    quint64 idOf(const QString& name);
    ZuMediaProject* songCopy(const QStringList& aliceFiles, const QStringList& bobFiles) const;
    // Hands a copy to the synchronisation and waits for its completion
    // message (counted from now).
    bool syncAndWait(ZuMediaProject* copy);
    // Hands a copy over and waits for the synchronisation's end, complete
    // or not (counted from now); true when it ended.
    bool syncUntilEnd(ZuMediaProject* copy);
    bool waitForMessage(const QString& message, int count = 1);
    int messageCount(const QString& message) const;

    // Paths of the song: below the service's project folder or the local one.
    QString remotePath(const QString& name) const;
    QString localPath(const QString& name) const;
    bool storeRemote(const QString& name, const QByteArray& bytes);
    bool isStored(const QString& name);
    QByteArray storedBytes(const QString& name);

public:
    // Whether the user messages ("<type>: <text>") tell of a
    // synchronisation's end: complete, or the second of the two messages
    // of one that could not move every file.
    static bool syncEnded(const QStringList& messages);
    static bool writeFileAt(const QString& path, const QByteArray& bytes);
    static QByteArray readFileAt(const QString& path);
    static QByteArray patternOf(int size, char seed);

protected:
    static bool writeFile(const QString& path, const QByteArray& bytes) { return writeFileAt(path, bytes); }
    static QByteArray readFile(const QString& path) { return readFileAt(path); }
    static QByteArray pattern(int size, char seed) { return patternOf(size, seed); }

    quint64 m_aliceId = 0;
    quint64 m_bobId = 0;
    qint64 m_projectId = 0;
    QString m_remoteFolder;
    QString m_localFolder;
    RecordingHost m_host;
    // Receives the client's signals queued, on the test's thread.
    QObject m_receiver;
    QStringList m_received;
    QStringList m_loaded;
};
