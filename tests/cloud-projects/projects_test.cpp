// Cloud projects against the local service: create, list, download,
// upload, backup, sizes, deletion by owner and member, members with their
// messages, and the check of local copies after log-in.
#include "audio/files/zumediafile.h"
#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zunetmessage.h"
#include "cloudfaults.h"
#include "cloudstore.h"
#include "framework/zunodedocument.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"
#include "projectsfixture.h"
#include "support/testboxes.h"
#include "support/testenv.h"
#include "support/testwait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimerEvent>

namespace {

// In lower case, as the name appears in folder names and in the owner name of a record.
constexpr char kOwner[] = "ann";
constexpr char kMember[] = "bob";
constexpr int kManyMessages = 100;

// A document of the project whose one track has a clip for each media file,
// saved as the handler saves projects.
bool writeProjectUsing(const QString& path, qint64 id, const QStringList& media)
{
    // Made with new because release() ends it. The result of the save is therefore kept in a
    // variable before the release.
    auto* project = new ZuMediaProject(nullptr);
    project->setProjectId(id);
    ZuMediaTrack* track = project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
    for (const QString& name : media)
        track->createClip(ZuMediaFile::kAudio)->setMediaFile(name);
    const bool saved = project->saveAs(path, QString(), ZuMediaProjectHandler::instance());
    project->release();
    return saved;
}

} // namespace

// Runs the owner's client, and on demand a second client for a member, against one service. Tests
// act through the clients, then read the service's store to see what arrived and count requests to
// see what was asked. Projects put straight into the store are unknown to a client until it
// fetches its list again.
class ProjectsTest : public ProjectsFixture
{
protected:
    void SetUp() override
    {
        ProjectsFixture::SetUp();
        ASSERT_TRUE(registerAndLogIn(QLatin1String(kOwner)));
        // The id is given by the service, so it can be read only after the log-in.
        m_ownId = qint64(m_client->userId());
    }

    void TearDown() override
    {
        // The second client was made by the base fixture and talks to its service, so it has to go
        // before the base is taken down.
        m_member.reset();
        ProjectsFixture::TearDown();
    }

    CloudStore& store() { return m_service.service().store(); }

    // The member's account and client, logged in.
    void logInMember()
    {
        m_member = makeSecondClient();
        ASSERT_TRUE(m_member->registerUser(registration(QLatin1String(kMember))));
        ASSERT_TRUE(m_member->login(QLatin1String(kMember), QStringLiteral("secret1")));
        // Kept apart from the client, since several tests log the member out and still need the id
        // to look up messages.
        m_memberId = qint64(m_member->userId());
    }

    // Whether the service holds a message of the type and project for the
    // member (taken, as the member's next poll would take it).
    bool memberGot(int type, qint64 projectId)
    {
        // Null means no message at all. A message without text comes back as an empty but non-null
        // string and still counts.
        return !messageToMember(type, projectId).isNull();
    }

    // The text of the member's last message of the type about the project
    // from the user; null when there is none.
    QString messageToMember(int type, qint64 projectId)
    {
        // Taking a message removes it from the store, so all of them are collected in
        // m_memberMessages. A later question about another type or project still finds those taken
        // earlier.
        for (const CloudMessage& message : store().takeMessages(m_memberId, kManyMessages))
            m_memberMessages.append(message);
        // Searched from the end, so the newest match wins when there are several.
        for (auto it = m_memberMessages.crbegin(); it != m_memberMessages.crend(); ++it) {
            if (it->type == type && it->projectId == projectId && it->senderId == m_ownId)
                return it->text.isNull() ? QStringLiteral("") : it->text;
        }
        return QString();
    }

    // A new cloud project "song", closed again: its id, remote and local file.
    bool createClosedSong(qint64* id, QString* remote, QString* local)
    {
        // On failure the three results stay as the caller set them, so callers check the return
        // value before they use any.
        ZuMediaProject* project = m_client->createProject(QStringLiteral("song"));
        if (!project)
            return false;
        *id = project->projectId();
        *remote = m_client->remoteProjectFile(project);
        *local = project->filePath();
        // The id and both paths are read before the closing, and the project pointer is not used
        // after it.
        ZuMediaProjectHandler::instance()->closeProject();
        return true;
    }

    QString localFile(const QString& owner, const QString& name) const
    {
        // The project name fills both places of %3: "ann" and "song" give
        // root/ann/projects/song/song.mediaprj. The arguments go in together, so a percent sign
        // within one is not taken for a placeholder.
        return QStringLiteral("%1/%2/projects/%3/%3.mediaprj").arg(root(), owner, name);
    }

    qint64 m_ownId = 0;
    // Stays 0 until logInMember has run; messages and memberships can be looked up only after
    // that.
    qint64 m_memberId = 0;
    std::unique_ptr<ZuMediaProjectClient> m_member;
    // What messageToMember has taken from the store so far, oldest first.
    QList<CloudMessage> m_memberMessages;
};

TEST_F(ProjectsTest, CreateUploadsTheDocumentAndSavesTheLocalCopy)
{
    // The angle brackets test the two names of a project: the node name, used for files and
    // folders, loses them, the display name keeps them.
    ZuMediaProject* project = m_client->createProject(QStringLiteral("my<song>"));
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->nodeName(), QStringLiteral("mysong"));
    EXPECT_EQ(project->displayName(), QStringLiteral("my<song>"));
    EXPECT_GT(project->projectId(), 0);
    EXPECT_EQ(project->owner(), QLatin1String(kOwner));
    EXPECT_EQ(ZuMediaProjectHandler::instance()->currentProject(), project);
    EXPECT_EQ(project->filePath(), localFile(QLatin1String(kOwner), QStringLiteral("mysong")));
    EXPECT_TRUE(QFile::exists(project->filePath()));

    // The project id fills both places of %2. User 1 and project 5 would give
    // u1_ann/projects/p5_mysong/p5_mysong.mediaprj.
    const QString remote = QStringLiteral("u%1_ann/projects/p%2_mysong/p%2_mysong.mediaprj")
                               .arg(m_ownId)
                               .arg(project->projectId());
    EXPECT_EQ(m_client->remoteProjectFile(project), remote);
    const QByteArray document = m_client->downloadFile(remote);
    // Parsing the uploaded document shows that it is readable and already carries the id the
    // service gave, so the upload came after the project was added there.
    ZuMediaProject* copy = ZuMediaProject::loadFromData(document, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->projectId(), project->projectId());
    // The copy was loaded without the handler, so the test has to release it itself.
    copy->release();
    ZuMediaProjectProperties* record = m_client->cloudProjectById(quint64(project->projectId()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name(), QStringLiteral("mysong"));
}

TEST_F(ProjectsTest, CreatingATakenNameReportsIt)
{
    ASSERT_NE(m_client->createProject(QStringLiteral("song")), nullptr);
    // Clears what the first creation reported, so that the comparison below sees the second
    // attempt only.
    m_messages.clear();
    EXPECT_EQ(m_client->createProject(QStringLiteral("song")), nullptr);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("0: Create Project: a Project with that name already exists.")});
    // The refused attempt leaves no second project in the store.
    EXPECT_EQ(store().projectsOf(m_ownId).size(), 1);
}

// The cloud project goes again; a local folder of that name stays, since it
// may hold another local project of the same name.
TEST_F(ProjectsTest, FailedCreateRemovesNothingLocally)
{
    // Shares the name but has id 77, so this folder belongs to a different project than the one
    // about to be created.
    const QString kept = writeLocalProject(QLatin1String(kOwner), QStringLiteral("song"), 77, m_ownId);
    ASSERT_FALSE(kept.isEmpty());
    CloudFault fault;
    fault.errorText = QStringLiteral("550 The service could not carry out the request.");
    // The fault hits one request and is then used up.
    fault.remaining = 1;
    // The upload fails when the cloud project already exists, so createProject has to take it
    // back. The single deleteproject request at the end is that step.
    m_service.service().faults().set(QStringLiteral("putfile"), fault);
    EXPECT_EQ(m_client->createProject(QStringLiteral("song")), nullptr);
    EXPECT_TRUE(store().projectsOf(m_ownId).isEmpty());
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(requestsOf(QStringLiteral("deleteproject")), 1);
}

// The open project's unsaved edits cannot be written before another
// project takes its place: the box says so once and the question follows.
// On Cancel, or a Yes that fails again, the open project stays with its
// edits and the switch stops there: a download neither uploads nor
// synchronises, a created cloud project goes again. On No the switch goes
// on without a write.
TEST_F(ProjectsTest, AFailedSaveOfTheOpenProjectStopsTheSwitch)
{
    using orvanta::test::answerNextBox;
    using orvanta::test::shownBoxes;
    qint64 songId = 0;
    QString songRemote;
    QString songLocal;
    // This project serves as the download target in all rounds. Only its id is used later; the two
    // paths are there because the helper returns them.
    ASSERT_TRUE(createClosedSong(&songId, &songRemote, &songLocal));
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    const QString error = QStringLiteral("Error saving project.");
    const QString question = QStringLiteral("Project changed");
    const struct
    {
        const char* name;
        bool download;
        int answer;
        // Whether the new project takes the place of the open one.
        bool goesOn;
    } cases[] = {
        {"download, Cancel", true, QMessageBox::Cancel, false},
        {"create, Cancel", false, QMessageBox::Cancel, false},
        {"download, Yes", true, QMessageBox::Yes, false},
        {"create, Yes", false, QMessageBox::Yes, false},
        {"create, No", false, QMessageBox::No, true},
        {"download, No", true, QMessageBox::No, true},
    };
    // Numbers the project names, since a name already taken in the cloud would make createProject
    // fail for the wrong reason.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // The round before leaves a project open, perhaps with edits that cannot be saved; closing
        // it here keeps it from raising boxes during the next creation.
        handler->closeProject();
        ZuMediaProject* open = m_client->createProject(QStringLiteral("open%1").arg(n));
        ASSERT_NE(open, nullptr);
        // A folder where its file goes: no write can replace it.
        const QString blocked = open->filePath();
        ASSERT_TRUE(QFile::remove(blocked));
        ASSERT_TRUE(QDir().mkpath(blocked));
        // The flag alone is enough to make the switch try a save; no real edit is needed.
        open->setModified(true);
        // These counts are taken after the open project was created, so its own upload is not
        // among the requests compared later.
        const int projects = store().projectsOf(m_ownId).size();
        const int boxes = shownBoxes().size();
        const int uploads = requestsOf(QStringLiteral("putfile"));
        const int syncs = requestsOf(QStringLiteral("syncproject"));
        QSignalSpy listed(m_client.get(), &ZuMediaProjectClient::cloudProjectsChanged);
        // Answers are used in the order they are queued, so they must follow the boxes: first the
        // error, then the question. Yes tries the save again and fails again, which brings a
        // second error box.
        answerNextBox(QMessageBox::Ok);
        answerNextBox(c.answer);
        QStringList titles{error, question};
        if (c.answer == QMessageBox::Yes) {
            answerNextBox(QMessageBox::Ok);
            titles << error;
        }
        ZuMediaProject* opened = c.download ? m_client->downloadProject(cloudRecord(quint64(songId)), nullptr)
                                            : m_client->createProject(QStringLiteral("third%1").arg(n));
        // Compares only the boxes shown since the count was taken: error and question for Cancel
        // and No, error, question and error for Yes.
        EXPECT_EQ(orvanta::test::shownBoxTitles(boxes), titles) << "the question once";
        EXPECT_TRUE(QFileInfo(blocked).isDir()) << "nothing written";
        // Only the creation answered with No adds a project. After Cancel or Yes the created one
        // must be gone again, and a download adds none in any case.
        EXPECT_EQ(store().projectsOf(m_ownId).size(), projects + (c.goesOn && !c.download ? 1 : 0))
            << "a created cloud project stays only when it opened";
        if (c.goesOn) {
            ASSERT_NE(opened, nullptr);
            EXPECT_EQ(handler->currentProject(), opened);
            EXPECT_EQ(opened->nodeName(), c.download ? QStringLiteral("song") : QStringLiteral("third%1").arg(n));
            continue;
        }
        EXPECT_EQ(opened, nullptr);
        EXPECT_EQ(handler->currentProject(), open);
        EXPECT_TRUE(open->isModified());
        EXPECT_EQ(requestsOf(QStringLiteral("putfile")), uploads);
        EXPECT_EQ(requestsOf(QStringLiteral("syncproject")), syncs);
        // Left out for creations, because there a cloud project comes and goes, which may rightly
        // change the list.
        if (c.download) {
            EXPECT_EQ(listed.count(), 0) << "the download ended before its synchronisation";
        }
    }
}

TEST_F(ProjectsTest, ListIsFetchedOnceAndSkipsRecordsWithoutName)
{
    const qint64 first = store().addProject(m_ownId, QStringLiteral("one"));
    // A project without a name is in the store but must not become a record, so the list has two
    // entries for three projects.
    store().addProject(m_ownId, QString());
    const qint64 second = store().addProject(m_ownId, QStringLiteral("two"));
    const QList<ZuMediaProjectProperties*> records = m_client->cloudProjects();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0)->id(), first);
    EXPECT_EQ(records.at(1)->id(), second);
    EXPECT_EQ(records.at(1)->ownerName(), QLatin1String(kOwner));
    EXPECT_EQ(records.at(1)->ownerId(), m_ownId);
    // Counted after the first listing; the second must answer from what the client holds and send
    // nothing.
    const int asked = requestsOf(QStringLiteral("projects"));
    EXPECT_EQ(m_client->cloudProjects().size(), 2);
    EXPECT_EQ(requestsOf(QStringLiteral("projects")), asked);
}

TEST_F(ProjectsTest, DownloadLoadsTheCloudDocumentIntoTheLocalFolder)
{
    ZuMediaProject* created = m_client->createProject(QStringLiteral("song"));
    ASSERT_NE(created, nullptr);
    const qint64 id = created->projectId();
    ZuMediaProjectHandler::instance()->closeProject();
    // Makes the client forget the record that the creation left, so the download works from a
    // freshly fetched list.
    m_client->clearCloudProjects();

    ZuMediaProjectProperties* record = cloudRecord(quint64(id));
    ASSERT_NE(record, nullptr);
    ZuMediaProject* project = m_client->downloadProject(record, nullptr);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->projectId(), id);
    EXPECT_EQ(project->filePath(), localFile(QLatin1String(kOwner), QStringLiteral("song")));
    EXPECT_EQ(project->currentUserName(), QLatin1String(kOwner));
    // The local copy takes the document at once: an opening alone leaves
    // nothing unsaved.
    EXPECT_FALSE(project->isModified());
    EXPECT_TRUE(QFile::exists(project->filePath()));
    EXPECT_EQ(ZuMediaProjectHandler::instance()->currentProject(), project);

    // The document comes from the cache now.
    const int contents = requestsOf(QStringLiteral("filecontent")) + requestsOf(QStringLiteral("downloadurl"));
    EXPECT_FALSE(m_client->cloudProjectDocument(quint64(id)).isEmpty());
    EXPECT_EQ(requestsOf(QStringLiteral("filecontent")) + requestsOf(QStringLiteral("downloadurl")), contents);

    // Added in the store only, so a record exists but no document was ever uploaded. The download
    // has to report this and return null.
    const qint64 empty = store().addProject(m_ownId, QStringLiteral("empty"));
    m_client->clearCloudProjects();
    m_messages.clear();
    EXPECT_EQ(m_client->downloadProject(cloudRecord(quint64(empty)), nullptr), nullptr);
    EXPECT_TRUE(m_messages.contains(QStringLiteral("0: Project could not be downloaded, it does not exist.")));
}

TEST_F(ProjectsTest, UploadCachesTheDocumentSentWhileTheServiceKeepsItsMerge)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("song"));
    ASSERT_NE(project, nullptr);
    const quint64 id = quint64(project->projectId());
    // Puts the document into the client's cache before the edits, so that the check after the
    // upload would notice an old copy.
    ASSERT_FALSE(m_client->cloudProjectDocument(id).isEmpty());
    // The folder is added in the document only. The service was not told of a member "zed", which
    // is why its merged copy lacks him.
    ASSERT_TRUE(project->addMemberFolder(QStringLiteral("zed"), 99));
    ZuMediaTrack* fresh = project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
    ASSERT_NE(fresh, nullptr);
    fresh->setName(QStringLiteral("fresh"));
    ASSERT_TRUE(m_client->uploadProject(project));
    // Read from the client's cache, which holds exactly what was sent; the next download shows
    // what the service made of it.
    const QByteArray cached = m_client->cloudProjectDocument(id);
    EXPECT_TRUE(cached.contains("zed"));
    EXPECT_TRUE(cached.contains("fresh"));
    // The service merges what it is sent by member: the owner's part is the
    // upload's, and zed is no member of the project.
    const QByteArray stored = m_client->downloadFile(m_client->remoteProjectFile(project));
    EXPECT_TRUE(stored.contains("fresh"));
    EXPECT_FALSE(stored.contains("zed"));

    ZuMediaProject unknown(nullptr);
    unknown.setName(QStringLiteral("lost"));
    // No project with this id exists in the cloud, so the upload is refused with a message that
    // names the project.
    unknown.setProjectId(987654);
    m_messages.clear();
    EXPECT_FALSE(m_client->uploadProject(&unknown));
    EXPECT_EQ(m_messages,
              QStringList{QStringLiteral("0: The project lost can not be uploaded because it is not known in the cloud.")});
}

TEST_F(ProjectsTest, BackupIsNamedAfterTheClockAndTheUser)
{
    // A fixed clock makes the file name predictable: 5 March 2015, 14:03:09 UTC becomes
    // 20150305_140309.
    m_client->setClock([] { return QDateTime(QDate(2015, 3, 5), QTime(14, 3, 9), Qt::UTC); });
    ZuMediaProject* project = m_client->createProject(QStringLiteral("song"));
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(m_client->backupProject(project));
    const QString backup = QStringLiteral("u%1_ann/projects/p%2_song/backup/20150305_140309_ann_p%2_song.mediaprj")
                               .arg(m_ownId)
                               .arg(project->projectId());
    // The backup is byte for byte the document that the cloud holds.
    EXPECT_EQ(m_client->downloadFile(backup), m_client->downloadFile(m_client->remoteProjectFile(project)));

    // Without a cloud document there is nothing to back up.
    ZuMediaProject missing(nullptr);
    missing.setName(QStringLiteral("none"));
    missing.setProjectId(store().addProject(m_ownId, QStringLiteral("none")));
    // The remote path is built from the owner's id and name, so without them the backup would look
    // in the wrong place instead of finding no document.
    missing.setOwner(QLatin1String(kOwner), quint64(m_ownId));
    // The failure is told in a message box, which needs its answer queued before the call.
    orvanta::test::answerNextBox(QMessageBox::Ok);
    EXPECT_FALSE(m_client->backupProject(&missing));
    const QList<ZuBoxRequest> boxes = orvanta::test::shownBoxes();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.last().title, QStringLiteral("Project backup failure"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("Can't load backup project, server problem. You may try again (later)."));
}

// The cloud copy is emptied only once the service has agreed to the deletion.
TEST_F(ProjectsTest, RefusedDeletionKeepsTheCloudCopy)
{
    qint64 id = 0;
    QString remote;
    QString local;
    ASSERT_TRUE(createClosedSong(&id, &remote, &local));
    CloudFault refused;
    refused.errorText = QStringLiteral("550 The service could not carry out the request.");
    refused.remaining = 1;
    // The deletion itself is refused here, the step that has to come before anything is emptied.
    m_service.service().faults().set(QStringLiteral("deleteproject"), refused);
    EXPECT_FALSE(m_client->deleteProject(quint64(id), QString()));
    EXPECT_TRUE(m_client->remoteFileExists(remote));
    // No request to remove the folder may have been sent: with the refusal the whole deletion
    // ends, and the local file stays too.
    EXPECT_EQ(requestsOf(QStringLiteral("removefolder")), 0);
    EXPECT_TRUE(QFile::exists(local));
    CloudProject stored;
    EXPECT_TRUE(store().project(id, &stored));
}

TEST_F(ProjectsTest, SizeIsReadOnceUnlessAskedAgain)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("song"));
    ASSERT_NE(project, nullptr);
    const quint64 id = quint64(project->projectId());
    const qint64 size = m_client->cloudProjectSize(id, true);
    // The folder holds nothing but the document so far, so its size equals that of the file.
    EXPECT_EQ(size, m_client->downloadFile(m_client->remoteProjectFile(project)).size());
    const int asked = requestsOf(QStringLiteral("foldersize"));
    // With false the size read before is returned and no request is sent; true asks the service
    // again.
    EXPECT_EQ(m_client->cloudProjectSize(id, false), size);
    EXPECT_EQ(requestsOf(QStringLiteral("foldersize")), asked);
}

TEST_F(ProjectsTest, OwnerDeletesCloudAndLocalData)
{
    qint64 id = 0;
    QString remote;
    QString local;
    ASSERT_TRUE(createClosedSong(&id, &remote, &local));
    ASSERT_TRUE(QFile::exists(local));
    m_messages.clear();
    EXPECT_TRUE(m_client->deleteProject(quint64(id), QStringLiteral("gone")));
    EXPECT_TRUE(m_messages.contains(QStringLiteral("1: Project successfully deleted.")));
    // The project's folder goes, while "projects" above it, checked next, stays.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(local).absolutePath()));
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/ann/projects")).isDir());
    EXPECT_FALSE(m_client->remoteFileExists(remote));
    CloudProject stored;
    EXPECT_FALSE(store().project(id, &stored));
    // The client drops its record as well, so the deleted project no longer shows up in lookups.
    EXPECT_EQ(m_client->cloudProjectById(quint64(id)), nullptr);

    m_messages.clear();
    EXPECT_FALSE(m_client->deleteProject(987654, QString()));
    EXPECT_EQ(m_messages,
              QStringList{QStringLiteral("0: The project can not be deleted because it is not known in the cloud.")});
}

// A member's delete is refused by the service and keeps the local copy.
TEST_F(ProjectsTest, MemberDeleteKeepsTheLocalCopy)
{
    logInMember();
    const qint64 memberId = qint64(m_member->userId());
    // The roles are turned round here: the second user owns the project, and m_client is merely a
    // member of it.
    const qint64 id = store().addProject(memberId, QStringLiteral("tune"));
    ASSERT_TRUE(store().addMember(id, m_ownId));
    const QString local = writeLocalProject(QLatin1String(kMember), QStringLiteral("tune"), id, memberId);
    ASSERT_FALSE(local.isEmpty());
    // Loads the local record before the attempt, so the check at the end shows that the refused
    // deletion kept it.
    ASSERT_NE(m_client->localProjectById(quint64(id)), nullptr);
    m_messages.clear();
    EXPECT_FALSE(m_client->deleteProject(quint64(id), QString()));
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("0: You cannot delete a project that you don't own.")});
    EXPECT_TRUE(QFile::exists(local));
    EXPECT_NE(m_client->localProjectById(quint64(id)), nullptr);
    CloudProject stored;
    EXPECT_TRUE(store().project(id, &stored));
}

TEST_F(ProjectsTest, MembersAreAddedAndRemovedAndHearOfIt)
{
    logInMember();
    const quint64 memberId = m_member->userId();
    // Logged out so that the member's own poll cannot take the messages before the test reads them
    // from the store.
    m_member->logout();
    ZuMediaProject* project = m_client->createProject(QStringLiteral("song"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    ZuMediaProjectBuddy buddy(QLatin1String(kMember), memberId, false);

    m_messages.clear();
    ASSERT_TRUE(m_client->addProjectMember(project, &buddy, QStringLiteral("welcome")));
    EXPECT_TRUE(m_messages.contains(QStringLiteral("1: bob has been added to project song.")));
    EXPECT_EQ(store().members(id), QVector<qint64>{qint64(memberId)});
    EXPECT_NE(project->findMemberFolder(QLatin1String(kMember), memberId), nullptr);
    // Adding a member changes the open document and the cached cloud document alike, so both are
    // checked along with the store.
    EXPECT_TRUE(m_client->cloudProjectDocument(quint64(id)).contains(kMember));
    // Type 13 tells a user that he was added to a project and carries the text given by the owner.
    EXPECT_EQ(messageToMember(13, id), QStringLiteral("welcome"));

    // Members are removed only from the open project, and only known ones.
    m_messages.clear();
    // First an unknown user in the open project, then a known one with an id that is not the open
    // project's. Each has its own message, and neither request reaches the service.
    EXPECT_FALSE(m_client->removeProjectMember(quint64(id), 424242, QString()));
    EXPECT_FALSE(m_client->removeProjectMember(quint64(id) + 1000, memberId, QString()));
    EXPECT_EQ(m_messages, (QStringList{QStringLiteral("0: Can't remove project member: Friend not found."),
                                       QStringLiteral("0: Can't remove project member when the project is not open.")}));
    EXPECT_EQ(requestsOf(QStringLiteral("removemember")), 0);

    ASSERT_TRUE(m_client->removeProjectMember(quint64(id), memberId, QStringLiteral("bye")));
    EXPECT_TRUE(store().members(id).isEmpty());
    EXPECT_EQ(project->findMemberFolder(QLatin1String(kMember), memberId), nullptr);
    // Type 17 tells the member that he was removed.
    ASSERT_TRUE(memberGot(17, id));
}

// A member's store of the document marks the project changed on the
// owner's side at the next poll, and the other way round.
TEST_F(ProjectsTest, StoresOfTheOthersMarkTheProjectDirty)
{
    logInMember();
    ZuMediaProject* project = m_client->createProject(QStringLiteral("song"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    ASSERT_TRUE(store().addMember(id, m_memberId));
    const QString document = m_client->remoteProjectFile(project);
    const QByteArray bytes = m_client->downloadFile(document);
    ASSERT_FALSE(bytes.isEmpty());
    // Plays one poll by hand: a timer event with the client's own timer id makes it fetch its
    // notifications, and the ids it reports as dirty are collected. The connection is cut before
    // the return because its lambda refers to a local list.
    const auto dirtyAfterPoll = [](ZuMediaProjectClient& client) {
        QList<qulonglong> dirty;
        const QMetaObject::Connection connection = QObject::connect(
            &client, &ZuMediaProjectClient::cloudProjectIsDirty, [&dirty](qulonglong projectId) { dirty.append(projectId); });
        QTimerEvent poll(client.pollTimerId());
        client.timerEvent(&poll);
        QObject::disconnect(connection);
        return dirty;
    };
    // Earlier stores were the owner's own, told to the member only.
    EXPECT_TRUE(dirtyAfterPoll(*m_client).isEmpty());
    // Clears what the owner's first stores left for the member, so the later checks see only what
    // follows.
    dirtyAfterPoll(*m_member);

    // The bytes are the same as before. The act of storing is what marks the project changed, not
    // a difference in content.
    ASSERT_TRUE(m_member->uploadFile(document, bytes));
    EXPECT_EQ(dirtyAfterPoll(*m_client), QList<qulonglong>{qulonglong(id)});
    // The one who stored the document is not told of it himself.
    EXPECT_TRUE(dirtyAfterPoll(*m_member).isEmpty());
    ASSERT_TRUE(m_client->uploadProject(project));
    EXPECT_EQ(dirtyAfterPoll(*m_member), QList<qulonglong>{qulonglong(id)});
    EXPECT_TRUE(dirtyAfterPoll(*m_client).isEmpty());
}

// Every member hears of the deletion.
TEST_F(ProjectsTest, DeletionIsToldToTheMembers)
{
    logInMember();
    // As above, a logged-out client leaves the message in the store for the test to read.
    m_member->logout();
    ZuMediaProject* project = m_client->createProject(QStringLiteral("song"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    ASSERT_TRUE(store().addMember(id, m_memberId));
    ZuMediaProjectHandler::instance()->closeProject();
    ASSERT_TRUE(m_client->deleteProject(quint64(id), QStringLiteral("gone")));
    // Type 16 tells the members that the project was deleted, with the owner's text.
    EXPECT_EQ(messageToMember(16, id), QStringLiteral("gone"));
}

// After a log-in, local copies of projects gone from the cloud are removed
// only when the user says so.
TEST_F(ProjectsTest, LoginAsksBeforeRemovingCopiesOfProjectsGoneFromTheCloud)
{
    const qint64 gone = store().addProject(m_ownId, QStringLiteral("gone"));
    // Adding and removing gives an id that the service once handed out but no longer knows, as
    // after a deletion elsewhere.
    ASSERT_TRUE(store().removeProject(gone));
    const QString copy = writeLocalProject(QLatin1String(kOwner), QStringLiteral("gone"), gone, m_ownId);
    // No comes first, because the copy has to survive that round to be asked about again in the
    // next.
    for (const int answer : {int(QMessageBox::No), int(QMessageBox::Yes)}) {
        m_client->logout();
        // The check runs inside the log-in, so the answer has to be waiting before it starts.
        orvanta::test::answerNextBox(answer);
        ASSERT_TRUE(m_client->login(QLatin1String(kOwner), QStringLiteral("secret1")));
        ASSERT_FALSE(orvanta::test::shownBoxes().isEmpty());
        EXPECT_EQ(orvanta::test::shownBoxes().last().title, QStringLiteral("Delete Local Project"));
        EXPECT_EQ(QFile::exists(copy), answer == QMessageBox::No);
    }
}

// Adds a friendship between the two users to the setup, for tests that act through messages. The
// member's client stays logged in, and tests that read his messages from the store log him out
// first.
class ProjectMessagesTest : public ProjectsTest
{
protected:
    // Ann and Bob are friends; Ann logs in again to see it.
    void SetUp() override
    {
        ProjectsTest::SetUp();
        logInMember();
        // The friendship is entered once for each direction.
        ASSERT_TRUE(store().setLove(m_ownId, m_memberId, 1, m_ownId));
        ASSERT_TRUE(store().setLove(m_memberId, m_ownId, 1, m_ownId));
        m_client->logout();
        ASSERT_TRUE(m_client->login(QLatin1String(kOwner), QStringLiteral("secret1")));
        ASSERT_NE(m_client->buddyInList(quint64(m_memberId)), nullptr);
    }

    // Hands the owner's client a message about the member, as when the user sends one. The result
    // tells whether the client acted on it; project id 0 names no project.
    bool send(int type, qint64 projectId, const QString& text = QString())
    {
        return m_client->handleMessage(
            new ZuNetMessage(type, quint64(m_ownId), text, quint64(m_memberId), quint64(projectId)), true);
    }

    // The text of the newest message in the owner's outbox, or a null string when nothing was
    // sent.
    QString lastSentText() const
    {
        const QList<ZuNetMessage*> sent = m_client->sentMessages();
        return sent.isEmpty() ? QString() : sent.last()->text();
    }
};

TEST_F(ProjectMessagesTest, MemberMessagesActOnTheOpenProject)
{
    m_member->logout();
    // Nothing open: nothing is asked of the service.
    EXPECT_FALSE(send(13, 0));
    EXPECT_FALSE(send(17, 0));
    EXPECT_EQ(requestsOf(QStringLiteral("addmember")) + requestsOf(QStringLiteral("removemember")), 0);

    ZuMediaProject* project = m_client->createProject(QStringLiteral("song"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    // Sent without a text, so the client writes one itself from the member's and the project's
    // name.
    ASSERT_TRUE(send(13, id));
    EXPECT_EQ(lastSentText(), QStringLiteral("bob has joined project song"));
    EXPECT_EQ(store().members(id), QVector<qint64>{m_memberId});
    // Without a text of the sender's, the member reads what the sender's outbox shows.
    EXPECT_EQ(messageToMember(13, id), QStringLiteral("bob has joined project song"));

    // A removal naming another project is dropped; project id 0 means the open one.
    EXPECT_FALSE(send(17, id + 1000));
    EXPECT_EQ(requestsOf(QStringLiteral("removemember")), 0);
    ASSERT_TRUE(send(17, 0));
    EXPECT_EQ(lastSentText(), QStringLiteral("bob has left project song."));
    EXPECT_TRUE(store().members(id).isEmpty());
    EXPECT_EQ(messageToMember(17, id), QStringLiteral("bob has left project song."));

    m_messages.clear();
    EXPECT_FALSE(send(16, 987654));
    EXPECT_TRUE(m_messages.contains(
        QStringLiteral("0: The project can not be deleted because it is not known in the cloud.")));
    ZuMediaProjectHandler::instance()->closeProject();
    // A deletion works on a closed project too, because the id finds it in the cloud list.
    ASSERT_TRUE(send(16, id));
    EXPECT_EQ(lastSentText(), QStringLiteral("Project song has been deleted."));
    CloudProject stored;
    EXPECT_FALSE(store().project(id, &stored));
}

// A member online when the owner adds her finds the project in her list
// at her next poll, without a new log-in.
TEST_F(ProjectMessagesTest, AnInvitationBringsTheProjectToTheMembersList)
{
    // The member's own project gives him a fetched list before the invitation comes, so the test
    // can tell an added record from a list built anew.
    const qint64 own = store().addProject(m_memberId, QStringLiteral("mine"));
    ASSERT_GT(own, 0);
    ASSERT_EQ(m_member->cloudProjects().size(), 1);
    ZuMediaProjectProperties* kept = m_member->cloudProjects().first();
    int changes = 0;
    // The count lives in this test; the log-out in the tear-down emits too.
    QObject counting;
    // Tied to the object above, the connection ends with the test body, before the counter it
    // refers to could be used by a late signal.
    QObject::connect(m_member.get(), &ZuMediaProjectClient::cloudProjectsChanged, &counting,
                     [&changes] { ++changes; });

    ZuMediaProject* project = m_client->createProject(QStringLiteral("song"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    ASSERT_TRUE(send(13, id, QStringLiteral("come in")));
    // One poll by hand brings the invitation in, without waiting for the timer.
    QTimerEvent poll(m_member->pollTimerId());
    m_member->timerEvent(&poll);

    // One invitation gives one change signal, not one for each record.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(m_member->cloudProjects().size(), 2);
    // The records held before stay what they were.
    EXPECT_EQ(m_member->cloudProjects().first(), kept);
    ZuMediaProjectProperties* joined = m_member->cloudProjectById(quint64(id));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->name(), QStringLiteral("song"));
}

// Deleting the open project closes it unsaved: nothing brings its local
// copy back afterwards.
TEST_F(ProjectMessagesTest, DeletingTheOpenProjectLeavesNoLocalFolder)
{
    m_member->logout();
    ZuMediaProject* project = m_client->createProject(QStringLiteral("song"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    // The path is worked out now, since the project itself is gone after the deletion.
    const QString folder = QFileInfo(project->filePath()).absolutePath();
    ASSERT_TRUE(QFileInfo::exists(project->filePath()));
    ASSERT_EQ(ZuMediaProjectHandler::instance()->currentProject(), project);

    ASSERT_TRUE(send(16, id));
    // The stop of the synchronisation closes whatever is still open.
    ASSERT_TRUE(orvanta::test::spinUntil([] { return !ZuMediaProjectHandler::instance()->currentProject(); }));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(m_client->localProjectById(quint64(id)), nullptr);
}

TEST_F(ProjectMessagesTest, EndingAFriendshipDropsTheFormerBuddyFromTheOpenProject)
{
    m_member->logout();
    ZuMediaProject* project = m_client->createProject(QStringLiteral("song"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    ASSERT_TRUE(m_client->addProjectMember(project, m_client->buddyInList(quint64(m_memberId)), QString()));
    // Called for its effect on the record: afterwards the member ids include the former friend,
    // which the next line makes sure of. The result itself is not needed.
    m_client->projectBuddies(quint64(id));
    ASSERT_TRUE(m_client->cloudProjectById(quint64(id))->memberIds().contains(quint64(m_memberId)));
    // Ending the friendship has to reach both sides: the service's member list and the member's
    // folder in the open document.
    ASSERT_TRUE(m_client->removeBuddy(quint64(m_memberId), QString()));
    EXPECT_TRUE(store().members(id).isEmpty());
    EXPECT_EQ(project->findMemberFolder(QLatin1String(kMember), quint64(m_memberId)), nullptr);
}

// The member's poll hears of the deletion and asks before its copy goes.
TEST_F(ProjectMessagesTest, DeletionReachesTheMembersLocalCopy)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("song"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    ASSERT_TRUE(store().addMember(id, m_memberId));
    ZuMediaProjectHandler::instance()->closeProject();
    // Both clients share the local root and the project handler: only the
    // member's copy stays, and the member scans afresh.
    ASSERT_TRUE(QDir(root() + QStringLiteral("/ann/projects/song")).removeRecursively());
    // Has the same project id but another name and the member's folder, so it cannot be mistaken
    // for the owner's copy.
    const QString copy = writeLocalProject(QLatin1String(kMember), QStringLiteral("songcopy"), id, m_ownId);
    m_member->clearLocalProjectRecords();
    ASSERT_NE(m_member->localProjectById(quint64(id)), nullptr);
    // Fetches the member's list while the project still exists, so that the record is there to be
    // dropped later.
    ASSERT_FALSE(m_member->cloudProjects().isEmpty());

    orvanta::test::answerNextBox(QMessageBox::Yes);
    ASSERT_TRUE(m_client->deleteProject(quint64(id), QStringLiteral("gone")));
    // The member's poll timer fires in the event loop, so the test keeps that running until the
    // copy is gone.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return !QFile::exists(copy); }));
    EXPECT_EQ(m_member->cloudProjectById(quint64(id)), nullptr);
    EXPECT_EQ(m_member->localProjectById(quint64(id)), nullptr);
    ASSERT_FALSE(orvanta::test::shownBoxes().isEmpty());
    EXPECT_EQ(orvanta::test::shownBoxes().last().title, QStringLiteral("Delete Local Project"));
}

// Every removal of a project folder leaves the kept copies in it (another
// account's saved work, copies that did not read, a synchronisation's older
// file) and the media files the copies that read use, and removes the rest;
// a question names the copies and their media that stay. Names only like
// them go with the folder.
TEST_F(ProjectMessagesTest, RemovalsLeaveTheKeptCopiesAndNameThem)
{
    // The three ways by which a project folder can be removed. The first two ask the user, the
    // third does not.
    enum class Removal { LogInCheck, NotificationPoll, DeleteProject };
    const struct
    {
        const char* name;
        Removal removal;
    } cases[] = {
        {"the log-in's check", Removal::LogInCheck},
        {"the notification poll's question", Removal::NotificationPoll},
        {"Delete Project", Removal::DeleteProject},
    };
    // Suffixes that mark a kept copy: a user name, "unreadable" or "before-sync", each also with a
    // number behind it. "dj.wav" shows that a user name may itself end like a media file.
    const QStringList keptSuffixes = {QStringLiteral(".saved-by-bob"), QStringLiteral(".saved-by-ann.2"),
                                      QStringLiteral(".saved-by-dj.wav"),
                                      QStringLiteral(".unreadable"), QStringLiteral(".unreadable.3"),
                                      QStringLiteral(".before-sync"), QStringLiteral(".before-sync.2")};
    // Near misses that must go: no user name, something other than a number, a longer word, an
    // unrelated suffix, and a name that ends as a project file.
    const QStringList goneSuffixes = {QStringLiteral(".saved-by-"), QStringLiteral(".unreadable.x"),
                                      QStringLiteral(".before-syncing"), QStringLiteral(".bak"),
                                      QStringLiteral(".saved-by-bob.mediaprj")};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each round, because the round before leaves its folder behind with the
        // kept copies in it.
        const QString name = QStringLiteral("kept%1").arg(++n);
        ZuMediaProject* project = m_client->createProject(name);
        ASSERT_NE(project, nullptr);
        const qint64 id = project->projectId();
        QString file = project->filePath();
        ZuMediaProjectHandler::instance()->closeProject();
        if (c.removal == Removal::NotificationPoll) {
            // Only the member's copy stays, and the member scans afresh.
            ASSERT_TRUE(store().addMember(id, m_memberId));
            ASSERT_TRUE(QDir(QFileInfo(file).absolutePath()).removeRecursively());
            // From here on "file" means the member's copy, so that the steps below are the same
            // for all three cases.
            file = writeLocalProject(QLatin1String(kMember), name + QStringLiteral("copy"), id, m_ownId);
            ASSERT_FALSE(file.isEmpty());
            m_member->clearLocalProjectRecords();
            ASSERT_NE(m_member->localProjectById(quint64(id)), nullptr);
            ASSERT_NE(m_member->cloudProjectByIdFetched(quint64(id)), nullptr);
        }
        const QString folder = QFileInfo(file).absolutePath();
        QStringList kept;
        for (const QString& suffix : keptSuffixes) {
            kept.append(file + suffix);
            // Each copy holds its own suffix as content, which is compared at the end. None of
            // these is a readable document, so they name no media files.
            ASSERT_TRUE(orvanta::test::writeFile(kept.last(), suffix.toUtf8()));
        }
        // A kept copy that reads, and the files it uses: one in place, one
        // an earlier trash pass took (twice: the last one comes back).
        const QString used = folder + QStringLiteral("/audio/bob/kept.wav");
        const QString trash = folder + QLatin1Char('/') + ZuMediaProjectClient::trashFolderName();
        // The trash holds two files for the same name: "trashed.wav" from an earlier pass and
        // "trashed.wav.1" from a later one. Only the later one is to stay.
        const QString trashed = trash + QStringLiteral("/audio/bob/trashed.wav.1");
        kept.append(file + QStringLiteral(".saved-by-carl"));
        // The one kept copy that can be read. It names two media files by their paths in the
        // project, and the second no longer exists there, so it has to be looked for in the trash.
        ASSERT_TRUE(writeProjectUsing(kept.last(), id,
                                      {QStringLiteral("audio/bob/kept.wav"), QStringLiteral("audio/bob/trashed.wav")}));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(used).absolutePath()));
        ASSERT_TRUE(orvanta::test::writeFile(used, "used"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(trashed).absolutePath()));
        ASSERT_TRUE(QDir().mkpath(trash + QStringLiteral("/audio/ann")));
        ASSERT_TRUE(orvanta::test::writeFile(trash + QStringLiteral("/audio/bob/trashed.wav"), "older"));
        ASSERT_TRUE(orvanta::test::writeFile(trashed, "used, in the trash"));
        ASSERT_TRUE(orvanta::test::writeFile(trash + QStringLiteral("/audio/ann/old.wav"), "gone"));
        // The question lists the copies in sorted order, and the text compared below is built from
        // this list.
        kept.sort();
        for (const QString& suffix : goneSuffixes)
            ASSERT_TRUE(orvanta::test::writeFile(file + suffix, "gone"));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/audio/ann")));
        ASSERT_TRUE(orvanta::test::writeFile(folder + QStringLiteral("/audio/ann/take.wav"), "gone"));
        // Lies right beside the used file, so the removal has to decide file by file and not by
        // folder.
        ASSERT_TRUE(orvanta::test::writeFile(folder + QStringLiteral("/audio/bob/other.wav"), "gone"));

        const int boxes = orvanta::test::shownBoxes().size();
        switch (c.removal) {
        case Removal::LogInCheck:
            // Removed in the store only, so the client learns of it when the next log-in compares
            // its local copies with the cloud.
            ASSERT_TRUE(store().removeProject(id));
            m_client->logout();
            orvanta::test::answerNextBox(QMessageBox::Yes);
            ASSERT_TRUE(m_client->login(QLatin1String(kOwner), QStringLiteral("secret1")));
            break;
        case Removal::NotificationPoll:
            orvanta::test::answerNextBox(QMessageBox::Yes);
            // The owner deletes, but the question comes from the member's client, whose poll runs
            // while the test waits in the next line.
            ASSERT_TRUE(m_client->deleteProject(quint64(id), QStringLiteral("gone")));
            ASSERT_TRUE(orvanta::test::spinUntil([&] { return !QFile::exists(file); }));
            break;
        case Removal::DeleteProject:
            ASSERT_TRUE(m_client->deleteProject(quint64(id), QStringLiteral("gone")));
            break;
        }
        if (c.removal == Removal::DeleteProject) {
            // deleteProject itself asks nothing; the question is left to its callers.
            EXPECT_EQ(orvanta::test::shownBoxes().size(), boxes) << "the views ask";
        } else {
            ASSERT_EQ(orvanta::test::shownBoxes().size(), boxes + 1);
            EXPECT_EQ(orvanta::test::shownBoxes().last().title, QStringLiteral("Delete Local Project"));
            // Only the end is compared, since the start of the text depends on the project and its
            // owner. The trashed file is listed at its place in the trash, not under the name the
            // document uses.
            EXPECT_TRUE(orvanta::test::shownBoxes().last().text.endsWith(
                QStringLiteral(" Do you wish to remove it (recommended)?\n\nThese kept copies of saved work stay "
                               "where they are:\n")
                + kept.join(QLatin1Char('\n')) + QStringLiteral("\nSo do the media files they use:\n") + used
                + QLatin1Char('\n') + trashed))
                << orvanta::test::shownBoxes().last().text.toStdString();
        }
        EXPECT_EQ(orvanta::test::filesBelow(folder + QStringLiteral("/audio")), QStringList{used});
        EXPECT_EQ(orvanta::test::filesBelow(trash), QStringList{trashed});
        // The content proves that the later of the two trashed files stayed, unchanged.
        EXPECT_EQ(orvanta::test::readFile(trashed), QByteArray("used, in the trash"));
        QStringList left;
        // Hidden entries are listed too, so nothing left behind can escape the comparison.
        for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            left.append(folder + QLatin1Char('/') + entry);
        left.sort();
        // The folder holds the kept copies, the audio folder and the trash, and nothing else: the
        // project file and the near misses are gone.
        QStringList expected = kept + QStringList{folder + QStringLiteral("/audio"), trash};
        expected.sort();
        EXPECT_EQ(left, expected);
        for (int i = 0; i < keptSuffixes.size(); ++i)
            EXPECT_EQ(orvanta::test::readFile(file + keptSuffixes.at(i)), keptSuffixes.at(i).toUtf8());
    }
}
