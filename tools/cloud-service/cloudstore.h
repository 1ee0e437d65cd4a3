#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

struct sqlite3;

// One account of the service.
struct CloudUser
{
    qint64 id = 0;
    QString name;
    QString email;
    QString talents;
    QString vendor;
    QString account;
    QString meta;
    bool isPublic = true;
    // Registration time, seconds since 1970.
    qint64 created = 0;
};

// Storage and traffic allowance of an account and what is left of it.
struct CloudQuota
{
    qint64 storage = 0;
    qint64 remainStorage = 0;
    qint64 upstream = 0;
    qint64 remainUpstream = 0;
    qint64 downstream = 0;
    qint64 remainDownstream = 0;
};

// A cloud project with its owner's name.
struct CloudProject
{
    qint64 id = 0;
    qint64 ownerId = 0;
    QString ownerName;
    QString name;
    QString meta;
};

// A message waiting for its receiver's next poll.
struct CloudMessage
{
    qint64 id = 0;
    qint64 receiverId = 0;
    qint64 senderId = 0;
    int type = 0;
    QString text;
    qint64 projectId = 0;
    qint64 replyId = 0;
    // Milliseconds since 1970.
    qint64 date = 0;
};

// The friendship between a user and a buddy as the user sees it: whether
// each side has accepted and who asked (0 for nobody).
struct CloudFriendship
{
    int userLove = 0;
    int buddyLove = 0;
    qint64 initiator = 0;
};

// A chat room, of a project or of nobody's project (0).
struct CloudChat
{
    qint64 id = 0;
    QString name;
    qint64 projectId = 0;
    qint64 ownerId = 0;
};

// The service's state: accounts, sessions, projects, members, stored files
// and queued messages in SQLite, the files' contents in a blob folder beside
// the database. Every change is one transaction; every call may come from
// any thread.
class CloudStore
{
public:
    struct Options
    {
        QString stateDir;
        int hashIterations = 0;
        // Seconds of inactivity after which a session ends.
        qint64 sessionIdleSeconds = 0;
        qint64 storageLimit = 0;
        qint64 upstreamLimit = 0;
        qint64 downstreamLimit = 0;
        // Seconds since 1970; the system clock when empty.
        std::function<qint64()> clock;
    };

    enum class Status { Ok, NameTaken, EmailTaken, Failed };

    explicit CloudStore(const Options& options);
    ~CloudStore();
    CloudStore(const CloudStore&) = delete;
    CloudStore& operator=(const CloudStore&) = delete;

    // Opens or creates the database and the blob folder.
    bool open(QString* error);
    void close();
    // Drops blobs no file refers to (uploads cut short or replaced before a
    // crash). Only the service, at its start: another program opening the
    // same state would take the blobs of uploads still being written.
    void removeUnusedBlobs();

    // Accounts. The digest is the client's password digest; only a salted
    // slow hash of it is kept.
    Status addUser(const CloudUser& user, const QString& digest, qint64* id);
    // Gives the account a new password digest (hashed as addUser does).
    bool setPassword(qint64 id, const QString& digest);
    // The account when name and digest match.
    bool checkLogin(const QString& name, const QString& digest, CloudUser* user);
    bool user(qint64 id, CloudUser* user);
    // Removes the account with its sessions, projects and stored files.
    bool deleteUser(qint64 id);
    bool setPublic(qint64 id, bool isPublic);
    bool setMeta(qint64 id, const QString& meta);
    bool setVendor(qint64 id, const QString& vendor);
    bool quota(qint64 id, CloudQuota* quota);
    // Null when size bytes written at the path fit the owner's space (a
    // write is charged only what it adds to the owner's files, so one that
    // does not grow them always fits); else the error to refuse it with.
    const char* spaceFor(qint64 ownerId, const QString& path, qint64 size);
    bool addTraffic(qint64 id, qint64 upstream, qint64 downstream);
    bool setTextPair(qint64 id, const QString& first, const QString& second);
    bool textPair(qint64 id, const QString& first, QString* second);

    // Sessions with random ids and a sliding expiry.
    qint64 openSession(qint64 userId);
    // The session's user, renewing the session; 0 when unknown or expired.
    qint64 sessionUser(qint64 sessionId);
    void closeSession(qint64 sessionId);

    // Projects and their members.
    qint64 addProject(qint64 ownerId, const QString& name);
    bool addMember(qint64 projectId, qint64 userId);
    // Whether the project exists and the user owns it or is a member.
    bool projectVisible(qint64 projectId, qint64 userId);
    // Whether the user is a member of a project the owner owns.
    bool sharesProjectWith(qint64 ownerId, qint64 userId);
    // What a request does at a path: reads, or writes and deletes.
    enum class Access { Read, Write };
    // Whether the user may reach the path: everything in the user's own
    // folder; for a member, reading the owner's whole project folder and
    // writing only the project document and the member's own media
    // sub-folders ("<media folder>/<member name>/..."). Gives the user whose
    // folder holds the path (whose quota it uses).
    bool reachable(qint64 userId, const QString& path, Access access, qint64* ownerId);
    bool project(qint64 projectId, CloudProject* project);
    // The projects the user owns or is a member of, by id.
    QVector<CloudProject> projectsOf(qint64 userId);
    // Whether the owner has a project of that name.
    bool hasProjectNamed(qint64 ownerId, const QString& name);
    // Removes the project and its members (not its files).
    bool removeProject(qint64 projectId);
    bool removeMember(qint64 projectId, qint64 userId);
    QVector<qint64> members(qint64 projectId);
    bool setProjectMeta(qint64 projectId, const QString& meta);

    // Stored files. A new blob is written in full first, then takes the
    // path's place in one transaction.
    QString newBlobPath();
    // Writes a new blob whole, flushed to the disk: false (and no blob) when
    // any byte did not get there, a full disk included.
    static bool writeBlob(const QString& blobPath, const QByteArray& bytes);
    bool putFile(const QString& path, qint64 ownerId, const QString& blobPath);
    bool file(const QString& path, QString* blobPath, qint64* size);
    // Held while a change of the project's document reads, merges and
    // writes it, so changes of one document take turns.
    std::unique_lock<std::recursive_mutex> lockDocument(qint64 projectId);
    // Called on the changing thread as it asks for a project's turn (false)
    // and once it has it (true); tests hold a turn there to make changes
    // meet. Set before requests come.
    using DocumentTurnWatch = std::function<void(qint64 projectId, bool taken)>;
    void setDocumentTurnWatch(DocumentTurnWatch watch);
    // Paths of the stored files below a folder (the folder itself a path
    // prefix of whole components).
    QStringList pathsBelow(const QString& folder);
    // Removes one stored file or every file below a folder; false when
    // none was there.
    bool removeFile(const QString& path);
    bool removeBelow(const QString& folder);

    // Messages for the poll, one row per receiver; each waits until its
    // receiver acknowledges it.
    qint64 queueMessage(const CloudMessage& message);
    // One copy of the message for each receiver, all or none; the copies'
    // ids in the receivers' order (empty when nothing was queued).
    QVector<qint64> queueCopies(const CloudMessage& message, const QVector<qint64>& receivers);
    // Drops the receiver's messages up to the acknowledged id (its client
    // has stored them), then gives up to max of those still waiting, oldest
    // first; they stay until acknowledged.
    QVector<CloudMessage> pendingMessages(qint64 receiverId, qint64 acknowledgedId, int max);
    // Takes up to max waiting messages of the receiver without waiting for
    // an acknowledgement, oldest first.
    QVector<CloudMessage> takeMessages(qint64 receiverId, int max);
    // Tells the project's owner and members but the sender that the project
    // changed (a status record the receivers' clients mark the project by).
    void tellProjectChanged(qint64 projectId, qint64 senderId);

    // Social: users by name, search, online state, friendships, addresses
    // of the last log-in and chats.
    bool userByName(const QString& name, CloudUser* user);
    // Public users whose name holds the text, by id.
    QVector<qint64> searchPublicUsers(const QString& text, int max);
    // Whether the user has a live session.
    bool isOnline(qint64 userId);
    CloudFriendship friendship(qint64 userId, qint64 buddyId);
    // The user's side of the friendship; the initiator is kept from the first row.
    bool setLove(qint64 userId, qint64 buddyId, int love, qint64 initiator);
    // False when there was none.
    bool removeFriendship(qint64 userId, qint64 buddyId);
    // Users with a friendship or a request to or from the user.
    QVector<qint64> relatedUsers(qint64 userId);
    // The owner and the members of a project.
    QVector<qint64> projectPeople(qint64 projectId);
    void setAddress(qint64 userId, const QString& address);
    QString address(qint64 userId);
    qint64 addChat(const QString& name, qint64 projectId, qint64 ownerId);
    QVector<CloudChat> chats();
    bool chat(qint64 chatId, CloudChat* chat);
    bool addChatLine(qint64 chatId, const QString& text);
    // The chat's last lines, oldest first.
    QStringList chatLines(qint64 chatId, int max);

private:
    qint64 now() const;
    // Under m_mutex.
    qint64 insertMessage(const CloudMessage& message);
    QVector<CloudMessage> waitingMessages(qint64 receiverId, int max);
    bool dropMessagesUpTo(qint64 receiverId, qint64 lastId);
    QString blobFolder() const;
    void removeBlobs(const QStringList& names);

    Options m_options;
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::mutex m_documentLocksMutex;
    std::unordered_map<qint64, std::unique_ptr<std::recursive_mutex>> m_documentLocks;
    DocumentTurnWatch m_documentTurnWatch;
};
