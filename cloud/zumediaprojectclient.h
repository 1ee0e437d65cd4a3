#pragma once

#include "cloud/inetfileinformer.h"
#include "cloud/zuhostaddress.h"
#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zunetfiles.h"
#include "framework/ieventthreadaction.h"
#include "framework/zunode.h"
#include "framework/zuvaluecontainer.h"

#include <QDateTime>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QSslError>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class IMediaClipCopy;
class QGuiValue;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QSettings;
class QTimerEvent;
class ZuCryptor;
class ZuEventThread;
class ZuFileNameValidator;
class ZuMediaProject;
class ZuMediaProjectBuddy;
class ZuMediaProjectProperties;
class ZuNetChat;
class ZuNetMessage;
class ZuNetMessages;
class ZuNetValidator;
class ZuNetfileTransfer;
class ZuProgressHandler;

// The one object through which the system talks to the cloud service: a
// node and value container whose operations block their calling thread
// until the request thread has the reply. Views call it on the GUI thread;
// the synchronisation and transfer threads call the request engine too.
class ZuMediaProjectClient : public ZuNode,
                             public ZuValueContainer,
                             public IEventThreadAction,
                             public INetFileInformer
{
    Q_OBJECT

public:
    // Value ids.
    enum ValueId {
        kCreateProject = 0, kDeleteProject = 1, kDownloadProject = 2, kUploadProject = 3, kSaveProject = 4,
        kLoadProject = 5, kLocalCloudProject = 6, kBuddyState = 7, kChatBuddies = 8, kSearchBuddies = 9,
        kVideoBuddies = 10, kAudioBuddies = 11, kCamBuddies = 12, kVConBuddies = 13, kInviteBuddy = 14,
        kBuddies = 15, kMe = 16, kLogin = 17, kLogout = 18, kForgetUserPassword = 19, kCreateUser = 20,
        kDeleteUser = 21, kBusy = 22, kCallBuddy = 23, kProjectRemoveBuddy = 24
    };

    // What the registering views fill in.
    struct RegisterInfo
    {
        QString userName;
        QString password;
        QString email;
        QString talents;
        QString cloudService;
    };

    // One queued request; the queue and the waiting caller share it.
    class Request;

    static constexpr int kPollIntervalMs = 1997;
    static constexpr int kDefaultTimeoutMs = 10000;
    static constexpr int kDefaultPort = 443;

    ZuMediaProjectClient(ZuNode* owner, const QStringList& serverAddresses, int port, const QString& serviceTag);
    // Stops the threads first (stopThreads).
    ~ZuMediaProjectClient() override;

    // Starts the request threads now rather than with the first request;
    // the request thread reads the TLS trust store meanwhile, so the first
    // request finds it read. Call once the client is fully built.
    void prepareRequests();

    // Logs out and ends every thread of the client (requests, the
    // synchronisation, transfers and the message store's): the threads call
    // into the client, a subclass's part too, so they end before any part
    // of it goes. Its owner calls it before releasing the client, a
    // subclass's destructor first of all. Requests fail at once afterwards.
    // GUI thread; a second call does nothing.
    void stopThreads();

    // Account and session.
    virtual bool registerUser(const RegisterInfo& info);
    virtual bool unregisterUser();
    // The forgotten-password operation: the service has none, so it sends
    // nothing and answers false.
    virtual bool sendNewPassword();
    virtual QString cleanUserName(const QString& text);
    virtual ZuNetValidator* userNameValidator() const;
    virtual bool login(const QString& userName, const QString& password);
    virtual void logout();
    virtual bool isLoggedIn() const;
    virtual void setUserName(const QString& name);
    virtual QString nameOfBuddy(quint64 userId);
    virtual quint64 userId() const;
    virtual bool isPublic() const;
    virtual bool setPublic(bool on);
    virtual ZuMediaProjectBuddy* buddyByName(const QString& name);
    virtual ZuMediaProjectBuddy* buddyById(quint64 userId);
    virtual bool setUserMeta(const QString& text);
    virtual QString userMeta(quint64 userId);
    virtual bool sendTextPair(const QString& first, const QString& second);
    virtual QString token(const QString& name, quint64 userId);
    virtual bool canUpload(quint64 userId, quint64 bytes);
    virtual bool canDownload(quint64 userId, quint64 bytes);
    virtual ZuMediaProjectBuddy* quota(quint64 userId);
    virtual void location(QString& country, QString& city);

    // Users.
    virtual QList<ZuMediaProjectBuddy*> buddies();
    virtual QList<ZuMediaProjectBuddy*> projectBuddies(quint64 projectId);
    virtual QList<ZuMediaProjectBuddy*> projectBuddiesOfProject(ZuMediaProject* project);
    virtual QList<ZuMediaProjectBuddy*> searchUsers(const QString& text);
    virtual QList<ZuMediaProjectBuddy*> searchUsersList() const;
    virtual QString lastSearchText() const;
    virtual ZuMediaProjectBuddy* buddyInList(quint64 userId);
    virtual QString buddyNameInList(quint64 userId);
    virtual bool isUserOnline(quint64 userId);
    virtual void requestPeerAddress(ZuMediaProjectBuddy* buddy);
    virtual QString userAudioFileName(quint64 userId);

    // Projects.
    virtual QList<ZuMediaProjectProperties*> cloudProjects();
    virtual QList<ZuMediaProjectProperties*> localProjects();
    virtual QByteArray cloudProjectDocument(quint64 projectId);
    virtual void clearLocalProjectRecords();
    virtual ZuMediaProjectProperties* localProjectById(quint64 projectId);
    virtual ZuMediaProjectProperties* cloudProjectById(quint64 projectId);
    virtual ZuMediaProject* downloadProject(ZuMediaProjectProperties* record, ZuProgressHandler* progress);
    // "Open Project": as downloadProject, unless the local copy holds saved
    // work the service has not taken (its file changed since the client
    // last wrote the cloud document there, or the client never did): then
    // that copy opens with the other members' parts of the cloud document.
    virtual ZuMediaProject* openCloudProject(ZuMediaProjectProperties* record, ZuProgressHandler* progress);
    virtual bool syncProject(ZuMediaProject* project, ZuProgressHandler* progress);
    // Whether a synchronisation's media phase runs or waits to start.
    bool isSynchronising();
    virtual ZuMediaProject* createProject(const QString& name);
    virtual QString cleanProjectName(const QString& text);
    virtual QString cleanFileName(const QString& text);
    virtual ZuNetValidator* projectNameValidator() const;
    virtual ZuFileNameValidator* fileNameValidator() const;
    virtual ZuNetValidator* textValidator() const;
    virtual bool backupProject(ZuMediaProject* project);
    virtual bool saveCurrentProject();
    virtual void stopSync();
    // One more pass of the running media synchronisation.
    virtual void requestSync();
    virtual quint64 openProjectCloudId();
    virtual bool setCloudProjectMeta(const QString& text, quint64 projectId);
    virtual QString cloudProjectMeta(quint64 projectId);
    virtual QString projectAudioFileName(quint64 projectId);
    virtual qint64 cloudProjectSize(quint64 projectId, bool askAgain);

    // Messages.
    virtual QList<ZuNetMessage*> receivedMessages();
    virtual QList<ZuNetMessage*> sentMessages();
    // Carries out the message's action (types 1 and 2: sends it) and keeps
    // it as sent; true when that worked. Ownership passes to the client.
    virtual bool handleMessage(ZuNetMessage* message, bool act);
    // Request 35: the message goes out; it takes the service's date and id.
    virtual bool sendMessage(ZuNetMessage* message);
    virtual bool removeMessages(int type, const QString& text, qint64 date, bool inReceived, bool inSent);
    virtual bool removeMessageById(quint64 messageId, bool inReceived, bool inSent);
    virtual bool clearMessages(bool received, bool sent);

    // Local and remote folders.
    virtual QString localUserFolderOf(quint64 userId);
    virtual QString localUserFolder(const QString& userName);
    virtual QString localProjectsFolder(const QString& userName);
    virtual QString localProjectFolderById(quint64 projectId);
    virtual QString localProjectFolder(ZuMediaProjectProperties* record);
    virtual QString localProjectFolder(ZuMediaProject* project);
    virtual QString localProjectFile(ZuMediaProjectProperties* record);
    virtual QString localProjectFile(ZuMediaProject* project);
    virtual QString localInboxFile();
    virtual QString localOutboxFile();
    virtual QString userFolderName(quint64 userId, const QString& userName);
    virtual quint64 userIdFromFolderName(const QString& folderName);
    virtual QString remoteProjectFile(ZuMediaProject* project);
    virtual QString remoteProjectFile(ZuMediaProjectProperties* record);
    virtual QString remoteProjectFolder(ZuMediaProjectProperties* record);
    virtual QString remoteProjectFolderById(quint64 projectId);
    virtual QString remoteProjectFolder(ZuMediaProject* project);
    virtual QStringList remoteUserMediaFiles(quint64 projectId, quint64 userId);
    virtual QStringList remoteMediaFiles(const QString& remoteFolder);
    virtual QString remoteInboxFile();
    virtual QString remoteOutboxFile();
    virtual bool remoteFileExists(const QString& path);
    virtual QStringList remoteFileNames(const QString& remoteFolder);
    virtual void queueDownload(const QString& remote, const QString& local, INetFileInformer* informer);
    virtual void queueUpload(const QString& remote, const QString& local, INetFileInformer* informer);
    virtual void reportTraffic(int kind, const QString& path, qint64 bytes);

    // Services and the engine.
    // Returns only once a call into the previous interface has ended.
    virtual void setProcessInterface(IMediaClipCopy* process);
    IMediaClipCopy* processInterface() const;
    virtual void setServicePath(const QString& path);
    virtual QUrl requestUrl(const QString& tag) const;
    virtual void addStorageService(ZuNetfileTransfer* service);
    virtual QString vendor(quint64 userId);
    virtual QStringList storageServiceNames() const;
    virtual bool changeCloudService(const QString& serviceName, const QString& displayName);
    virtual bool isStorageServerManaged() const;
    virtual qint64 sessionId() const;
    virtual void setTimeout(int ms);
    virtual void setProgressHandler(ZuProgressHandler* handler);
    virtual ZuProgressHandler* progressHandler() const;
    virtual void abortRequest();
    // Names of the caller thread's next transfers, for progress texts.
    virtual void setUploadName(const QString& name);
    virtual void setDownloadName(const QString& name);
    // The reply element of the request code's tag, or null after the
    // failure was reported.
    virtual QDomElement call(int code, const QString& payload, bool reportServiceError);
    virtual QDomElement submitPreparedRequest(const QNetworkRequest& request, QIODevice* body, const QString& tag);
    virtual void reportMessage(const QString& text, int type);
    // Settings whose failed save the status line names, once per kind
    // until a save of that kind succeeds again.
    enum class SettingsKind { LogInChoices, LocalRoot, LocalCopyNote };
    // Saves the settings (ZuSettingsStore::save); a failure reaches the
    // status line with the system's reason, from any thread.
    bool saveSettings(QSettings& settings, SettingsKind kind);
    virtual void showStatus(const QString& text);
    virtual void setExpectedDownloadSize(quint64 bytes);
    virtual quint64 expectedDownloadSize() const;
    virtual void setProgressDisplay(bool on);

    // Chats and peers.
    virtual quint64 createChat(const QString& name, quint64 projectId);
    virtual bool postChatLine(quint64 chatId, const QString& text);
    virtual QStringList chatEntries(quint64 chatId, int count);
    virtual QList<ZuNetChat*> chats();
    virtual ZuNetChat* chatById(quint64 chatId);
    virtual ZuHostAddress* hostAddress();
    virtual void repeatPeerAddressRequest(quint64 userId);
    virtual void clearPeer();
    virtual QString payloadTemplate(int code) const;
    virtual QString requestTag(int code) const;
    virtual QByteArray downloadFile(const QString& remote);
    // Named: see ZuNetFiles::uploadContent.
    virtual bool uploadFile(const QString& remote, const QByteArray& bytes, bool named = true);
    virtual bool connectBuddy(quint64 userId, const QString& text);
    virtual bool removeBuddy(quint64 userId, const QString& text);
    virtual bool deleteProject(quint64 projectId, const QString& text);
    virtual bool deleteProjectOf(ZuMediaProject* project, const QString& text);
    virtual bool addProjectMember(ZuMediaProject* project, ZuMediaProjectBuddy* buddy, const QString& text);
    virtual bool removeProjectMember(quint64 projectId, quint64 userId, const QString& text);
    virtual ZuMediaProject* openLocalProject(ZuMediaProjectProperties* record, ZuProgressHandler* progress);

    // Non-virtual helpers of the engine and session.
    // A template of the code filled with the values (see ZuCloudProtocol::fillTemplate).
    QString payload(int code, const QStringList& values) const;
    QDomElement postForm(const QString& tag, const QString& payload, bool reportServiceError);
    bool loginToServer(const QString& userName, const QString& password, bool& connectionFailed);
    void afterLoginCheck();
    bool changeServiceRequest(const QString& serviceName);
    void clearUsers();
    void clearCloudProjects();
    void resetSyncState();
    // Hands a loaded copy of a cloud project to the synchronisation thread,
    // which owns it from then on, and wakes the thread. After a merged
    // opening the copy holds saved work the service lacks, and its end says
    // so in place of "complete".
    void handOverSyncProject(ZuMediaProject* copy, ZuProgressHandler* progress, bool mergedOpening = false);
    // The synchronisation's worker steps (synchronisation thread).
    void transferFinished(const QString& remote, const QString& local, bool isUpload, const QString& message);
    bool syncInterrupted();
    void removeUnusedLocalMediaFiles(ZuMediaProject* project);
    bool removeUnusedRemoteMediaFiles(const QString& localFolder, const QStringList& used,
                                      const QStringList& stored);
    // Folder below a project's local folder that takes unused local media.
    static QString trashFolderName();
    void reportWebspace(ZuMediaProject* project);
    void setUserOnline(quint64 userId, bool online);
    // Reads the buddy list again (the log-in reads it once): users it no
    // longer names lose their friendship. False when the request failed.
    bool refreshBuddies();
    // What received messages change in the client's lists: friendship
    // notices read the buddies again, project invitations the new projects,
    // each once however many messages came.
    void followReceivedMessages(const QList<ZuNetMessage*>& messages);
    // Asks for the project list again and appends the projects it lacks.
    void fetchNewCloudProjects();
    ZuMediaProjectBuddy* knownUserById(quint64 userId) const;
    // Requests 33 and 34; the record of a "userinfo" reply. noSuchUser
    // tells a service that knows no such user from a request that failed.
    ZuMediaProjectBuddy* userInfoById(quint64 userId, bool* noSuchUser = nullptr);
    ZuMediaProjectBuddy* userInfoByName(const QString& name);
    ZuMediaProjectBuddy* readUserInfo(const QDomElement& result);

    // Bytes of a remote file, telling a missing file from a failed read.
    ZuNetFiles::ContentRead readRemoteFile(const QString& remote, QByteArray* bytes);

    // The last reply, "success" and "error" element of the calling
    // thread's last request.
    QByteArray lastReply() const;
    QDomElement lastSuccess() const;
    QDomElement lastError() const;
    // The server base addresses and the one the last log-in attempt used.
    QStringList serverAddresses() const;
    QString currentBaseAddress() const;
    QString account() const;
    QString userName() const;
    QString localRoot() const;
    int errorCount() const;
    int pollTimerId() const;
    bool isBusy() const;
    // The request thread's network manager (for its TLS configuration).
    QNetworkAccessManager* networkManager() const;
    // Sets the project file suffix of every client (".mediaprj").
    static void setProjectFileSuffix(const QString& suffix);
    static QString projectFileSuffix();

    // Projects and local folder.
    ZuMediaProjectProperties* cloudProjectByIdFetched(quint64 projectId);
    bool uploadProject(ZuMediaProject* project);
    // Before another project takes the open one's place: unsaved changes of
    // the open project go to its file, which opening it again reads
    // (openCloudProject); the service hears of them at "Sync Project".
    // A file removed from outside, or a write that fails, brings the
    // question, whose No goes on without saving. False on its Cancel or a
    // failed Yes: the open project must stay open.
    bool keepOpenProjectChanges(ZuMediaProject* replacement);
    void updateCloudRecord(ZuMediaProject* project);
    QByteArray downloadProjectFile(ZuMediaProjectProperties* record);
    // Whether a member folder was added.
    bool addMembersToProject(ZuMediaProject* project);
    // Project id 0: every project.
    void dropProjectMember(quint64 userId, quint64 projectId);
    void startMediaSync(ZuMediaProject* project, ZuProgressHandler* progress);
    QStringList localMediaFiles(ZuMediaProject* project);
    QStringList mediaFilesInFolder(const QString& folder);
    // Removes the local copy of a project gone from the cloud, after asking when ask is set.
    void removeLocalCopy(ZuMediaProjectProperties* record, bool ask);
    // What a removal of a project folder keeps: the kept copies of project
    // files in it (".saved-by-…", ".unreadable…", ".before-sync…" beside a
    // project file), sorted, then the media files in it those copies use.
    static QStringList keptFilesIn(const QString& folder);
    // Whether the file's name is that of a kept copy.
    static bool isKeptCopy(const QString& path);
    // Removes a project folder with everything in it but what keptFilesIn
    // names, which stays in it. False when something stayed that should
    // have gone.
    static bool removeProjectFolder(const QString& folder);
    // The lines a removal's question adds for the kept files that stay
    // (empty without any).
    static QString keptFilesNote(const QStringList& kept);
    // The time backups are named after (UTC); the system clock when unset.
    void setClock(const std::function<QDateTime()>& clock);

    // INetFileInformer.
    void fileTransferred(const QString& remote, const QString& local, bool isUpload,
                         const QString& message) override;

signals:
    void loginChanged();
    void aboutToLogOut();
    void newUserMessage(QString message, int type);
    void messageReceived(ZuNetMessage* message);
    void messageSent(ZuNetMessage* message);
    void userListChanged();
    void buddiesListChanged();
    void projectBuddiesListChanged();
    void searchUsersListChanged();
    void cloudProjectsChanged();
    void localProjectsChanged();
    void projectAboutToBeUploaded();
    void onlineStateChanged(QString buddyName);
    void mediaFileLoaded(ZuMediaProject* project, QString localFileName);
    void invitation(QString buddyName, qulonglong buddyId, bool accepted);
    void cloudProjectIsDirty(qulonglong projectId);
    void mediaFileReceived(QString localFileName);
    void cloudProjectSizeChanged(qulonglong projectId, qulonglong projectSize);

public slots:
    void timerEvent(QTimerEvent* e) override;
    void projectChanged(ZuMediaProject* project);
    void localProjectDeleted(QString fileName);
    void valueChanged(QGuiValue* value);
    void sslErrors(QNetworkReply* reply, QList<QSslError> errors);
    void serverProgress(qlonglong done, qlonglong total);
    void mediaFileDownloaded(QString localFile);

protected:
    // IEventThreadAction: the request thread drains the queue; the
    // synchronisation thread runs the media sync.
    void runAction(ZuEventThread* thread) override;
    void threadStarted(ZuEventThread* thread) override;
    void threadFinished(ZuEventThread* thread) override;

private:
    // What a caller thread set for its next request and what its last one left.
    struct ThreadState
    {
        QString uploadName;
        QString downloadName;
        quint64 expectedDownloadSize = 0;
        QByteArray lastReply;
        QDomElement lastSuccess;
        QDomElement lastError;
    };

    QDomElement submitRequest(const QNetworkRequest& request, const QByteArray& body, QIODevice* device,
                              const QString& tag, bool reportServiceError);
    // Starts the request and synchronisation threads on the first use.
    void startThreads();
    bool waitUntilNotBusy();
    void setBusy(bool busy);
    // Sets the value "Busy" from the gate, on the GUI thread.
    Q_INVOKABLE void mirrorBusy();
    void waitForRequest(const std::shared_ptr<Request>& request);
    void readReply(const std::shared_ptr<Request>& request, QNetworkReply* reply);
    // A status as its transfer shows it: "Upload <name> <status>" (or
    // Download), the status alone for a request that transfers no file.
    static QString transferStatus(const QString& uploadName, const QString& downloadName, const QString& status);
    void countError();
    void syncMediaFiles();
    ThreadState& threadState();
    ThreadState threadStateCopy() const;
    qint64 progressStamp() const;
    bool requestThreadRunning() const;
    void logoutFailedLogin();
    QNetworkRequest formRequest(const QString& tag) const;

    QStringList m_serverAddresses;
    QString m_baseAddress;
    QString m_servicePath;
    QString m_serviceTag;
    QString m_userName;
    QString m_account;
    QString m_localRoot;
    // One bit per SettingsKind whose failure the status line has shown.
    std::atomic<int> m_settingsFailuresShown{0};
    ZuHostAddress m_hostAddress;
    std::atomic<qint64> m_sessionId{0};
    std::atomic<quint64> m_userId{0};
    quint64 m_peerId = 0;
    QPointer<QNetworkAccessManager> m_manager;
    ZuEventThread* m_requestThread = nullptr;
    ZuEventThread* m_syncThread = nullptr;
    std::once_flag m_threadsStarted;
    bool m_threadsStopped = false;
    QList<std::shared_ptr<Request>> m_queue;
    std::recursive_mutex m_queueMutex;
    // Completion of requests and release of the busy gate.
    mutable std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    // Caller thread's state, by thread; under m_stateMutex.
    QHash<Qt::HANDLE, ThreadState> m_threadStates;
    // The request on the wire (request thread only).
    std::shared_ptr<Request> m_current;
    QList<ZuNetfileTransfer*> m_storageServices;
    std::mutex m_transferMutex;
    ZuNetFiles* m_files = nullptr;
    ZuNetMessages* m_messages = nullptr;
    std::unique_ptr<ZuCryptor> m_cryptor;
    ZuNetValidator* m_userNameValidator = nullptr;
    ZuFileNameValidator* m_fileNameValidator = nullptr;
    ZuNetValidator* m_projectNameValidator = nullptr;
    ZuNetValidator* m_textValidator = nullptr;
    std::atomic<ZuProgressHandler*> m_progressHandler{nullptr};
    // Set on the GUI thread, called by the synchronisation thread; both
    // under m_processMutex, so the interface never goes during a call.
    IMediaClipCopy* m_process = nullptr;
    mutable std::mutex m_processMutex;
    ZuMediaProjectBuddy* m_ownBuddy = nullptr;
    QList<ZuMediaProjectBuddy*> m_knownUsers;
    QList<ZuMediaProjectBuddy*> m_buddyList;
    QList<ZuMediaProjectBuddy*> m_searchList;
    QString m_lastSearchText;
    QList<ZuMediaProjectProperties*> m_cloudProjects;
    QList<ZuMediaProjectProperties*> m_localProjects;
    int m_port = kDefaultPort;
    std::atomic<int> m_timeoutMs{kDefaultTimeoutMs};
    int m_pollTimerId = 0;
    std::atomic<int> m_errorCount{0};
    // Milliseconds of the last server progress; moves both waits' deadlines.
    std::atomic<qint64> m_progressStamp{0};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_abortRequested{false};
    std::atomic<bool> m_loggedIn{false};
    std::atomic<bool> m_pollRunning{false};
    std::atomic<bool> m_progressDisplay{true};
    std::atomic<bool> m_syncStop{false};
    // Set by the destructor; under m_stateMutex for the waiters.
    std::atomic<bool> m_stopping{false};
    bool m_public = true;
    // The service keeps messages until acknowledged (its log-in answer
    // said so): every poll of the session names the last one stored.
    bool m_pollAcknowledges = false;

    // Media sync.
    struct TransferRecord
    {
        QString remote;
        QString local;
        QString message;
        int isUpload = 0;
    };
    enum class PassEnd { End, NextPass };
    PassEnd syncPass();
    bool takeOverPendingProject();
    void offerToHost(const QString& path);
    void uploadOwnFile();
    void queueNextDownload();
    void finishSync();
    // Notes a file the synchronisation could not move.
    void noteSyncFailure(const QString& localPath, bool upload, const QString& why);
    // The local writes around the hand-over of a synchronisation, on the GUI
    // thread ("Sync Project" saves before and after, "Open Project" after):
    // while any runs, the synchronisation of that project does not end, and
    // the files they could not write end it incomplete. The hand-over's own
    // bracket closes once the GUI thread's current event is done.
    struct LocalWriteFailure
    {
        QString file;
        QString why;
    };
    void beginLocalWrites(quint64 projectId, const QList<LocalWriteFailure>& failures);
    // synchronising: whether a synchronisation was handed over to name them.
    void endLocalWrites(bool synchronising);
    // The project's file and why the handler could not save it.
    LocalWriteFailure localSaveFailure(ZuMediaProject* project) const;
    // The handler could not save the project: a failure of the local writes
    // that run for it.
    void noteLocalSaveFailure(ZuMediaProject* project);
    // Adds what was done about a file the local writes could not write.
    void amendLocalWriteFailure(const QString& file, const QString& done);
    // Adds the failure unless one names its file; the caller holds m_transferMutex.
    void keepLocalWriteFailure(const LocalWriteFailure& failure);
    // Holds the end of a synchronisation handed over now until the GUI
    // thread's current event, whose saves it then names when they failed.
    void holdSyncEndForCallersWrites(quint64 projectId);
    // The media name relative to the project's local folder, or empty when
    // it would leave the project's media folders.
    QString confinedMediaName(const QString& localFolder, const QString& name);
    quint64 syncOwnerOf(const QString& remotePath);
    void moveToTrash(const QString& localFolder, const QString& file);
    QStringList remoteMemberMediaFiles(const QString& projectFolder, const QString& userName);
    QStringList remoteMediaFilesBelow(const QString& folder, int depth);
    // Quota checks of the synchronisation thread, from its own cache, read
    // once per synchronisation; an allowed transfer's bytes are taken off.
    enum class QuotaAnswer { Allowed, Refused, Unknown };
    QuotaAnswer syncQuotaAllows(quint64 owner, quint64 bytes, bool upload);
    // Runs on the GUI thread later; the caller does not wait.
    void queueOnGuiThread(const std::function<void()>& work);
    Q_INVOKABLE void runGuiWork();
    void reportQuotaExhausted(quint64 owner, bool upload);
    void releaseRetiredProjects();
    void retireProject(ZuMediaProject* project);
    bool onGuiThread() const;

    // Under m_transferMutex: the hand-over, the records, received files,
    // the counter, the project pointers and the retired projects.
    ZuMediaProject* m_pendingProject = nullptr;
    ZuMediaProject* m_syncProject = nullptr;
    QList<TransferRecord> m_transferRecords;
    QStringList m_receivedFiles;
    QList<ZuMediaProject*> m_retiredProjects;
    int m_pendingTransfers = 0;
    // The local writes around a hand-over: how many brackets are open, for
    // which cloud project, and the files they could not write.
    int m_localWritesOpen = 0;
    quint64 m_localWritesProject = 0;
    QList<LocalWriteFailure> m_localWriteFailures;
    // Who synchronises, taken at the hand-over.
    QString m_pendingUserName;
    quint64 m_pendingUserId = 0;
    bool m_pendingMerged = false;
    // A cryptor of the project controller's cipher, made at the hand-over:
    // the synchronisation thread reads the kept copies beside the project's
    // file with it, and no trash pass takes their media.
    std::unique_ptr<ZuCryptor> m_pendingCipher;
    // Synchronisation thread only (and resetSyncState).
    QStringList m_syncKeptMedia;
    QString m_syncUserName;
    quint64 m_syncUserId = 0;
    QStringList m_ownFiles;
    // The local paths of the user's own files of the synchronisation.
    QSet<QString> m_ownLocalFiles;
    QStringList m_presentFiles;
    QStringList m_downloadList;
    bool m_syncChanged = false;
    // The synchronisation follows a merged opening.
    bool m_syncMerged = false;
    // What this synchronisation could not move and why, one line each,
    // and the files those lines name.
    QStringList m_syncFailures;
    QSet<QString> m_syncFailedFiles;
    // The owners' quotas as the synchronisation thread last read them.
    std::mutex m_syncQuotaMutex;
    QHash<quint64, ZuMediaProjectBuddy::Quota> m_syncQuotas;
    // Work queued for the GUI thread.
    std::mutex m_guiWorkMutex;
    QList<std::function<void()>> m_guiWork;

    // Buddies and messages.
    ZuMediaProjectBuddy* knownOrNewUser(const QString& name, quint64 userId, bool online);
    // Request 3: the records of the reply's buddies, known ones updated
    // (their online state too when asked); false when the request failed.
    bool fetchBuddies(QList<ZuMediaProjectBuddy*>* listed, bool takeOnline);
    // Takes the user's records out of every list; they go once views have heard.
    void forgetUser(quint64 userId);
    Q_INVOKABLE void deleteRetiredUsers();
    // Steps that act on cloud projects: a message of types 13, 16 and 17
    // (true when done; fills the default text) and the removal of a former
    // buddy from the first own project that lists it.
    bool actOnProjectMessage(ZuNetMessage* message, QString* defaultText);
    void removeBuddyFromOwnProject(quint64 userId);
    // The refused line (kept with id 0) of the same type, receiver, project
    // and text as the message; null when there is none.
    ZuNetMessage* undeliveredCopyOf(const ZuNetMessage* message);
    void clearChats();
    bool m_noBuddies = false;
    // Ids the service knows no user of, for this session.
    QSet<quint64> m_unknownUserIds;
    // Records taken out of the lists, deleted once views have heard.
    QList<ZuMediaProjectBuddy*> m_retiredUsers;
    QList<ZuNetChat*> m_chatList;
    std::vector<std::unique_ptr<ZuNetChat>> m_chatRecords;

    // Projects and local folder.
    QString localProjectFolderOf(const QString& ownerName, const QString& projectName);
    QString localProjectFileOf(const QString& ownerName, const QString& projectName);
    QString remoteProjectFolderOf(quint64 ownerId, const QString& ownerName, quint64 projectId,
                                  const QString& projectName);
    QString remoteProjectFileOf(quint64 ownerId, const QString& ownerName, quint64 projectId,
                                const QString& projectName);
    // Whether the folder is "<root>/<user>/projects/<project>".
    bool isLocalProjectFolder(const QString& folder) const;
    // The last downloaded or uploaded document of a cloud project.
    struct CachedDocument
    {
        QByteArray document;
        quint64 projectId = 0;
    };
    QList<CachedDocument> m_documentCache;
    std::function<QDateTime()> m_clock;
    // A project document's bytes as a project, or null.
    ZuMediaProject* loadProjectDocument(const QByteArray& bytes);
    // The deletion's steps after the checks; local data go only when asked.
    bool deleteCloudProject(quint64 projectId, const QString& text, bool removeLocal);
    // The local folder (when it is a project folder) and the local record.
    void removeLocalProjectData(quint64 projectId, const QString& folder);
    // What the poll does when a project was removed from the cloud.
    void forgetCloudProject(quint64 projectId);

    // The local copy's note (a settings key per project id, on this
    // machine): the file's time, size and digest as its last write left
    // them, the account that wrote it, and whether that was a local save or
    // the cloud document written there (an opening, a synchronisation).
    void rememberLocalCopy(ZuMediaProject* project);
    void noteLocalSave(ZuMediaProject* project);
    // False when nothing was noted: no file, or the settings not written.
    bool noteLocalCopy(ZuMediaProject* project, bool localSave);
    // After an upload of the open project whose file could not be written:
    // that file holds nothing the service lacks, and the next opening takes
    // the cloud copy (noted so, or the file renamed aside), and where that
    // was done the project counts as saved. Says what was done.
    QString keepUploadedWork(ZuMediaProject* project);
    void forgetLocalCopy(quint64 projectId);
    // The account each note names as the last writer, by project id.
    QHash<quint64, QString> localCopyWriters();
    // What the local copy holds that the cloud document may lack.
    enum class LocalCopyWork
    {
        // No file, or the cloud document as the client last wrote it there.
        Nothing,
        // The user's saved work, or no proof of the contrary.
        Own,
        // Another account's work in the same place (*account names it).
        OtherAccount
    };
    LocalCopyWork localCopyWork(quint64 projectId, const QString& file, QString* account);
    // Whether the note shows the file to be the project's copy as the
    // client last wrote or noted it: its time, size and bytes.
    bool noteProvesCopy(quint64 projectId, const QString& file);
    // Whether the cloud copy may be written at the file: none is there, it
    // is this project's, or it did not read and was moved aside (said in a
    // box). Another project's file, or one that could not be moved, stops
    // the opening with a box and stays as it is. A file its note shows
    // unchanged is not read when the note may prove it.
    bool clearPlaceForCloudCopy(ZuMediaProjectProperties* record, const QString& file, bool noteMayProve = true);
    // Renames the file to a free name beside it made of the suffix; false
    // with the reason when it could not.
    static bool moveAside(const QString& file, const QString& suffix, QString* kept, QString* reason);
    // A box on the GUI thread, a user message elsewhere.
    void warnUser(const QString& text);
    // The local copy with the other members' parts of the cloud document,
    // made current and handed to the synchronisation; null when either
    // could not be read (reported, or left to downloadProject: *fallBack).
    // With keptCopy the user's part is read from that kept copy instead of
    // the file; *saved tells whether the merged project reached the file.
    ZuMediaProject* openMergedCopy(ZuMediaProjectProperties* record, const QString& file, ZuProgressHandler* progress,
                                   bool* fallBack, const QString& keptCopy = QString(), bool* saved = nullptr);

    // Work kept beside the project's file when another account opened the
    // project ("<file>.saved-by-<account>", ".2" …), oldest first: this
    // account's, and copies whose name fits this account and another one
    // ("demo", "demo.2") with neither their record nor their parts telling
    // whose they are. The name is the note's last writer, no proof.
    struct KeptCopy
    {
        QString path;
        QDateTime savedAt;
    };
    struct KeptWork
    {
        QList<KeptCopy> own;
        QList<KeptCopy> untold;
    };
    KeptWork keptWorkOf(quint64 projectId, const QString& file);
    // Records whose saved work a kept copy holds, and forgets it.
    void recordKeptCopy(quint64 projectId, const QString& keptFile, const QString& account);
    void forgetKeptCopy(quint64 projectId, const QString& keptFile);
    // The kept copies in a project folder, sorted.
    static QStringList keptCopiesIn(const QString& folder);
    // The media files (as documents name them) the copies that read use.
    // Any thread, with a cryptor of the caller's own.
    static QStringList keptCopiesMedia(const QStringList& copies, ZuCryptor* cryptor);
    // Moves the named media files that are missing in the project folder
    // back from its trash folder.
    void takeBackFromTrash(const QString& folder, const QStringList& names);
    // One line per kept copy, with the time its work was saved.
    static QString keptCopyLines(const QList<KeptCopy>& copies);
    // The lines that name copies whose account cannot be told (empty without any).
    QString untoldCopiesNote(const QList<KeptCopy>& untold);
    // The cloud copy, or (asked in a box) the newest kept copy of this
    // account's work merged over it and saved to the file.
    ZuMediaProject* openCloudCopyOrKeptWork(ZuMediaProjectProperties* record, const QString& file,
                                            ZuProgressHandler* progress);
    // The file holds this account's later work: a box says where its kept copies are.
    void tellKeptWork(ZuMediaProjectProperties* record, const QString& file);
    // The box of a kept copy that is no copy of the project (the cloud copy opens).
    void keptCopyDidNotRead(ZuMediaProjectProperties* record, const QString& keptCopy);
    // Whether the log-in's check asks about this local project: one this
    // account owns, or another owner's whose note names this account while
    // no note names that owner (no account of this HOME); writers as
    // localCopyWriters() answers.
    bool isCheckedAtLogIn(ZuMediaProjectProperties* record, const QHash<quint64, QString>& writers);
};
