// "Open Project" and the local copy: what the user saved and the service
// has not taken comes back, also after the program restarts; a copy with
// nothing new opens as the service has the project; a project another one
// replaces is saved locally and sends nothing.
#include "audio/files/zumediafile.h"
#include "audio/zutransport.h"
#include "cloudrequestcodes.h"
#include "cloudstore.h"
#include "cloudtestclient.h"
#include "cloudtestreply.h"
#include "framework/zunodedocument.h"
#include "framework/zusettingsstore.h"
#include "media/mediafixtures.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"
#include "projectsfixture.h"
#include "support/testboxes.h"
#include "support/testenv.h"
#include "support/testwait.h"
#include "support/testwriteguard.h"
#include "support/transportsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>

using orvanta::test::spinUntil;

namespace {

constexpr char kOwner[] = "ann";
constexpr char kMember[] = "bea";
constexpr char kPassword[] = "secret1";
constexpr char kSyncComplete[] = "1: Sync Project complete.";
// The status after a merged opening: the user's saved part is not on the
// service until "Sync Project".
constexpr char kMergedOpened[] = "1: %1: saved changes not in the cloud; Sync Project sends them.";
// Synchronisations make TLS handshakes: slow under the sanitizers.
constexpr int kSyncWaitMs = 240000;
constexpr int kWaveSeconds = 1;

ZuMediaProjectHandler* handler()
{
    return ZuMediaProjectHandler::instance();
}

// Names of the tracks in the user's member folder (the owner's by default).
QStringList ownTracks(ZuMediaProject* project, const QString& user = QLatin1String(kOwner), quint64 userId = 0)
{
    QStringList names;
    ZuMediaTrack* folder
        = project ? project->findMemberFolder(user, userId == 0 ? project->ownerId() : userId) : nullptr;
    for (ZuMediaTrack* track : folder ? folder->subTracks(ZuMediaTrack::kAllTypes) : QList<ZuMediaTrack*>())
        names.append(track->nodeName());
    return names;
}

// A track of the name in the user's folder of the open project.
ZuMediaTrack* addOwnTrack(const QString& name)
{
    ZuMediaProject* project = handler()->currentProject();
    ZuMediaTrack* track = project ? project->createTrack(ZuMediaTrack::kAudio, nullptr, 0) : nullptr;
    if (track)
        track->setName(name);
    return track;
}

// The project's local copy note as the settings hold it.
QMap<QString, QVariant> localCopyNote(qint64 id)
{
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    settings->beginGroup(QStringLiteral("localCopies/%1").arg(id));
    QMap<QString, QVariant> note;
    for (const QString& key : settings->childKeys())
        note.insert(key, settings->value(key));
    return note;
}

bool writeLocalCopyNote(qint64 id, const QMap<QString, QVariant>& note)
{
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    settings->remove(QStringLiteral("localCopies/%1").arg(id));
    settings->beginGroup(QStringLiteral("localCopies/%1").arg(id));
    for (auto it = note.cbegin(); it != note.cend(); ++it)
        settings->setValue(it.key(), it.value());
    settings->endGroup();
    return ZuSettingsStore::save(*settings);
}

// The open project's track of the name, or null.
ZuMediaTrack* trackNamed(const QString& name)
{
    ZuMediaProject* project = handler()->currentProject();
    for (ZuMediaTrack* track : project ? project->allTracks(ZuMediaTrack::kAllTypes) : QList<ZuMediaTrack*>()) {
        if (track->nodeName() == name)
            return track;
    }
    return nullptr;
}

// Top-level tracks of the name in a project.
int topLevelTracksNamed(ZuMediaProject* project, const QString& name)
{
    int count = 0;
    for (ZuMediaTrack* track : project ? project->tracks(ZuMediaTrack::kAllTypes) : QList<ZuMediaTrack*>())
        count += track->nodeName() == name ? 1 : 0;
    return count;
}

// The files directly in a folder with their bytes.
QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, orvanta::test::readFile(folder + QLatin1Char('/') + name));
    return files;
}

} // namespace

class ReopenTest : public ProjectsFixture
{
protected:
    void SetUp() override
    {
        ProjectsFixture::SetUp();
        ASSERT_TRUE(registerAndLogIn(QLatin1String(kOwner), QLatin1String(kPassword)));
    }

    CloudStore& store() { return m_service.service().store(); }

    // The program ends without saving and starts again on the same settings
    // and local folder, and the user (the owner by default) logs in.
    void restart(const QString& user = QLatin1String(kOwner))
    {
        if (handler())
            handler()->closeProject();
        m_client.reset();
        makeClient();
        QObject::disconnect(m_client.get(), &ZuMediaProjectClient::newUserMessage, nullptr, nullptr);
        QObject::connect(m_client.get(), &ZuMediaProjectClient::newUserMessage, m_client.get(),
                         [this](const QString& text, int type) {
                             m_messages.append(QStringLiteral("%1: %2").arg(type).arg(text));
                         });
        ASSERT_TRUE(m_client->login(user, QLatin1String(kPassword)));
    }

    // An account of the service (registered at the first call); its id.
    qint64 accountId(const QString& name)
    {
        qint64 id = memberIdOf(name);
        if (id == 0) {
            // Registered only: a client that logs out closes the shared handler's project.
            std::unique_ptr<ZuMediaProjectClient> other = makeSecondClient();
            if (!other->registerUser(registration(name, QLatin1String(kPassword))))
                return 0;
            id = memberIdOf(name);
        }
        return id;
    }

    // A second account of the service, a member of the project; its id.
    qint64 addMember(qint64 projectId, const QString& name = QLatin1String(kMember))
    {
        const qint64 id = accountId(name);
        return id != 0 && store().addMember(projectId, id) ? id : 0;
    }

    qint64 memberIdOf(const QString& name)
    {
        CloudUser user;
        return store().userByName(name, &user) ? user.id : 0;
    }

    // The member opens the project (a box says the owner's saved work went
    // aside) and the owner logs in again.
    void memberOpens(qint64 id, const QString& member = QLatin1String(kMember),
                     const QString& owner = QLatin1String(kOwner))
    {
        ASSERT_NO_FATAL_FAILURE(restart(member));
        orvanta::test::answerNextBox(QMessageBox::Ok);
        ASSERT_NE(openProject(id), nullptr);
        ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
        ASSERT_NO_FATAL_FAILURE(restart(owner));
    }

    // "Open Project" on the project's row; the opened project or null.
    ZuMediaProject* openProject(qint64 id)
    {
        m_messages.clear();
        ZuMediaProjectProperties* record = cloudRecord(quint64(id));
        return record ? m_client->openCloudProject(record, nullptr) : nullptr;
    }

    // The own tracks of the project the local file holds.
    QStringList ownTracksInFile(const QString& file, const QString& user = QLatin1String(kOwner),
                                quint64 userId = 0)
    {
        ZuMediaProject* onDisk = ZuMediaProject::loadFromFile(file, handler());
        const QStringList names = ownTracks(onDisk, user, userId);
        if (onDisk)
            onDisk->release();
        return names;
    }

    // The end of the synchronisation of a sync or an opening, merged or not.
    bool syncEnded()
    {
        return spinUntil(
            [this] {
                return m_messages.contains(QLatin1String(kSyncComplete))
                       || !m_messages.filter(QStringLiteral(": saved changes not in the cloud; Sync Project sends them.")).isEmpty();
            },
            kSyncWaitMs);
    }

    QByteArray storedDocument(const QString& remote)
    {
        QString blob;
        qint64 size = 0;
        return store().file(remote, &blob, &size) ? orvanta::test::readFile(blob) : QByteArray();
    }

    // The stored document with the user's folder holding only a track of
    // that name, as her copy on another machine would have left it.
    bool plantOwnPart(const QString& remote, const QString& track)
    {
        ZuMediaProject* copy = ZuMediaProject::loadFromData(storedDocument(remote), nullptr);
        ZuMediaTrack* folder = copy ? copy->findMemberFolder(QLatin1String(kOwner), copy->ownerId()) : nullptr;
        if (!folder) {
            if (copy)
                copy->release();
            return false;
        }
        for (ZuMediaTrack* old : folder->subTracks(ZuMediaTrack::kAllTypes))
            folder->removeSubTrack(old);
        folder->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0)->setName(track);
        const QByteArray bytes = nodeDocumentText(copy, QStringLiteral("xml"));
        copy->release();
        return m_service.plantFile(remote, qint64(m_client->userId()), bytes);
    }
};

// The trip for the owner: a track with a dropped file, saved and
// not synchronised, comes back on "Open Project" after a restart; nothing
// goes to the trash; opening sends no document; the next synchronisation
// takes track and file to the service.
TEST_F(ReopenTest, SavedWorkComesBackAfterARestart)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("tune"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    const QString remote = m_client->remoteProjectFile(project);
    const QString folder = m_client->localProjectFolder(project);
    ZuMediaTrack* take = addOwnTrack(QStringLiteral("take"));
    ASSERT_NE(take, nullptr);
    const QString source = m_dir.filePath(QStringLiteral("beat.wav"));
    ASSERT_TRUE(orvanta::test::writeSilentWave(source, kWaveSeconds));
    handler()->dropAudioFile(source, 0.0, take);
    ASSERT_EQ(take->clips().size(), 1);
    ASSERT_EQ(take->clips().first()->mediaFile(), QStringLiteral("audio/ann/beat.wav"));
    ASSERT_TRUE(handler()->saveProject(true, false));
    ASSERT_NO_FATAL_FAILURE(restart());

    ZuMediaProject* reopened = openProject(id);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(ownTracks(reopened), QStringList{QStringLiteral("take")});
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    // Never "complete" while the saved part is only here.
    EXPECT_TRUE(m_messages.contains(QLatin1String(kMergedOpened).arg(QStringLiteral("tune"))))
        << m_messages.join('\n').toStdString();
    EXPECT_FALSE(m_messages.contains(QLatin1String(kSyncComplete)));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/audio/ann/beat.wav")));
    EXPECT_TRUE(orvanta::test::filesBelow(folder + QLatin1Char('/') + ZuMediaProjectClient::trashFolderName())
                    .isEmpty());
    EXPECT_FALSE(storedDocument(remote).contains("take")) << "opening sends no document";
    EXPECT_FALSE(reopened->isModified());

    const QString remoteFile = m_client->remoteProjectFolder(reopened) + QStringLiteral("/audio/ann/beat.wav");
    m_messages.clear();
    ASSERT_TRUE(m_client->syncProject(reopened, nullptr));
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    EXPECT_TRUE(m_messages.contains(QLatin1String(kSyncComplete))) << m_messages.join('\n').toStdString();
    EXPECT_TRUE(storedDocument(remote).contains("take"));
    QString blob;
    qint64 size = 0;
    EXPECT_TRUE(store().file(remoteFile, &blob, &size));
}

// Whether "Open Project" keeps the local copy's part of the user's or takes
// the service's, which her other machine wrote meanwhile (the last writer
// of a part wins): the local copy wins only when it changed since the
// client last wrote the cloud document into it (at creation, an opening,
// the end of a synchronisation) by its time, size or bytes, or when the
// client holds no note of that (or one of an earlier build, which tells
// time and size only).
TEST_F(ReopenTest, OpenProjectKeepsTheLocalPartOnlyWhenItHoldsNewWork)
{
    const QStringList elsewhere = {QStringLiteral("elsewhere")};
    const QStringList local = {QStringLiteral("local")};
    struct Case
    {
        const char* name;
        std::function<void(qint64 id, const QString& file)> prepare;
        QStringList expected;
    };
    const Case cases[] = {
        {"saved after the creation", [](qint64, const QString&) {
             ASSERT_NE(addOwnTrack(QStringLiteral("local")), nullptr);
             ASSERT_TRUE(handler()->saveProject(true, false));
         },
         local},
        {"nothing saved since the creation", [](qint64, const QString&) {}, elsewhere},
        {"nothing saved since a download",
         [this](qint64 id, const QString&) {
             ASSERT_NE(addOwnTrack(QStringLiteral("local")), nullptr);
             ASSERT_TRUE(handler()->saveProject(true, false));
             ASSERT_NO_FATAL_FAILURE(restart());
             ASSERT_NE(m_client->downloadProject(cloudRecord(quint64(id)), nullptr), nullptr);
             ASSERT_TRUE(ownTracks(handler()->currentProject()).isEmpty());
         },
         elsewhere},
        {"nothing saved since a synchronisation",
         [this](qint64, const QString&) {
             ASSERT_NE(addOwnTrack(QStringLiteral("local")), nullptr);
             m_messages.clear();
             ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
             ASSERT_TRUE(syncEnded());
         },
         elsewhere},
        {"saved after a synchronisation",
         [this](qint64, const QString&) {
             m_messages.clear();
             ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
             ASSERT_TRUE(syncEnded());
             ASSERT_NE(addOwnTrack(QStringLiteral("local")), nullptr);
             ASSERT_TRUE(handler()->saveProject(true, false));
         },
         local},
        {"no note of the local copy (settings lost)",
         [](qint64 id, const QString&) {
             ASSERT_NE(addOwnTrack(QStringLiteral("local")), nullptr);
             ASSERT_TRUE(handler()->saveProject(true, false));
             std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
             settings->remove(QStringLiteral("localCopies/%1").arg(id));
             ASSERT_TRUE(ZuSettingsStore::save(*settings));
         },
         local},
        {"no local copy", [](qint64, const QString& file) {
             ASSERT_TRUE(QDir(QFileInfo(file).absolutePath()).removeRecursively());
         },
         elsewhere},
        {"an edit of the same size at the noted time (a coarse file time), not noted",
         [this](qint64 id, const QString& file) {
             ASSERT_NE(addOwnTrack(QStringLiteral("take1")), nullptr);
             m_messages.clear();
             ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
             ASSERT_TRUE(syncEnded());
             QMap<QString, QVariant> note = localCopyNote(id);
             ASSERT_EQ(note.value(QStringLiteral("write")).toString(), QStringLiteral("service"));
             ZuMediaTrack* track = trackNamed(QStringLiteral("take1"));
             ASSERT_NE(track, nullptr);
             track->setName(QStringLiteral("take2"));
             handler()->currentProject()->setModified(true);
             ASSERT_TRUE(handler()->saveProject(true, false));
             // The synchronisation's note as a coarse file time and an edit
             // that kept the size (the file's block cipher often does) leave
             // it: only the bytes differ.
             note.insert(QStringLiteral("savedAt"), QFileInfo(file).lastModified().toMSecsSinceEpoch());
             note.insert(QStringLiteral("size"), QFileInfo(file).size());
             ASSERT_TRUE(writeLocalCopyNote(id, note));
         },
         {QStringLiteral("take2")}},
        {"a note of an earlier build that matches the file (time and size only)",
         [](qint64 id, const QString& file) {
             ASSERT_NE(addOwnTrack(QStringLiteral("local")), nullptr);
             ASSERT_TRUE(handler()->saveProject(true, false));
             const QFileInfo info(file);
             ASSERT_TRUE(writeLocalCopyNote(id, {{QStringLiteral("savedAt"), info.lastModified().toMSecsSinceEpoch()},
                                                 {QStringLiteral("size"), info.size()}}));
         },
         local},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("case%1").arg(++n);
        ZuMediaProject* project = m_client->createProject(name);
        ASSERT_NE(project, nullptr);
        const qint64 id = project->projectId();
        const QString remote = m_client->remoteProjectFile(project);
        const QString file = project->filePath();
        c.prepare(id, file);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(plantOwnPart(remote, QStringLiteral("elsewhere")));
        restart();
        if (HasFatalFailure())
            return;
        ZuMediaProject* opened = openProject(id);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(ownTracks(opened), c.expected);
        ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
        EXPECT_EQ(ownTracksInFile(file), c.expected);
    }
}

// A top-level track of nobody (as older versions left them) that both the
// local copy and the cloud document hold stays one track when "Open
// Project" merges them.
TEST_F(ReopenTest, ATrackOfNobodyBothCopiesHoldStaysOne)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("legacy"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    const QString remote = m_client->remoteProjectFile(project);
    ZuMediaProject* stored = ZuMediaProject::loadFromData(storedDocument(remote), nullptr);
    ASSERT_NE(stored, nullptr);
    ZuMediaTrack* loose = stored->rootNode()->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
    loose->setName(QStringLiteral("loose"));
    loose->setOwner(QString());
    loose->setOwnerId(0);
    const QByteArray bytes = nodeDocumentText(stored, QStringLiteral("xml"));
    stored->release();
    ASSERT_TRUE(m_service.plantFile(remote, qint64(m_client->userId()), bytes));
    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_NE(m_client->downloadProject(cloudRecord(quint64(id)), nullptr), nullptr);
    ASSERT_NE(addOwnTrack(QStringLiteral("mine")), nullptr);
    ASSERT_TRUE(handler()->saveProject(true, false));

    ZuMediaProject* reopened = openProject(id);
    ASSERT_NE(reopened, nullptr);
    int looseTracks = 0;
    for (ZuMediaTrack* track : reopened->tracks(ZuMediaTrack::kAllTypes))
        looseTracks += track->nodeName() == QLatin1String("loose") ? 1 : 0;
    EXPECT_EQ(looseTracks, 1);
    EXPECT_EQ(ownTracks(reopened), QStringList{QStringLiteral("mine")});
    ASSERT_TRUE(syncEnded());
}

// A member plants the owner's folder in a first version of the document,
// over the wire, under another name and with an attribute of his own: the
// owner's client never finds it as her folder, and her own folder, made
// when she downloads the project, is what the service stores.
TEST_F(ReopenTest, APlantedFolderIsNeverTheOwnersOwn)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("planted"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    const quint64 annId = m_client->userId();
    const QString remote = m_client->remoteProjectFile(project);
    ASSERT_TRUE(m_client->registerUser(registration(QStringLiteral("bob"), QLatin1String(kPassword))));
    CloudTestClient bob(m_service.service().serviceAddress());
    qint64 bobId = 0;
    const qint64 bobSession = bob.login(QStringLiteral("bob"), QLatin1String(kPassword), &bobId);
    ASSERT_GT(bobSession, 0);
    ASSERT_TRUE(store().addMember(id, bobId));

    ZuMediaProject* copy = new ZuMediaProject;
    copy->setName(project->nodeName());
    copy->setProjectId(id);
    copy->setOwner(QLatin1String(kOwner), annId);
    copy->addMemberFolder(QStringLiteral("bob"), quint64(bobId));
    QByteArray first = nodeDocumentText(copy, QStringLiteral("xml"));
    copy->release();
    first.replace("name=\"ann\" owner=\"ann\"", "name=\"written by the other\" owner=\"ann\" planted=\"yes\"");
    ASSERT_TRUE(first.contains("planted"));
    ASSERT_TRUE(store().removeFile(remote));
    const QString tag = CloudTestClient::tag(CloudRequestCodes::kSyncProject);
    ASSERT_TRUE(bob.callMultipart(CloudRequestCodes::kSyncProject, {remote, QString::number(id)}, bobSession, first)
                    .isSuccess(tag));
    EXPECT_FALSE(storedDocument(remote).contains("written by the other"));

    ASSERT_NO_FATAL_FAILURE(restart());
    ZuMediaProject* opened = m_client->downloadProject(cloudRecord(quint64(id)), nullptr);
    ASSERT_NE(opened, nullptr);
    ZuMediaTrack* own = opened->findMemberFolder(QLatin1String(kOwner), annId);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->nodeName(), QLatin1String(kOwner));
    EXPECT_TRUE(own->isVisible());
    EXPECT_FALSE(own->isExcluded());
    ASSERT_TRUE(syncEnded());
    ZuMediaProject* stored = ZuMediaProject::loadFromData(storedDocument(remote), nullptr);
    ASSERT_NE(stored, nullptr);
    ZuMediaTrack* storedOwn = stored->findMemberFolder(QLatin1String(kOwner), annId);
    EXPECT_TRUE(storedOwn && storedOwn->nodeName() == QLatin1String(kOwner));
    EXPECT_NE(stored->findMemberFolder(QStringLiteral("bob"), quint64(bobId)), nullptr);
    stored->release();
}

// A project that another one replaces is saved locally and nothing goes to
// the service or the document cache; a project only opened is not left
// modified, so a switch writes nothing at all. "Open Project" shows the
// saved edit again, and "Sync Project" takes it to the service.
TEST_F(ReopenTest, ASwitchWritesOnlyTheLocalCopy)
{
    ZuMediaProject* first = m_client->createProject(QStringLiteral("first"));
    ASSERT_NE(first, nullptr);
    const qint64 id = first->projectId();
    const QString remote = m_client->remoteProjectFile(first);
    const QString file = first->filePath();
    const QByteArray cached = m_client->cloudProjectDocument(quint64(id));
    ASSERT_FALSE(cached.isEmpty());
    const QByteArray before = storedDocument(remote);
    ASSERT_NE(addOwnTrack(QStringLiteral("edit")), nullptr);

    ASSERT_NE(m_client->createProject(QStringLiteral("second")), nullptr);
    EXPECT_EQ(storedDocument(remote), before);
    EXPECT_EQ(m_client->cloudProjectDocument(quint64(id)), cached);

    ZuMediaProject* reopened = openProject(id);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(ownTracks(reopened), QStringList{QStringLiteral("edit")});
    EXPECT_FALSE(reopened->isModified());
    ASSERT_TRUE(syncEnded());
    const QDateTime written = QFileInfo(file).lastModified();
    const int puts = requestsOf(QStringLiteral("putfile"));
    ASSERT_NE(m_client->createProject(QStringLiteral("third")), nullptr);
    EXPECT_EQ(QFileInfo(file).lastModified(), written) << "an unedited project is not written again";
    EXPECT_EQ(requestsOf(QStringLiteral("putfile")), puts + 1) << "only the new project's document";
    EXPECT_EQ(storedDocument(remote), before);

    reopened = openProject(id);
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(syncEnded());
    m_messages.clear();
    ASSERT_TRUE(m_client->syncProject(reopened, nullptr));
    ASSERT_TRUE(syncEnded());
    EXPECT_TRUE(storedDocument(remote).contains("edit"));
    EXPECT_EQ(ownTracks(handler()->currentProject()), QStringList{QStringLiteral("edit")});
}

// "Open Project" (and "Download Project") write only over the project's own
// copy. Another project's file in its place (a project deleted in the cloud
// and kept here, whose name a new one took) stops the opening with a box
// that names the file and that project. A copy that does not read is renamed to a free
// name beside it and the box says where; where no such name can be made,
// the opening stops with a box naming the file and the reason. A stop
// writes nothing and starts no synchronisation.
TEST_F(ReopenTest, OpenProjectWritesOnlyOverItsOwnCopy)
{
    const QByteArray unreadable("not a project");
    const QByteArray older("an older unreadable copy");
    constexpr int kFreeNamesTried = 100;
    // The longest name whose project file can be made, but no longer name.
    const QString longName = QString(246, QLatin1Char('n'));
    // Another project of that name in the copy's place; the log-in's checks
    // ask about that project, which the cloud lacks: kept each time.
    const auto anotherProjectsFile = [this](const QString& name, int logInChecks) {
        return [this, name, logInChecks](qint64 id, const QString& file) {
            QFile::remove(file);
            ASSERT_EQ(writeLocalProject(QLatin1String(kOwner), name, id + 1000, qint64(m_client->userId())), file);
            for (int i = 0; i < logInChecks; ++i)
                orvanta::test::answerNextBox(QMessageBox::No);
        };
    };
    struct Case
    {
        const char* name;
        QString project;
        // Puts a file at the project's place (and others beside it).
        std::function<void(qint64 id, const QString& file)> prepare;
        // Where the file went when the cloud copy opens; empty: a stop.
        QString kept;
        // Parts of the box's text ("%file" stands for the project file).
        QStringList box;
        // "Download Project" in place of "Open Project".
        bool download = false;
    };
    const Case cases[] = {
        {"a copy that does not read", QStringLiteral("broken"),
         [&](qint64, const QString& file) { ASSERT_TRUE(orvanta::test::writeFile(file, unreadable)); },
         QStringLiteral(".unreadable"), {QStringLiteral("moved aside to %file.unreadable,")}},
        {"a copy that does not read, the first free name taken", QStringLiteral("taken"),
         [&](qint64, const QString& file) {
             ASSERT_TRUE(orvanta::test::writeFile(file + QStringLiteral(".unreadable"), older));
             ASSERT_TRUE(orvanta::test::writeFile(file, unreadable));
         },
         QStringLiteral(".unreadable.2"), {QStringLiteral("moved aside to %file.unreadable.2,")}},
        {"a copy that does not read, no free name left", QStringLiteral("crowded"),
         [&](qint64, const QString& file) {
             ASSERT_TRUE(orvanta::test::writeFile(file + QStringLiteral(".unreadable"), older));
             for (int n = 2; n <= kFreeNamesTried; ++n)
                 ASSERT_TRUE(orvanta::test::writeFile(file + QStringLiteral(".unreadable.%1").arg(n), older));
             ASSERT_TRUE(orvanta::test::writeFile(file, unreadable));
         },
         {}, {QStringLiteral("nor moved aside: %file (no free name beside it)")}},
        {"a copy that does not read, no longer name possible", longName,
         [&](qint64, const QString& file) { ASSERT_TRUE(orvanta::test::writeFile(file, unreadable)); },
         {}, {QStringLiteral("nor moved aside: %file (%1)").arg(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)))}},
        // Last: the log-in asks about that project from now on.
        {"another project's file", QStringLiteral("reused"), anotherProjectsFile(QStringLiteral("reused"), 1),
         {}, {QStringLiteral("%file holds another project, reused of ann (number ")}},
        {"another project's file, \"Download Project\"", QStringLiteral("again"),
         anotherProjectsFile(QStringLiteral("again"), 2), {},
         {QStringLiteral("%file holds another project, again of ann (number ")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMediaProject* project = m_client->createProject(c.project);
        ASSERT_NE(project, nullptr);
        const qint64 id = project->projectId();
        const QString file = project->filePath();
        const QString folder = QFileInfo(file).absolutePath();
        ASSERT_NO_FATAL_FAILURE(c.prepare(id, file));
        ASSERT_NO_FATAL_FAILURE(restart());
        const QMap<QString, QByteArray> before = filesIn(folder);
        const QByteArray held = orvanta::test::readFile(file);

        const int boxes = orvanta::test::shownBoxes().size();
        orvanta::test::answerNextBox(QMessageBox::Ok);
        m_messages.clear();
        ZuMediaProject* opened = c.download ? m_client->downloadProject(cloudRecord(quint64(id)), nullptr)
                                            : openProject(id);
        ASSERT_EQ(orvanta::test::shownBoxes().size(), boxes + 1);
        const QString text = orvanta::test::shownBoxes().last().text;
        for (const QString& part : c.box)
            EXPECT_TRUE(text.contains(QString(part).replace(QStringLiteral("%file"), file))) << text.toStdString();
        if (c.kept.isEmpty()) {
            EXPECT_EQ(opened, nullptr);
            EXPECT_EQ(filesIn(folder), before) << "nothing written";
            EXPECT_FALSE(m_client->isSynchronising());
            EXPECT_FALSE(m_messages.contains(QLatin1String(kSyncComplete)));
            EXPECT_TRUE(m_messages.filter(QStringLiteral("saved changes not in the cloud")).isEmpty());
            continue;
        }
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
        EXPECT_EQ(orvanta::test::readFile(file + c.kept), held);
        ZuMediaProject* onDisk = ZuMediaProject::loadFromFile(file, handler());
        ASSERT_NE(onDisk, nullptr);
        EXPECT_EQ(onDisk->projectId(), id);
        onDisk->release();
        // The other files beside it stay as they were.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() == QFileInfo(file).fileName())
                continue;
            EXPECT_EQ(orvanta::test::readFile(folder + QLatin1Char('/') + it.key()), it.value())
                << it.key().toStdString();
        }
    }
}

// Two accounts of the program in one HOME share the local copy. An opening
// by one over the other's saved work renames that file to a free name
// beside it first and says where; the cloud copy opens. At the other
// account's next opening a box names its kept copies with their save times
// and offers the newest (files of other accounts' names are not its own):
// No opens the cloud copy, leaves the copy, and the box comes again; Yes
// merges the copy's part over the cloud's (the member's synchronised track
// stays), saves that to the project's file and only then removes the kept
// copy; "Sync Project" takes the part to the service.
TEST_F(ReopenTest, AnotherAccountsSavedWorkIsKeptAsideAndComesBack)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("shared"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    const QString file = project->filePath();
    const QString remote = m_client->remoteProjectFile(project);
    const qint64 memberId = addMember(id);
    ASSERT_NE(memberId, 0);
    ASSERT_NE(addOwnTrack(QStringLiteral("anns")), nullptr);
    ASSERT_TRUE(handler()->saveProject(true, false));
    const QByteArray saved = orvanta::test::readFile(file);
    EXPECT_EQ(localCopyNote(id).value(QStringLiteral("account")).toString(), QLatin1String(kOwner));
    EXPECT_EQ(localCopyNote(id).value(QStringLiteral("write")).toString(), QStringLiteral("save"));

    ASSERT_NO_FATAL_FAILURE(restart(QLatin1String(kMember)));
    const QString kept = file + QStringLiteral(".saved-by-ann");
    int boxes = orvanta::test::shownBoxes().size();
    orvanta::test::answerNextBox(QMessageBox::Ok);
    ZuMediaProject* opened = openProject(id);
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(orvanta::test::shownBoxes().size(), boxes + 1);
    EXPECT_TRUE(orvanta::test::shownBoxes().last().text.contains(kept));
    EXPECT_TRUE(ownTracks(opened).isEmpty()) << "the cloud copy";
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    EXPECT_EQ(orvanta::test::readFile(kept), saved);
    EXPECT_TRUE(ownTracksInFile(file).isEmpty());
    // The member's own work reaches the service.
    ASSERT_NE(addOwnTrack(QStringLiteral("beas")), nullptr);
    m_messages.clear();
    ASSERT_TRUE(m_client->syncProject(opened, nullptr));
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    ASSERT_TRUE(storedDocument(remote).contains("beas"));
    // Nothing of the member's kept: her next opening asks nothing.
    boxes = orvanta::test::shownBoxes().size();
    ASSERT_NE(openProject(id), nullptr);
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    EXPECT_EQ(orvanta::test::shownBoxes().size(), boxes);
    // Names of other accounts (and no number moveAside gives) are not hers.
    const QStringList others = {file + QStringLiteral(".saved-by-annie"), file + QStringLiteral(".saved-by-ann.old"),
                                file + QStringLiteral(".saved-by-ann.1")};
    for (const QString& other : others)
        ASSERT_TRUE(orvanta::test::writeFile(other, saved));

    const QString savedAt = QFileInfo(kept).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    for (const int answer : {int(QMessageBox::No), int(QMessageBox::Yes)}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        ASSERT_NO_FATAL_FAILURE(restart());
        boxes = orvanta::test::shownBoxes().size();
        orvanta::test::answerNextBox(answer);
        opened = openProject(id);
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(orvanta::test::shownBoxes().size(), boxes + 1);
        const ZuBoxRequest box = orvanta::test::shownBoxes().last();
        EXPECT_EQ(box.title, QStringLiteral("Open Project"));
        EXPECT_EQ(box.buttons, int(QMessageBox::Yes | QMessageBox::No));
        EXPECT_TRUE(box.text.contains(QStringLiteral("%1 (saved %2)").arg(kept, savedAt))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("Bring back the newest copy, saved %1?").arg(savedAt)));
        EXPECT_TRUE(box.text.contains(
            QStringLiteral("At the next \"Sync Project\" the brought-back part replaces your part in the cloud.")));
        for (const QString& other : others)
            EXPECT_FALSE(box.text.contains(other)) << other.toStdString();
        EXPECT_EQ(ownTracks(opened, QLatin1String(kMember), quint64(memberId)), QStringList{QStringLiteral("beas")});
        ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
        if (answer == QMessageBox::No) {
            EXPECT_TRUE(ownTracks(opened).isEmpty()) << "the cloud copy";
            EXPECT_EQ(orvanta::test::readFile(kept), saved);
            EXPECT_TRUE(m_messages.contains(QLatin1String(kSyncComplete))) << m_messages.join('\n').toStdString();
            continue;
        }
        EXPECT_EQ(ownTracks(opened), QStringList{QStringLiteral("anns")});
        EXPECT_EQ(ownTracksInFile(file), QStringList{QStringLiteral("anns")});
        EXPECT_EQ(ownTracksInFile(file, QLatin1String(kMember), quint64(memberId)),
                  QStringList{QStringLiteral("beas")});
        EXPECT_FALSE(QFile::exists(kept));
        for (const QString& other : others)
            EXPECT_EQ(orvanta::test::readFile(other), saved) << other.toStdString();
        EXPECT_TRUE(m_messages.contains(
            QStringLiteral("1: The kept copy %1 was brought back into %2 and removed.").arg(kept, file)))
            << m_messages.join('\n').toStdString();
        EXPECT_TRUE(m_messages.contains(QLatin1String(kMergedOpened).arg(QStringLiteral("shared"))));
        EXPECT_FALSE(storedDocument(remote).contains("anns")) << "opening sends no document";
    }

    m_messages.clear();
    ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    EXPECT_TRUE(m_messages.contains(QLatin1String(kSyncComplete))) << m_messages.join('\n').toStdString();
    ZuMediaProject* stored = ZuMediaProject::loadFromData(storedDocument(remote), nullptr);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(ownTracks(stored), QStringList{QStringLiteral("anns")});
    EXPECT_EQ(ownTracks(stored, QLatin1String(kMember), quint64(memberId)), QStringList{QStringLiteral("beas")});
    stored->release();
    // Brought back: no box at the next opening.
    ASSERT_NO_FATAL_FAILURE(restart());
    boxes = orvanta::test::shownBoxes().size();
    ASSERT_NE(openProject(id), nullptr);
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    EXPECT_EQ(orvanta::test::shownBoxes().size(), boxes);
}

// Kept work that cannot come back stays where it is: the project's file
// holds the account's own later saved work (a box only says where the kept
// copies are, and that work opens), the kept copy does not read as this
// project (a box says so, and the cloud copy opens), or the brought-back
// project cannot be saved to the project's file. Of two kept copies the
// newest is offered and the older one stays.
TEST_F(ReopenTest, KeptWorkThatCannotComeBackStays)
{
    struct Case
    {
        const char* name;
        // Runs as the owner, the kept copy made and the owner logged in again.
        std::function<void(qint64 id, const QString& file, const QString& kept)> prepare;
        // The boxes of the opening, answered in order, and parts of their texts.
        QList<int> answers;
        QList<QStringList> boxParts;
        QStringList opened;
        // The kept copies after the opening ("%file" stands for the project file).
        QStringList keptAfter;
        // The project's file is kept from being written during the opening.
        bool guardFile = false;
    };
    const QString keptLine = QStringLiteral("%kept (saved ");
    // The owner leaves the kept copy (No), adds a track and saves it.
    const auto saveLaterTrack = [this](qint64 id, const QString& track) {
        orvanta::test::answerNextBox(QMessageBox::No);
        ASSERT_NE(openProject(id), nullptr);
        ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
        ASSERT_NE(addOwnTrack(track), nullptr);
        ASSERT_TRUE(handler()->saveProject(true, false));
    };
    const Case cases[] = {
        {"later own work in the project's file",
         [this, saveLaterTrack](qint64 id, const QString&, const QString&) {
             ASSERT_NO_FATAL_FAILURE(saveLaterTrack(id, QStringLiteral("later")));
             ASSERT_NO_FATAL_FAILURE(restart());
         },
         {QMessageBox::Ok},
         {{keptLine, QStringLiteral("The project's file holds your own later saved work, and that opens. The kept "
                                    "copies stay where they are.")}},
         {QStringLiteral("later")},
         {QStringLiteral("%file.saved-by-ann")}},
        {"a kept copy that does not read",
         [](qint64, const QString&, const QString& kept) {
             ASSERT_TRUE(orvanta::test::writeFile(kept, "not a project"));
         },
         {QMessageBox::Yes, QMessageBox::Ok},
         {{keptLine}, {QStringLiteral("The kept copy %kept could not be read as a copy of project "),
                       QStringLiteral("It stays where it is, and the cloud copy opens.")}},
         {},
         {QStringLiteral("%file.saved-by-ann")}},
        {"a kept copy of another project",
         [this](qint64 id, const QString&, const QString& kept) {
             const QString other = writeLocalProject(QLatin1String(kOwner), QStringLiteral("other"), id + 1000,
                                                     qint64(m_client->userId()));
             ASSERT_FALSE(other.isEmpty());
             QFile::remove(kept);
             ASSERT_TRUE(QFile::rename(other, kept));
         },
         {QMessageBox::Yes, QMessageBox::Ok},
         {{keptLine}, {QStringLiteral("The kept copy %kept could not be read as a copy of project ")}},
         {},
         {QStringLiteral("%file.saved-by-ann")}},
        {"the project's file cannot be written", [](qint64, const QString&, const QString&) {},
         {QMessageBox::Yes, QMessageBox::Ok},
         {{keptLine}, {QStringLiteral("Project could not be saved.")}},
         {QStringLiteral("anns")},
         {QStringLiteral("%file.saved-by-ann")},
         true},
        {"two kept copies",
         [this, saveLaterTrack](qint64 id, const QString&, const QString&) {
             ASSERT_NO_FATAL_FAILURE(saveLaterTrack(id, QStringLiteral("anns2")));
             ASSERT_NO_FATAL_FAILURE(memberOpens(id));
         },
         {QMessageBox::Yes},
         {{keptLine, QStringLiteral("%kept.2 (saved ")}},
         {QStringLiteral("anns2")},
         {QStringLiteral("%file.saved-by-ann")}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMediaProject* project = m_client->createProject(QStringLiteral("kept%1").arg(++n));
        ASSERT_NE(project, nullptr);
        const qint64 id = project->projectId();
        const QString file = project->filePath();
        ASSERT_NE(addMember(id), 0);
        ASSERT_NE(addOwnTrack(QStringLiteral("anns")), nullptr);
        ASSERT_TRUE(handler()->saveProject(true, false));
        ASSERT_NO_FATAL_FAILURE(memberOpens(id));
        const QString kept = file + QStringLiteral(".saved-by-ann");
        ASSERT_TRUE(QFile::exists(kept));
        c.prepare(id, file, kept);
        if (HasFatalFailure())
            return;
        QMap<QString, QByteArray> keptBefore;
        for (const QString& name : c.keptAfter) {
            const QString path = QString(name).replace(QStringLiteral("%file"), file);
            keptBefore.insert(path, orvanta::test::readFile(path));
        }

        std::unique_ptr<orvanta::test::WriteGuard> guard;
        if (c.guardFile) {
            guard = std::make_unique<orvanta::test::WriteGuard>(QFileInfo(file).absolutePath(), file);
            if (!guard->active()) {
                std::cout << "[   INFO   ] " << c.name << ": skipped, no way to keep the file from being written\n";
                continue;
            }
        }
        const int boxes = orvanta::test::shownBoxes().size();
        for (const int answer : c.answers)
            orvanta::test::answerNextBox(answer);
        ZuMediaProject* opened = openProject(id);
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(orvanta::test::shownBoxes().size(), boxes + c.answers.size());
        for (int i = 0; i < c.boxParts.size(); ++i) {
            const QString text = orvanta::test::shownBoxes().at(boxes + i).text;
            for (const QString& part : c.boxParts.at(i))
                EXPECT_TRUE(text.contains(QString(part).replace(QStringLiteral("%kept"), kept))) << text.toStdString();
        }
        EXPECT_EQ(ownTracks(opened), c.opened);
        ASSERT_TRUE(orvanta::test::spinUntil([this] { return !m_client->isSynchronising(); }, kSyncWaitMs));
        guard.reset();
        for (auto it = keptBefore.cbegin(); it != keptBefore.cend(); ++it)
            EXPECT_EQ(orvanta::test::readFile(it.key()), it.value()) << it.key().toStdString();
        const QStringList keptNow = QDir(QFileInfo(file).absolutePath())
                                        .entryList({QFileInfo(file).fileName() + QStringLiteral(".*")}, QDir::Files);
        EXPECT_EQ(keptNow.size(), keptBefore.size()) << keptNow.join(' ').toStdString();
        if (c.guardFile) {
            EXPECT_TRUE(m_messages.contains(QStringLiteral("1: The kept copy %1 stays where it is: the project it was "
                                                           "brought back into could not be saved to %2.")
                                                .arg(kept, file)))
                << m_messages.join('\n').toStdString();
        }
        handler()->closeProject();
    }
}

// Two accounts of one HOME: the log-in's check of local projects asks only
// about projects of this account, and about another owner's project whose
// note names this account while no note names that owner. The first
// account's projects, also one the second no longer sees, one deleted in
// the cloud and one the second opened last, are left out of the question.
TEST_F(ReopenTest, TheLogInAsksOnlyAboutThisAccountsProjects)
{
    const auto question = [](const QString& name, const QString& owner) {
        return QStringLiteral("The local project \"%1\" appears to have been deleted in the cloud%2 Do you wish to "
                              "remove it (recommended)?")
            .arg(name, owner.isEmpty() ? QStringLiteral(".")
                                       : QStringLiteral(", or \"%1\" is no longer your friend.").arg(owner));
    };
    ZuMediaProject* own = m_client->createProject(QStringLiteral("annsown"));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(addOwnTrack(QStringLiteral("anns")), nullptr);
    ASSERT_TRUE(handler()->saveProject(true, false));
    ZuMediaProject* gone = m_client->createProject(QStringLiteral("annsgone"));
    ASSERT_NE(gone, nullptr);
    const qint64 goneId = gone->projectId();
    ZuMediaProject* shared = m_client->createProject(QStringLiteral("annsshared"));
    ASSERT_NE(shared, nullptr);
    const qint64 sharedId = shared->projectId();
    const qint64 memberId = addMember(sharedId);
    ASSERT_NE(memberId, 0);
    handler()->closeProject();
    ASSERT_TRUE(store().removeProject(goneId));

    // The member: ann's projects she cannot see, and the deleted one, are not hers to remove.
    ASSERT_NO_FATAL_FAILURE(restart(QLatin1String(kMember)));
    ASSERT_NE(openProject(sharedId), nullptr);
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    EXPECT_EQ(localCopyNote(sharedId).value(QStringLiteral("account")).toString(), QLatin1String(kMember));
    ZuMediaProject* beas = m_client->createProject(QStringLiteral("beasgone"));
    ASSERT_NE(beas, nullptr);
    const qint64 beasId = beas->projectId();
    handler()->closeProject();
    ASSERT_TRUE(store().removeProject(beasId));
    ASSERT_TRUE(store().removeMember(sharedId, memberId));
    // A copy of an owner no note of this HOME names, last written by the
    // member, and one last written by ann.
    CloudUser cai;
    std::unique_ptr<ZuMediaProjectClient> other = makeSecondClient();
    ASSERT_TRUE(other->registerUser(registration(QStringLiteral("cai"), QLatin1String(kPassword))));
    ASSERT_TRUE(store().userByName(QStringLiteral("cai"), &cai));
    const qint64 caisId = store().addProject(cai.id, QStringLiteral("caisown"));
    const qint64 caisOtherId = store().addProject(cai.id, QStringLiteral("caisother"));
    ASSERT_FALSE(writeLocalProject(QStringLiteral("cai"), QStringLiteral("caisown"), caisId, cai.id).isEmpty());
    ASSERT_FALSE(writeLocalProject(QStringLiteral("cai"), QStringLiteral("caisother"), caisOtherId, cai.id).isEmpty());
    ASSERT_TRUE(writeLocalCopyNote(caisId, {{QStringLiteral("account"), QLatin1String(kMember)}}));
    ASSERT_TRUE(writeLocalCopyNote(caisOtherId, {{QStringLiteral("account"), QLatin1String(kOwner)}}));

    int boxes = orvanta::test::shownBoxes().size();
    orvanta::test::answerNextBox(QMessageBox::No);
    orvanta::test::answerNextBox(QMessageBox::No);
    ASSERT_NO_FATAL_FAILURE(restart(QLatin1String(kMember)));
    ASSERT_EQ(orvanta::test::shownBoxes().size(), boxes + 2);
    QStringList asked = {orvanta::test::shownBoxes().at(boxes).text, orvanta::test::shownBoxes().at(boxes + 1).text};
    asked.sort();
    EXPECT_EQ(asked, QStringList({question(QStringLiteral("beasgone"), QString()),
                                  question(QStringLiteral("caisown"), QStringLiteral("cai"))}));

    // Ann is still asked about her own project deleted in the cloud, and
    // about the copy of cai's that her account wrote last.
    boxes = orvanta::test::shownBoxes().size();
    orvanta::test::answerNextBox(QMessageBox::No);
    orvanta::test::answerNextBox(QMessageBox::No);
    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_EQ(orvanta::test::shownBoxes().size(), boxes + 2);
    asked = QStringList{orvanta::test::shownBoxes().at(boxes).text, orvanta::test::shownBoxes().at(boxes + 1).text};
    asked.sort();
    EXPECT_EQ(asked, QStringList({question(QStringLiteral("annsgone"), QString()),
                                  question(QStringLiteral("caisother"), QStringLiteral("cai"))}));
}

// A member's copy holds a legacy top-level track of nobody; the cloud
// document holds the same track as the project owner's (the service's merge
// names such a track so). Her merged opening keeps one such track, and so
// does the service after her synchronisation.
TEST_F(ReopenTest, AMembersTrackOfNobodyStaysOneWithTheCloudsSameTrack)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("legacy"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    const QString remote = m_client->remoteProjectFile(project);
    const qint64 ownerId = qint64(m_client->userId());
    const qint64 memberId = addMember(id);
    ASSERT_NE(memberId, 0);
    ZuMediaProject* stored = ZuMediaProject::loadFromData(storedDocument(remote), nullptr);
    ASSERT_NE(stored, nullptr);
    ZuMediaTrack* loose = stored->rootNode()->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
    loose->setName(QStringLiteral("loose"));
    loose->setOwner(QString());
    loose->setOwnerId(0);
    const QByteArray ofNobody = nodeDocumentText(stored, QStringLiteral("xml"));
    loose->setOwner(QLatin1String(kOwner));
    const QByteArray ofTheOwner = nodeDocumentText(stored, QStringLiteral("xml"));
    stored->release();

    // Her copy: taken while the service held the track of nobody, then her own track saved.
    ASSERT_TRUE(m_service.plantFile(remote, ownerId, ofNobody));
    ASSERT_NO_FATAL_FAILURE(restart(QLatin1String(kMember)));
    ASSERT_NE(m_client->downloadProject(cloudRecord(quint64(id)), nullptr), nullptr);
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    ZuMediaTrack* ownLoose = trackNamed(QStringLiteral("loose"));
    ASSERT_NE(ownLoose, nullptr);
    ASSERT_TRUE(ownLoose->owner().isEmpty());
    ASSERT_NE(addOwnTrack(QStringLiteral("hers")), nullptr);
    ASSERT_TRUE(handler()->saveProject(true, false));
    // The owner's synchronisation through the service's merge named the track his.
    ASSERT_TRUE(m_service.plantFile(remote, ownerId, ofTheOwner));

    ASSERT_NO_FATAL_FAILURE(restart(QLatin1String(kMember)));
    ZuMediaProject* opened = openProject(id);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(topLevelTracksNamed(opened, QStringLiteral("loose")), 1);
    EXPECT_EQ(ownTracks(opened, QLatin1String(kMember), quint64(memberId)), QStringList{QStringLiteral("hers")});
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();

    m_messages.clear();
    ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    ZuMediaProject* result = ZuMediaProject::loadFromData(storedDocument(remote), nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(topLevelTracksNamed(result, QStringLiteral("loose")), 1);
    EXPECT_EQ(ownTracks(result, QLatin1String(kMember), quint64(memberId)), QStringList{QStringLiteral("hers")});
    result->release();
    EXPECT_EQ(topLevelTracksNamed(handler()->currentProject(), QStringLiteral("loose")), 1);
}

// "Open Project" of a copy its note shows unchanged and "Sync Project" whose
// save worked put the cloud copy in its place without parsing the local
// file again; a file no note covers is read once to see whose it is.
TEST_F(ReopenTest, TheCloudCopyReplacesANotedFileUnparsed)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("count"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    const auto sync = [this] {
        m_messages.clear();
        ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
        ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    };
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        // Counted.
        std::function<void()> step;
        quint64 parses;
    };
    const Case cases[] = {
        {"Sync Project after an edit", [] { ASSERT_NE(addOwnTrack(QStringLiteral("edit")), nullptr); }, sync, 0},
        {"Sync Project with nothing to save", [] {}, sync, 0},
        {"Sync Project after a local save",
         [] {
             ASSERT_NE(addOwnTrack(QStringLiteral("saved")), nullptr);
             ASSERT_TRUE(handler()->saveProject(true, false));
         },
         sync, 0},
        {"Open Project of an unchanged copy after a restart", [this] { ASSERT_NO_FATAL_FAILURE(restart()); },
         [this, id] {
             ASSERT_NE(openProject(id), nullptr);
             ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
         },
         0},
        {"Download Project over a copy without a note",
         [this, id] {
             std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
             settings->remove(QStringLiteral("localCopies/%1").arg(id));
             ASSERT_TRUE(ZuSettingsStore::save(*settings));
             ASSERT_NO_FATAL_FAILURE(restart());
         },
         [this, id] {
             m_messages.clear();
             ASSERT_NE(m_client->downloadProject(cloudRecord(quint64(id)), nullptr), nullptr);
             ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.prepare());
        const quint64 before = ZuMediaProject::encipheredParses();
        ASSERT_NO_FATAL_FAILURE(c.step());
        EXPECT_EQ(ZuMediaProject::encipheredParses() - before, c.parses);
    }
    EXPECT_EQ(ownTracks(handler()->currentProject()), (QStringList{QStringLiteral("edit"), QStringLiteral("saved")}));
}

// Two accounts of one HOME, the first with a dropped audio file saved and
// not synchronised: the second's opening moves the work aside and leaves
// the file where it is; the first's bring-back finds it in place, also
// where an older build's trash pass had taken it, and its next "Sync
// Project" stores it on the service.
TEST_F(ReopenTest, KeptWorkComesBackWithItsMedia)
{
    const struct
    {
        const char* name;
        // An older build's trash pass took the file, once or twice.
        QStringList trashed;
    } cases[] = {
        {"left in place", {}},
        {"in the trash", {QStringLiteral("audio/ann/beat.wav")}},
        {"in the trash twice", {QStringLiteral("audio/ann/beat.wav"), QStringLiteral("audio/ann/beat.wav.1")}},
    };
    const QString source = m_dir.filePath(QStringLiteral("beat.wav"));
    ASSERT_TRUE(orvanta::test::writeSilentWave(source, kWaveSeconds));
    const QString media = QStringLiteral("audio/ann/beat.wav");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMediaProject* project = m_client->createProject(QStringLiteral("dropped%1").arg(++n));
        ASSERT_NE(project, nullptr);
        const qint64 id = project->projectId();
        const QString folder = m_client->localProjectFolder(project);
        const QString trash = folder + QLatin1Char('/') + ZuMediaProjectClient::trashFolderName();
        const QString remoteFile = m_client->remoteProjectFolder(project) + QLatin1Char('/') + media;
        ASSERT_NE(addMember(id), 0);
        ZuMediaTrack* take = addOwnTrack(QStringLiteral("take"));
        ASSERT_NE(take, nullptr);
        handler()->dropAudioFile(source, 0.0, take);
        ASSERT_EQ(take->clips().size(), 1);
        ASSERT_EQ(take->clips().first()->mediaFile(), media);
        ASSERT_TRUE(handler()->saveProject(true, false));
        const QString dropped = folder + QLatin1Char('/') + media;
        const QByteArray wave = orvanta::test::readFile(dropped);
        ASSERT_FALSE(wave.isEmpty());

        ASSERT_NO_FATAL_FAILURE(memberOpens(id));
        EXPECT_EQ(orvanta::test::readFile(dropped), wave) << "the kept copy's media stay";
        EXPECT_TRUE(orvanta::test::filesBelow(trash).isEmpty());
        for (const QString& name : c.trashed) {
            // The last one moved there is the one that comes back.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(trash + QLatin1Char('/') + name).absolutePath()));
            if (name == c.trashed.last())
                ASSERT_TRUE(QFile::rename(dropped, trash + QLatin1Char('/') + name));
            else
                ASSERT_TRUE(orvanta::test::writeFile(trash + QLatin1Char('/') + name, "older"));
        }

        orvanta::test::answerNextBox(QMessageBox::Yes);
        ZuMediaProject* opened = openProject(id);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(ownTracks(opened), QStringList{QStringLiteral("take")});
        EXPECT_EQ(orvanta::test::readFile(dropped), wave);
        EXPECT_TRUE(opened->missingMediaFiles().isEmpty()) << opened->missingMediaFiles().join(' ').toStdString();
        ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
        EXPECT_EQ(orvanta::test::filesBelow(trash).size(), qMax(0, c.trashed.size() - 1));

        m_messages.clear();
        ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
        ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
        EXPECT_TRUE(m_messages.contains(QLatin1String(kSyncComplete))) << m_messages.join('\n').toStdString();
        QString blob;
        qint64 size = 0;
        ASSERT_TRUE(store().file(remoteFile, &blob, &size));
        EXPECT_EQ(orvanta::test::readFile(blob), wave);
        handler()->closeProject();
    }
}

// "Sync Project" names each clip of the user's part whose file is neither
// in the project folder nor on the service, and ends incomplete; a file the
// service holds comes back.
TEST_F(ReopenTest, ASyncNamesAnOwnFileThatIsNowhere)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("gone"));
    ASSERT_NE(project, nullptr);
    const QString folder = m_client->localProjectFolder(project);
    ZuMediaTrack* track = addOwnTrack(QStringLiteral("takes"));
    ASSERT_NE(track, nullptr);
    const QString stored = QStringLiteral("audio/ann/stored.wav");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/audio/ann")));
    ASSERT_TRUE(orvanta::test::writeSilentWave(folder + QLatin1Char('/') + stored, kWaveSeconds));
    track->createClip(ZuMediaFile::kAudio)->setMediaFile(stored);
    m_messages.clear();
    ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + stored));

    const QStringList nowhere = {QStringLiteral("audio/ann/lost1.wav"), QStringLiteral("audio/ann/lost2.wav")};
    // The synchronisation opened the service's answer in place of the project.
    ZuMediaTrack* takes = trackNamed(QStringLiteral("takes"));
    ASSERT_NE(takes, nullptr);
    for (const QString& name : nowhere)
        takes->createClip(ZuMediaFile::kAudio)->setMediaFile(name);
    m_messages.clear();
    ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
    // The status line first, then the message that lists every file.
    ASSERT_TRUE(orvanta::test::spinUntil(
        [this] { return !m_messages.filter(QStringLiteral("These files could not be moved:")).isEmpty(); },
        kSyncWaitMs))
        << m_messages.join('\n').toStdString();
    EXPECT_FALSE(m_messages.contains(QLatin1String(kSyncComplete)));
    const QString joined = m_messages.join('\n');
    EXPECT_TRUE(m_messages.contains(QStringLiteral("1: Sync Project incomplete: 2 files could not be moved; %1 was not "
                                                   "uploaded: the file is missing from the project folder")
                                        .arg(nowhere.first())))
        << joined.toStdString();
    for (const QString& name : nowhere)
        EXPECT_TRUE(joined.contains(QStringLiteral("%1 was not uploaded: the file is missing from the project folder")
                                        .arg(name)))
            << name.toStdString();
    EXPECT_FALSE(joined.contains(stored + QStringLiteral(" was not"))) << joined.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + stored)) << "the service's copy comes back";
}

// Account names may end as a kept copy's number does ("demo", "demo.2"):
// a kept copy goes only to the account that wrote it, in either order, by
// the record written with it; without one (a copy an older build kept) by
// whose part the copy holds, and a copy neither tells is offered to
// nobody, named in a box to both, and stays.
TEST_F(ReopenTest, KeptCopiesGoOnlyToTheAccountThatWroteThem)
{
    const QString demo = QStringLiteral("demo");
    const QString demo2 = QStringLiteral("demo.2");
    ASSERT_NE(accountId(demo), 0);
    ASSERT_NE(accountId(demo2), 0);
    const auto opens = [this](const QString& user, qint64 id, const QList<int>& answers) -> QList<ZuBoxRequest> {
        restart(user);
        const int boxes = orvanta::test::shownBoxes().size();
        for (const int answer : answers)
            orvanta::test::answerNextBox(answer);
        EXPECT_NE(openProject(id), nullptr);
        EXPECT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
        return orvanta::test::shownBoxes().mid(boxes);
    };
    // A project of the owner's with the member in it; its file.
    const auto shared = [this](const QString& owner, const QString& member, const QString& name, qint64* id) {
        restart(owner);
        ZuMediaProject* project = m_client->createProject(name);
        if (!project || addMember(project->projectId(), member) == 0)
            return QString();
        *id = project->projectId();
        const QString file = project->filePath();
        handler()->closeProject();
        return file;
    };
    // A track in the logged-in user's folder, saved locally.
    const auto savesTrack = [](const QString& track) {
        return addOwnTrack(track) && handler()->saveProject(true, false);
    };
    // As an earlier build kept its copies: no record.
    const auto forgetRecords = [] {
        std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        settings->remove(QStringLiteral("keptCopies"));
        return ZuSettingsStore::save(*settings);
    };
    const auto tracksOf = [this](const QString& user) {
        return ownTracks(handler()->currentProject(), user, quint64(memberIdOf(user)));
    };

    // demo.2's work goes aside at demo's opening: only demo.2 gets it back.
    qint64 first = 0;
    const QString firstFile = shared(demo, demo2, QStringLiteral("first"), &first);
    ASSERT_FALSE(firstFile.isEmpty());
    ASSERT_EQ(opens(demo2, first, {}).size(), 0);
    ASSERT_TRUE(savesTrack(QStringLiteral("d2")));
    QList<ZuBoxRequest> boxes = opens(demo, first, {QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 1);
    const QString byDemo2 = firstFile + QStringLiteral(".saved-by-demo.2");
    EXPECT_TRUE(boxes.first().text.contains(byDemo2)) << boxes.first().text.toStdString();
    const QByteArray demo2sWork = orvanta::test::readFile(byDemo2);
    ASSERT_FALSE(demo2sWork.isEmpty());
    EXPECT_EQ(opens(demo, first, {}).size(), 0) << "not demo's";
    EXPECT_EQ(orvanta::test::readFile(byDemo2), demo2sWork);

    // demo's work goes aside twice at demo.2's openings: the second copy's
    // name is demo.2's too, and only demo gets either back.
    qint64 second = 0;
    const QString secondFile = shared(demo, demo2, QStringLiteral("second"), &second);
    ASSERT_FALSE(secondFile.isEmpty());
    ASSERT_EQ(opens(demo, second, {}).size(), 0);
    ASSERT_TRUE(savesTrack(QStringLiteral("d1")));
    ASSERT_EQ(opens(demo2, second, {QMessageBox::Ok}).size(), 1);
    ASSERT_EQ(opens(demo, second, {QMessageBox::No}).size(), 1);
    ASSERT_TRUE(savesTrack(QStringLiteral("d1b")));
    boxes = opens(demo2, second, {QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 1) << "nothing offered to demo.2";
    const QString demosSecond = secondFile + QStringLiteral(".saved-by-demo.2");
    EXPECT_TRUE(boxes.first().text.contains(demosSecond)) << boxes.first().text.toStdString();
    EXPECT_TRUE(tracksOf(demo2).isEmpty());
    EXPECT_EQ(opens(demo2, second, {}).size(), 0);
    boxes = opens(demo, second, {QMessageBox::Yes});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().text.contains(secondFile + QStringLiteral(".saved-by-demo (saved ")));
    EXPECT_TRUE(boxes.first().text.contains(demosSecond + QStringLiteral(" (saved ")));
    EXPECT_EQ(tracksOf(demo), QStringList{QStringLiteral("d1b")}) << "the newest copy";
    EXPECT_FALSE(QFile::exists(demosSecond));
    EXPECT_TRUE(QFile::exists(secondFile + QStringLiteral(".saved-by-demo")));

    // As an older build kept it, without a record: demo.2's copy holds
    // parts of both, so neither is offered it; both are told where it is.
    ASSERT_TRUE(forgetRecords());
    for (const QString& user : {demo, demo2}) {
        SCOPED_TRACE(user.toStdString());
        boxes = opens(user, first, {QMessageBox::Ok});
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.first().buttons, int(QMessageBox::Ok));
        EXPECT_TRUE(boxes.first().text.contains(byDemo2 + QStringLiteral(" (saved "))) << boxes.first().text.toStdString();
        EXPECT_TRUE(boxes.first().text.contains(QStringLiteral("cannot be told"))) << boxes.first().text.toStdString();
        EXPECT_TRUE(tracksOf(demo2).isEmpty());
        EXPECT_EQ(orvanta::test::readFile(byDemo2), demo2sWork);
    }

    // Without a record, a copy whose name fits both but holds a part of one
    // only is that one's: demo's second copy of a project demo.2 is no
    // member of comes back to demo.
    qint64 third = 0;
    const QString thirdFile = shared(demo, QLatin1String(kMember), QStringLiteral("third"), &third);
    ASSERT_FALSE(thirdFile.isEmpty());
    ASSERT_EQ(opens(demo, third, {}).size(), 0);
    ASSERT_TRUE(savesTrack(QStringLiteral("t1")));
    ASSERT_NO_FATAL_FAILURE(memberOpens(third, QLatin1String(kMember), demo));
    ASSERT_EQ(opens(demo, third, {QMessageBox::No}).size(), 1);
    ASSERT_TRUE(savesTrack(QStringLiteral("t2")));
    ASSERT_NO_FATAL_FAILURE(memberOpens(third, QLatin1String(kMember), demo2));
    ASSERT_TRUE(forgetRecords());
    boxes = opens(demo, third, {QMessageBox::Yes});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().text.contains(thirdFile + QStringLiteral(".saved-by-demo (saved ")));
    EXPECT_TRUE(boxes.first().text.contains(thirdFile + QStringLiteral(".saved-by-demo.2 (saved ")));
    EXPECT_EQ(tracksOf(demo), QStringList{QStringLiteral("t2")});
    EXPECT_FALSE(QFile::exists(thirdFile + QStringLiteral(".saved-by-demo.2")));
}

// Kept copies are read to keep their media, never to take their settings:
// the owner's kept work holds other transport settings than the project she
// opens; the opening (answered No) and "Sync Project" leave the open
// project's settings live and in its file, and the kept copy as it was.
TEST_F(ReopenTest, KeptCopiesLeaveTheOpenProjectsSettingsAlone)
{
    using orvanta::test::TransportSettings;
    ZuTransport* transport = new ZuTransport;
    const auto releaseTransport = qScopeGuard([transport] { transport->release(); });
    const TransportSettings kept{90, 3, 4, 20, 0, 1, 1};
    const TransportSettings open{133, 7, 8, 4, 1, 0, 0};

    ZuMediaProject* project = m_client->createProject(QStringLiteral("settings"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    const QString file = project->filePath();
    ASSERT_NE(addMember(id), 0);
    orvanta::test::setLiveSettings(transport, kept);
    ASSERT_NE(addOwnTrack(QStringLiteral("kept")), nullptr);
    ASSERT_TRUE(handler()->saveProject(true, false));
    ASSERT_NO_FATAL_FAILURE(memberOpens(id));
    const QString keptCopy = file + QStringLiteral(".saved-by-ann");
    const QByteArray keptBytes = orvanta::test::readFile(keptCopy);
    ASSERT_FALSE(keptBytes.isEmpty());

    orvanta::test::answerNextBox(QMessageBox::No);
    ASSERT_NE(openProject(id), nullptr);
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    orvanta::test::setLiveSettings(transport, open);
    m_messages.clear();
    ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();

    EXPECT_EQ(orvanta::test::liveSettings(transport), open);
    ASSERT_NE(handler()->currentProject(), nullptr);
    EXPECT_EQ(orvanta::test::projectSettings(transport, handler()->currentProject()), open);
    ASSERT_TRUE(handler()->saveProject(true, false));
    ZuMediaProject* onDisk = ZuMediaProject::loadFromFile(file, handler());
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(orvanta::test::projectSettings(transport, onDisk), open);
    onDisk->release();
    EXPECT_EQ(orvanta::test::liveSettings(transport), open) << "reading the file takes nothing from it";
    EXPECT_EQ(orvanta::test::readFile(keptCopy), keptBytes);
    handler()->closeProject();
}

// An account whose name ends like a media file keeps its kept copy: no
// synchronisation's trash pass takes "<file>.saved-by-dj.wav", and the
// account's next opening offers it back.
TEST_F(ReopenTest, AKeptCopyOfAnAccountNamedLikeAMediumIsOfferedBack)
{
    const QString dj = QStringLiteral("dj.wav");
    ASSERT_NE(accountId(dj), 0);
    ZuMediaProject* project = m_client->createProject(QStringLiteral("djset"));
    ASSERT_NE(project, nullptr);
    const qint64 id = project->projectId();
    const QString file = project->filePath();
    const QString trash = m_client->localProjectFolder(project) + QLatin1Char('/') + ZuMediaProjectClient::trashFolderName();
    ASSERT_NE(addMember(id, dj), 0);
    handler()->closeProject();

    ASSERT_NO_FATAL_FAILURE(restart(dj));
    ASSERT_NE(openProject(id), nullptr);
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    ASSERT_NE(addOwnTrack(QStringLiteral("mix")), nullptr);
    ASSERT_TRUE(handler()->saveProject(true, false));

    // The owner's opening moves it aside, and its synchronisations leave it.
    ASSERT_NO_FATAL_FAILURE(restart(QLatin1String(kOwner)));
    orvanta::test::answerNextBox(QMessageBox::Ok);
    ASSERT_NE(openProject(id), nullptr);
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    const QString kept = file + QStringLiteral(".saved-by-dj.wav");
    const QByteArray keptBytes = orvanta::test::readFile(kept);
    EXPECT_FALSE(keptBytes.isEmpty());
    m_messages.clear();
    ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
    ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
    EXPECT_EQ(orvanta::test::readFile(kept), keptBytes);
    EXPECT_TRUE(orvanta::test::filesBelow(trash).isEmpty()) << orvanta::test::filesBelow(trash).join(' ').toStdString();

    ASSERT_NO_FATAL_FAILURE(restart(dj));
    const int boxes = orvanta::test::shownBoxes().size();
    orvanta::test::answerNextBox(QMessageBox::Yes);
    ZuMediaProject* opened = openProject(id);
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(orvanta::test::shownBoxes().size(), boxes + 1);
    EXPECT_TRUE(orvanta::test::shownBoxes().last().text.contains(kept)) << orvanta::test::shownBoxes().last().text.toStdString();
    EXPECT_EQ(ownTracks(opened, dj, quint64(memberIdOf(dj))), QStringList{QStringLiteral("mix")});
    EXPECT_FALSE(QFile::exists(kept));
    handler()->closeProject();
}

// A clip of the user's part whose file is here only in its FLAC form, and
// on the service in neither form, goes up in that form; only then is the
// synchronisation complete.
TEST_F(ReopenTest, AnOwnFileHereOnlyAsFlacGoesUpInThatForm)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("flaconly"));
    ASSERT_NE(project, nullptr);
    const QString folder = m_client->localProjectFolder(project);
    const QString remoteFolder = m_client->remoteProjectFolder(project);
    ZuMediaTrack* track = addOwnTrack(QStringLiteral("takes"));
    ASSERT_NE(track, nullptr);
    const QByteArray flac("fLaC compressed take");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/audio/ann")));
    ASSERT_TRUE(orvanta::test::writeFile(folder + QStringLiteral("/audio/ann/only.flac"), flac));
    track->createClip(ZuMediaFile::kAudio)->setMediaFile(QStringLiteral("audio/ann/only.wav"));

    m_messages.clear();
    ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
    ASSERT_TRUE(orvanta::test::spinUntil(
        [this] { return !m_messages.filter(QStringLiteral("1: Sync Project ")).isEmpty(); }, kSyncWaitMs))
        << m_messages.join('\n').toStdString();
    EXPECT_TRUE(m_messages.contains(QLatin1String(kSyncComplete))) << m_messages.join('\n').toStdString();
    QString blob;
    qint64 size = 0;
    ASSERT_TRUE(store().file(remoteFolder + QStringLiteral("/audio/ann/only.flac"), &blob, &size))
        << m_messages.join('\n').toStdString();
    EXPECT_EQ(orvanta::test::readFile(blob), flac);
    EXPECT_FALSE(store().file(remoteFolder + QStringLiteral("/audio/ann/only.wav"), &blob, &size));
    handler()->closeProject();
}
