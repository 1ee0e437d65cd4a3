// "Open Project" and the local copy: what the user saved and the service
// has not taken comes back, also after the program restarts; a copy with
// nothing new opens as the service has the project; a project another one
// replaces is saved locally and sends nothing.
#include "cloudstore.h"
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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <functional>

using orvanta::test::spinUntil;

namespace {

constexpr char kOwner[] = "ann";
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

// Names of the tracks in the user's member folder.
QStringList ownTracks(ZuMediaProject* project)
{
    QStringList names;
    ZuMediaTrack* folder = project ? project->findMemberFolder(QLatin1String(kOwner), project->ownerId()) : nullptr;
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
    // and local folder, and the user logs in.
    void restart()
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
        ASSERT_TRUE(m_client->login(QLatin1String(kOwner), QLatin1String(kPassword)));
    }

    // "Open Project" on the project's row; the opened project or null.
    ZuMediaProject* openProject(qint64 id)
    {
        m_messages.clear();
        ZuMediaProjectProperties* record = cloudRecord(quint64(id));
        return record ? m_client->openCloudProject(record, nullptr) : nullptr;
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
// the end of a synchronisation), or when the client holds no note of that.
TEST_F(ReopenTest, OpenProjectKeepsTheLocalPartOnlyWhenItHoldsNewWork)
{
    const QStringList elsewhere = {QStringLiteral("elsewhere")};
    const QStringList local = {QStringLiteral("local")};
    struct Case
    {
        const char* name;
        std::function<void(qint64 id, const QString& file)> prepare;
        QStringList expected;
        QString message;
    };
    const Case cases[] = {
        {"saved after the creation", [](qint64, const QString&) {
             ASSERT_NE(addOwnTrack(QStringLiteral("local")), nullptr);
             ASSERT_TRUE(handler()->saveProject(true, false));
         },
         local, {}},
        {"nothing saved since the creation", [](qint64, const QString&) {}, elsewhere, {}},
        {"nothing saved since a download",
         [this](qint64 id, const QString&) {
             ASSERT_NE(addOwnTrack(QStringLiteral("local")), nullptr);
             ASSERT_TRUE(handler()->saveProject(true, false));
             ASSERT_NO_FATAL_FAILURE(restart());
             ASSERT_NE(m_client->downloadProject(cloudRecord(quint64(id)), nullptr), nullptr);
             ASSERT_TRUE(ownTracks(handler()->currentProject()).isEmpty());
         },
         elsewhere, {}},
        {"nothing saved since a synchronisation",
         [this](qint64, const QString&) {
             ASSERT_NE(addOwnTrack(QStringLiteral("local")), nullptr);
             m_messages.clear();
             ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
             ASSERT_TRUE(syncEnded());
         },
         elsewhere, {}},
        {"saved after a synchronisation",
         [this](qint64, const QString&) {
             m_messages.clear();
             ASSERT_TRUE(m_client->syncProject(handler()->currentProject(), nullptr));
             ASSERT_TRUE(syncEnded());
             ASSERT_NE(addOwnTrack(QStringLiteral("local")), nullptr);
             ASSERT_TRUE(handler()->saveProject(true, false));
         },
         local, {}},
        {"no note of the local copy (settings lost)",
         [](qint64 id, const QString&) {
             ASSERT_NE(addOwnTrack(QStringLiteral("local")), nullptr);
             ASSERT_TRUE(handler()->saveProject(true, false));
             std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
             settings->remove(QStringLiteral("localCopies/%1").arg(id));
             ASSERT_TRUE(ZuSettingsStore::save(*settings));
         },
         local, {}},
        {"no local copy", [](qint64, const QString& file) {
             ASSERT_TRUE(QDir(QFileInfo(file).absolutePath()).removeRecursively());
         },
         elsewhere, {}},
        {"a local copy that does not read",
         [](qint64, const QString& file) { ASSERT_TRUE(orvanta::test::writeFile(file, "not a project")); },
         elsewhere, QStringLiteral("0: The local copy of project %1 could not be read; it is kept as %2, and the "
                                   "cloud copy opens.")},
        {"another project's file in its place",
         [this](qint64 id, const QString& file) {
             QFile::remove(file);
             const QString other = writeLocalProject(QLatin1String(kOwner), QFileInfo(file).completeBaseName(),
                                                     id + 1000, qint64(m_client->userId()));
             ASSERT_EQ(other, file);
             // The log-in's check asks about that project, which the cloud lacks.
             orvanta::test::answerNextBox(QMessageBox::No);
         },
         elsewhere, {}},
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
        if (!c.message.isEmpty()) {
            const QString kept = file + QStringLiteral(".unreadable");
            EXPECT_TRUE(m_messages.contains(c.message.arg(name, kept))) << m_messages.join('\n').toStdString();
            EXPECT_EQ(orvanta::test::readFile(kept), QByteArray("not a project"));
        }
        ASSERT_TRUE(syncEnded()) << m_messages.join('\n').toStdString();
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
