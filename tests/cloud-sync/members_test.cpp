// The owner and a member of one project, each with the project open, take
// turns at "Sync Project", open and switch projects, add and remove
// members: the service merges every synchronisation by member, so no order
// loses a track; a switch writes only the local copy, which "Open Project"
// brings back, also after a restart; a member's media go to her own folder
// and reach the owner; a file the service refuses ends the synchronisation
// with a failure. Every test runs against a service that merges plain
// document puts (request 47) by member too, and against one that stores
// them as sent. The member runs this binary again as a peer (the project
// handler is process-wide), driven line by line.
#include "cloudrequestcodes.h"
#include "cloudstore.h"
#include "cloudtestclient.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "audio/files/zumediafile.h"
#include "cloud/zumediaprojectbuddy.h"
#include "framework/zunodedocument.h"
#include "framework/zusettingsstore.h"
#include "media/zumediaprojectproperties.h"
#include "media/mediafixtures.h"
#include "support/peerprocess.h"
#include "support/testboxes.h"
#include "support/testfilesizelimit.h"
#include "support/testwriteguard.h"
#include "support/testwait.h"
#include "syncfixture.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

using orvanta::test::spinUntil;

namespace {

constexpr char kPeerVariable[] = "ORVANTA_MEMBER_PEER";
constexpr char kPeerTest[] = "MemberPeer.FollowsCommands";
constexpr char kProjectName[] = "tune";

// The peer's line of a synchronisation that moved everything.
QString peerComplete()
{
    return QStringLiteral("message ") + QLatin1String(kSyncComplete);
}

// The peer's line of an opening that merged her saved part, which the
// service lacks until her "Sync Project": never "complete".
bool peerOpenedMerged(const QStringList& lines)
{
    return std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        return line.startsWith(QStringLiteral("message ") + QLatin1String(kMergedOpeningStart))
               && line.endsWith(QLatin1String(kMergedOpeningEnd));
    });
}

constexpr int kWaveSeconds = 1;
constexpr quint32 kBulkSeed = 107;
constexpr int kLetters = 26;
constexpr int kShownNameLetters = 4;
// Synchronisations make TLS handshakes: slow under the sanitizers.
constexpr int kSyncWaitMs = 240000;

// "owner:name[inside...]" of each top-level track of the project, in order.
QStringList describe(ZuMediaProject* project)
{
    QStringList lines;
    if (!project)
        return lines;
    for (ZuMediaTrack* track : project->tracks(ZuMediaTrack::kAllTypes)) {
        QStringList inside;
        for (ZuMediaTrack* sub : track->subTracks(ZuMediaTrack::kAllTypes))
            inside.append(sub->nodeName());
        lines.append(QStringLiteral("%1[%2]").arg(track->owner(), inside.join(QLatin1Char(','))));
    }
    return lines;
}

ZuMediaProject* openProject()
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    return handler ? handler->currentProject() : nullptr;
}

// The user's track of that name in the open project, or null.
ZuMediaTrack* trackNamed(const QString& name)
{
    ZuMediaProject* project = openProject();
    if (!project)
        return nullptr;
    for (ZuMediaTrack* track : project->allTracks(ZuMediaTrack::kAllTypes)) {
        if (track->nodeName() == name)
            return track;
    }
    return nullptr;
}

// Adds a track of the name to the user's folder of the open project.
bool addTrack(const QString& name)
{
    ZuMediaProject* project = openProject();
    ZuMediaTrack* track = project ? project->createTrack(ZuMediaTrack::kAudio, nullptr, 0) : nullptr;
    if (track)
        track->setName(name);
    return track != nullptr;
}

// The project document the service holds, as "owner[tracks]" lines.
QStringList tracksStoredIn(CloudStore& store, const QString& path)
{
    QString blob;
    qint64 size = 0;
    if (!store.file(path, &blob, &size))
        return {};
    ZuMediaProject* copy = ZuMediaProject::loadFromData(SyncFixture::readFileAt(blob), nullptr);
    const QStringList lines = describe(copy);
    if (copy)
        copy->release();
    return lines;
}

void say(const QString& line)
{
    std::cout << line.toStdString() << '\n';
}

// A track name of random letters after "bulk": it does not compress away.
QString bulkName(int letters)
{
    static QRandomGenerator random(kBulkSeed);
    QString name = QStringLiteral("bulk");
    for (int i = 0; i < letters; ++i)
        name.append(QChar('a' + int(random.bounded(kLetters))));
    return name;
}

// The local document of the open project as its file holds it: its size and
// the first letters of every track's name.
QString savedDocument()
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* project = openProject();
    if (!handler || !project)
        return QStringLiteral("saved none");
    const QString path = project->filePath();
    ZuMediaProject* saved = ZuMediaProject::loadFromFile(path, handler);
    QStringList names;
    for (ZuMediaTrack* track : saved ? saved->allTracks(ZuMediaTrack::kAllTypes) : QList<ZuMediaTrack*>())
        names.append(track->nodeName().left(kShownNameLetters));
    if (saved)
        saved->release();
    return QStringLiteral("saved %1 %2").arg(QFileInfo(path).size()).arg(names.join(QLatin1Char(',')));
}

} // namespace

// The member's side, run as a peer: one command a line, answers end with
// "end".
//   login <address> <port> [<name> <password>]
//                               bob (or the named user) logs in
//   restart                     the program ends unsaved: the client goes with
//                               the project handler ("login" starts it again)
//   open <project id>           "Open Project", waiting for its media
//   save                        the editing panel's save: "saved" or "not saved"
//   exists <path>               whether the file below the open project's
//                               folder exists: "yes" or "no"
//   track <name>                a track in bob's folder
//   rename <track> <name>       renames a track of the open project (anyone's)
//   drop <track> <file name>    imports a new WAV file of that name onto the track
//   clip <track> <media path>   a clip of a file placed at that path (an older version's place)
//   sync                        "Sync Project" and its media; the messages it gave
//   tracks                      "track <owner>[<tracks>]" of the open project
//   which                       "project <id> <name> <owner>" of the open project
//   create <name>               a new project of the user's, opened in place of the open
//                               one: "created <id>"
//   member add|remove <name>    the named user joins or leaves the open project
//   bulk <letters>              a track in bob's folder named "bulk" and random letters
//   limit <bytes>|off           files of this process grow to that size and no further
//   answer <n> [yes|no]         the next n boxes are answered with OK (or Yes, No)
//   close                       the window's question on closing (or, with "quietly",
//                               the save of a log-out or another opening): "closes"
//                               or "stays"
//   boxes                       "box <title>: <text>" of every box shown so far
//   saved                       "saved <bytes> <tracks>" of the open project's local file
//   file <path>                 "file <bytes>" or "no file" below the open project's folder,
//                               and "beside <names>" of files whose names begin with it
//   settings                    "settings <bytes>" of the settings file
//   guard on|off                the open project's file can neither be written nor
//                               renamed: "guarded" or "no guard"
TEST(MemberPeer, FollowsCommands)
{
    if (qEnvironmentVariableIsEmpty(kPeerVariable))
        GTEST_SKIP() << "runs only as the member's peer";
    std::unique_ptr<ZuMediaProjectClient> client;
    std::unique_ptr<orvanta::test::FileSizeLimit> limit;
    std::unique_ptr<orvanta::test::WriteGuard> guard;
    QObject receiver;
    QStringList messages;
    QTemporaryDir sources;
    std::string input;
    while (std::getline(std::cin, input)) {
        const QStringList words = QString::fromStdString(input).split(QLatin1Char(' '));
        const QString command = words.value(0);
        if (command == QLatin1String("quit"))
            break;
        if (command == QLatin1String("login")) {
            client = std::make_unique<ZuMediaProjectClient>(nullptr, QStringList{words.value(1)}, words.value(2).toInt(),
                                                            QStringLiteral("cova"));
            client->setTimeout(kSyncWaitMs / 4);
            client->killTimer(client->pollTimerId());
            QObject::connect(client.get(), &ZuMediaProjectClient::newUserMessage, &receiver,
                             [&](const QString& text, int type) { messages.append(QStringLiteral("%1: %2").arg(type).arg(text)); });
            const QString name = words.size() > 4 ? words.value(3) : QStringLiteral("bob");
            const QString password = words.size() > 4 ? words.value(4) : QStringLiteral("secret1");
            say(client->login(name, password) ? QStringLiteral("in") : QStringLiteral("out"));
        } else if (command == QLatin1String("open") || command == QLatin1String("sync")) {
            messages.clear();
            bool started = false;
            if (command == QLatin1String("open")) {
                ZuMediaProjectProperties* record = client->cloudProjectByIdFetched(words.value(1).toULongLong());
                started = record && client->openCloudProject(record, nullptr);
            } else {
                started = client->syncProject(openProject(), nullptr);
            }
            // A synchronisation that kept a project it could not write
            // moves the media all the same.
            if (started || client->isSynchronising())
                spinUntil([&] { return SyncFixture::syncEnded(messages); }, kSyncWaitMs);
            for (const QString& message : qAsConst(messages))
                say(QStringLiteral("message %1").arg(message).replace(QLatin1Char('\n'), QLatin1Char('|')));
        } else if (command == QLatin1String("restart")) {
            if (client)
                client->logout();
            client.reset();
        } else if (command == QLatin1String("save")) {
            ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
            say(handler && handler->saveProject(true, false) ? QStringLiteral("saved") : QStringLiteral("not saved"));
        } else if (command == QLatin1String("exists")) {
            ZuMediaProject* project = openProject();
            const bool found = project && QFileInfo::exists(project->projectFolder() + QLatin1Char('/') + words.value(1));
            say(found ? QStringLiteral("yes") : QStringLiteral("no"));
        } else if (command == QLatin1String("track")) {
            say(addTrack(words.value(1)) ? QStringLiteral("added") : QStringLiteral("no track"));
        } else if (command == QLatin1String("rename")) {
            if (ZuMediaTrack* track = trackNamed(words.value(1)))
                track->setName(words.value(2));
        } else if (command == QLatin1String("drop")) {
            const QString source = sources.filePath(words.value(2));
            ZuMediaTrack* track = trackNamed(words.value(1));
            if (track && orvanta::test::writeSilentWave(source, kWaveSeconds))
                ZuMediaProjectHandler::instance()->dropAudioFile(source, 0.0, track);
            for (ZuMediaClip* clip : track ? track->clips() : QList<ZuMediaClip*>())
                say(QStringLiteral("clip %1").arg(clip->mediaFile()));
        } else if (command == QLatin1String("clip")) {
            ZuMediaTrack* track = trackNamed(words.value(1));
            ZuMediaProject* project = openProject();
            const QString path = project ? project->projectFolder() + QLatin1Char('/') + words.value(2) : QString();
            if (track && QDir().mkpath(QFileInfo(path).absolutePath())
                && orvanta::test::writeSilentWave(path, kWaveSeconds))
                track->createClip(ZuMediaFile::kAudio)->setMediaFile(words.value(2));
        } else if (command == QLatin1String("create")) {
            ZuMediaProject* created = client->createProject(words.value(1));
            say(created ? QStringLiteral("created %1").arg(created->projectId()) : QStringLiteral("not created"));
        } else if (command == QLatin1String("member")) {
            ZuMediaProjectBuddy* user = client->userInfoByName(words.value(2));
            ZuMediaProject* project = openProject();
            bool done = false;
            if (user && project && words.value(1) == QLatin1String("add"))
                done = client->addProjectMember(project, user, QString());
            else if (user && project && words.value(1) == QLatin1String("remove"))
                done = client->removeProjectMember(quint64(project->projectId()), user->m_id, QString());
            say(done ? QStringLiteral("member %1").arg(words.value(1)) : QStringLiteral("no member"));
        } else if (command == QLatin1String("tracks")) {
            for (const QString& line : describe(openProject()))
                say(QStringLiteral("track %1").arg(line));
        } else if (command == QLatin1String("bulk")) {
            say(addTrack(bulkName(words.value(1).toInt())) ? QStringLiteral("added") : QStringLiteral("no track"));
        } else if (command == QLatin1String("limit")) {
            // This process is the member's alone: the limit meets no other test.
            limit.reset();
            if (words.value(1) != QLatin1String("off"))
                limit = std::make_unique<orvanta::test::FileSizeLimit>(words.value(1).toULongLong());
            say(!limit || limit->active() ? QStringLiteral("limited") : QStringLiteral("no limit"));
        } else if (command == QLatin1String("answer")) {
            const QString word = words.value(2);
            const int button = word == QLatin1String("yes") ? QMessageBox::Yes
                               : word == QLatin1String("no") ? QMessageBox::No
                                                             : QMessageBox::Ok;
            for (int i = 0; i < words.value(1).toInt(); ++i)
                orvanta::test::answerNextBox(button);
        } else if (command == QLatin1String("close")) {
            ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
            const bool quietly = words.value(1) == QLatin1String("quietly");
            const bool closes = quietly ? client && client->keepOpenProjectChanges(nullptr)
                                        : handler && handler->saveProject(false, false);
            say(closes ? QStringLiteral("closes") : QStringLiteral("stays"));
        } else if (command == QLatin1String("boxes")) {
            for (const ZuBoxRequest& box : orvanta::test::shownBoxes())
                say(QStringLiteral("box %1: %2").arg(box.title, box.text).replace(QLatin1Char('\n'), QLatin1Char('|')));
        } else if (command == QLatin1String("saved")) {
            say(savedDocument());
        } else if (command == QLatin1String("file")) {
            ZuMediaProject* project = openProject();
            const QFileInfo file(project ? project->projectFolder() + QLatin1Char('/') + words.value(1) : QString());
            const QStringList beside = file.dir().entryList({file.fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
            say(file.exists() ? QStringLiteral("file %1").arg(file.size()) : QStringLiteral("no file"));
            if (beside.size() > (file.exists() ? 1 : 0))
                say(QStringLiteral("beside %1").arg(beside.join(QLatin1Char(' '))));
        } else if (command == QLatin1String("guard")) {
            guard.reset();
            ZuMediaProject* project = openProject();
            if (project && words.value(1) == QLatin1String("on"))
                guard = std::make_unique<orvanta::test::WriteGuard>(project->projectFolder(), project->filePath());
            say(guard && guard->active() ? QStringLiteral("guarded") : QStringLiteral("no guard"));
        } else if (command == QLatin1String("settings")) {
            say(QStringLiteral("settings %1").arg(QFileInfo(ZuSettingsStore::open()->fileName()).size()));
        } else if (command == QLatin1String("which")) {
            if (ZuMediaProject* project = openProject())
                say(QStringLiteral("project %1 %2 %3").arg(project->projectId()).arg(project->nodeName(), project->owner()));
        }
        QCoreApplication::processEvents();
        say(QStringLiteral("end"));
        std::cout.flush();
    }
    if (client)
        client->logout();
}

class MembersFixture : public SyncFixture
{
protected:
    void SetUp() override
    {
        m_service.config().mergePlainDocumentPuts = mergesPlainPuts();
        SyncFixture::SetUp();
        if (HasFatalFailure())
            return;
        ZuMediaProject* project = m_client->createProject(QLatin1String(kProjectName));
        ASSERT_NE(project, nullptr);
        m_tuneId = project->projectId();
        ZuMediaProjectBuddy member(QStringLiteral("bob"), m_bobId, false);
        ASSERT_TRUE(m_client->addProjectMember(project, &member, QString()));
        m_tuneFolder = m_client->localProjectFolder(project);
        m_tuneDocument = m_client->remoteProjectFile(project);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kPeerVariable), QStringLiteral("1"));
        ASSERT_TRUE(m_bob.start(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--gtest_filter=%1").arg(QLatin1String(kPeerTest))}, environment));
        ASSERT_EQ(bobLogsIn(), QStringList{QStringLiteral("in")});
    }

    void TearDown() override
    {
        // The service stops only once the peer's connections are gone.
        m_bob.quit();
        SyncFixture::TearDown();
    }

    // The peer's answer, without the lines of its test framework.
    QStringList bob(const QString& line)
    {
        QStringList answer = m_bob.command(line);
        answer.erase(std::remove_if(answer.begin(), answer.end(),
                                    [](const QString& text) {
                                        return text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1String("Note:"));
                                    }),
                     answer.end());
        return answer;
    }

    // The member logs in at the service; "in" when that worked.
    QStringList bobLogsIn()
    {
        return bob(
            QStringLiteral("login %1 %2").arg(m_service.service().serviceAddress()).arg(m_service.service().port()));
    }

    // The member's tracks, as "owner[tracks]" lines.
    QStringList bobsTracks()
    {
        QStringList lines;
        for (const QString& line : bob(QStringLiteral("tracks")))
            lines.append(line.mid(QStringLiteral("track ").size()));
        return lines;
    }

    // "Sync Project" on alice's open project, waiting for its media; true
    // when it ended complete.
    bool aliceSyncs()
    {
        m_messages.clear();
        if (!m_client->syncProject(openProject(), nullptr))
            return false;
        spinUntil([&] { return syncEnded(m_messages); }, kSyncWaitMs);
        return m_messages.contains(QLatin1String(kSyncComplete));
    }

    QStringList storedTracks() { return tracksStoredIn(m_service.service().store(), m_tuneDocument); }

    // Alice opens a cloud project as the projects page's "Open Project"
    // does (her cached copy, or the service's, with what she saved) and
    // waits for its media.
    bool aliceOpens(qint64 projectId)
    {
        m_messages.clear();
        ZuMediaProjectProperties* record = m_client->cloudProjectByIdFetched(quint64(projectId));
        if (!record || !m_client->openCloudProject(record, nullptr))
            return false;
        return spinUntil([&] { return syncEnded(m_messages); }, kSyncWaitMs);
    }

    // Whether the service merges a plain put of the project document
    // (request 47) by member, or stores it as sent.
    virtual bool mergesPlainPuts() const { return true; }

    qint64 m_tuneId = 0;
    QString m_tuneFolder;
    QString m_tuneDocument;
    PeerProcess m_bob;
};

// Against a service that merges plain document puts and one that stores
// them as sent.
class MembersTest : public MembersFixture, public ::testing::WithParamInterface<bool>
{
protected:
    bool mergesPlainPuts() const override { return GetParam(); }
};

// Each user adds a track to a copy older than the other's last
// synchronisation, in both orders: every copy ends with both parts.
TEST_P(MembersTest, NeitherOrderLosesATrack)
{
    ASSERT_TRUE(bob(QStringLiteral("open %1").arg(m_tuneId)).contains(peerComplete()));
    // The syncing user's part comes first in the answer, the others' after it.
    const QStringList both1 = {QStringLiteral("alice[A1]"), QStringLiteral("bob[B1]")};
    const QStringList all = {QStringLiteral("alice[A1,A2]"), QStringLiteral("bob[B1,B2]")};
    struct Step
    {
        const char* name;
        std::function<void()> act;
        std::function<QStringList()> tracks;
        QStringList expected;
    };
    const Step steps[] = {
        {"the member syncs her new track",
         [&] {
             bob(QStringLiteral("track B1"));
             bob(QStringLiteral("sync"));
         },
         [&] { return bobsTracks(); }, {QStringLiteral("bob[B1]"), QStringLiteral("alice[]")}},
        {"the owner syncs a copy without it and gets both",
         [&] {
             ASSERT_TRUE(addTrack(QStringLiteral("A1")));
             ASSERT_TRUE(aliceSyncs());
         },
         [&] { return describe(openProject()); }, both1},
        {"the owner syncs first, then the member's older copy",
         [&] {
             ASSERT_TRUE(addTrack(QStringLiteral("A2")));
             ASSERT_TRUE(aliceSyncs());
             bob(QStringLiteral("track B2"));
             bob(QStringLiteral("sync"));
         },
         [&] { return bobsTracks(); }, {QStringLiteral("bob[B1,B2]"), QStringLiteral("alice[A1,A2]")}},
        {"the owner's next sync brings the member's newer track", [&] { ASSERT_TRUE(aliceSyncs()); },
         [&] { return describe(openProject()); }, all},
        {"the service holds both parts", [] {}, [&] { return storedTracks(); }, all},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(step.tracks(), step.expected);
    }
}

// A member's copy in which she renamed the owner's track changes only her
// own part: the owner's track comes back as the owner left it.
TEST_P(MembersTest, MemberCannotChangeTheOwnersPart)
{
    ASSERT_TRUE(addTrack(QStringLiteral("A1")));
    ASSERT_TRUE(aliceSyncs());
    bob(QStringLiteral("open %1").arg(m_tuneId));
    bob(QStringLiteral("rename A1 hijacked"));
    bob(QStringLiteral("track B1"));
    EXPECT_TRUE(bob(QStringLiteral("sync")).contains(peerComplete()));
    const QStringList expected = {QStringLiteral("bob[B1]"), QStringLiteral("alice[A1]")};
    EXPECT_EQ(bobsTracks(), expected);
    EXPECT_EQ(storedTracks(), expected);
}

// The same copy left open when the member creates another project is only
// saved locally; opening it again brings back her own part and the owner's
// as the owner left it, and her synchronisation takes only her part.
TEST_P(MembersTest, MembersSwitchCannotChangeTheOwnersPart)
{
    ASSERT_TRUE(addTrack(QStringLiteral("A1")));
    ASSERT_TRUE(aliceSyncs());
    const QStringList before = storedTracks();
    ASSERT_TRUE(bob(QStringLiteral("open %1").arg(m_tuneId)).contains(peerComplete()));
    bob(QStringLiteral("rename A1 hijacked"));
    bob(QStringLiteral("track B1"));
    ASSERT_TRUE(bob(QStringLiteral("create elsewhere")).value(0).startsWith(QLatin1String("created ")));
    EXPECT_EQ(storedTracks(), before) << "the switch sends nothing";

    ASSERT_TRUE(peerOpenedMerged(bob(QStringLiteral("open %1").arg(m_tuneId))));
    // The user's own part comes first.
    const QStringList bobsCopy = {QStringLiteral("bob[B1]"), QStringLiteral("alice[A1]")};
    EXPECT_EQ(bobsTracks(), bobsCopy);
    EXPECT_TRUE(bob(QStringLiteral("sync")).contains(peerComplete()));
    EXPECT_EQ(storedTracks(), bobsCopy);

    ASSERT_TRUE(aliceSyncs());
    EXPECT_EQ(describe(openProject()), (QStringList{QStringLiteral("alice[A1]"), QStringLiteral("bob[B1]")}));
}

// A file the member drops lands in her own media folder, goes up with her
// synchronisation and comes down into the owner's copy at his next one.
TEST_P(MembersTest, MembersMediaReachTheOwner)
{
    bob(QStringLiteral("open %1").arg(m_tuneId));
    bob(QStringLiteral("track B1"));
    EXPECT_EQ(bob(QStringLiteral("drop B1 beat.wav")), QStringList{QStringLiteral("clip audio/bob/beat.wav")});
    const QStringList synced = bob(QStringLiteral("sync"));
    EXPECT_TRUE(synced.contains(QStringLiteral("message 1: beat.wav uploaded successfully."))) << synced.join('\n').toStdString();
    EXPECT_TRUE(synced.contains(peerComplete())) << synced.join('\n').toStdString();
    QString blob;
    qint64 size = 0;
    const QString remote = m_client->remoteProjectFolder(openProject()) + QStringLiteral("/audio/bob/beat.wav");
    EXPECT_TRUE(m_service.service().store().file(remote, &blob, &size)) << remote.toStdString();

    ASSERT_TRUE(aliceSyncs());
    const QString local = m_tuneFolder + QStringLiteral("/audio/bob/beat.wav");
    EXPECT_TRUE(spinUntil([&] { return QFileInfo(local).size() == size; })) << local.toStdString();
    EXPECT_EQ(readFile(local), readFile(blob));
}

// A file of the member's that an older version placed in the owner's
// folder is refused by the service: the synchronisation names it and why,
// and never says it is complete.
TEST_P(MembersTest, RefusedUploadEndsWithAFailure)
{
    bob(QStringLiteral("open %1").arg(m_tuneId));
    bob(QStringLiteral("track B1"));
    bob(QStringLiteral("clip B1 audio/alice/old.wav"));
    const QStringList synced = bob(QStringLiteral("sync"));
    const QString joined = synced.join('\n');
    EXPECT_FALSE(synced.contains(peerComplete())) << joined.toStdString();
    EXPECT_TRUE(synced.contains(
        QStringLiteral("message 1: Sync Project incomplete: audio/alice/old.wav was not uploaded: 541 Access denied.")))
        << joined.toStdString();
    // The message's first line is the status line again.
    EXPECT_TRUE(joined.contains(QStringLiteral("message 0: Sync Project incomplete: audio/alice/old.wav was not "
                                               "uploaded: 541 Access denied.|These files could not be moved:"
                                               "|audio/alice/old.wav was not uploaded: 541 Access denied.")))
        << joined.toStdString();
}

// The owner's copy predates the member's synchronised track. Opening the
// project again (his cached copy) and then another one sends nothing: the
// member's track stays on the service, his edit comes back when he opens
// the project again, and his next synchronisation brings both together.
TEST_P(MembersTest, OpeningAndSwitchingKeepsTheMembersTrack)
{
    // Alice opened the project before; the client keeps that copy.
    ASSERT_TRUE(aliceOpens(m_tuneId));
    ASSERT_TRUE(bob(QStringLiteral("open %1").arg(m_tuneId)).contains(peerComplete()));
    bob(QStringLiteral("track B1"));
    ASSERT_TRUE(bob(QStringLiteral("sync")).contains(peerComplete()));
    const QStringList membersSync = storedTracks();
    ASSERT_TRUE(membersSync.contains(QStringLiteral("bob[B1]")));

    ASSERT_TRUE(aliceOpens(m_tuneId));
    ASSERT_FALSE(describe(openProject()).contains(QStringLiteral("bob[B1]"))) << "her copy is the older one";
    ASSERT_TRUE(addTrack(QStringLiteral("A1")));
    ZuMediaProject* other = m_client->createProject(QStringLiteral("other"));
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(openProject(), other);
    EXPECT_EQ(storedTracks(), membersSync) << "the switch sends nothing";

    ASSERT_TRUE(aliceOpens(m_tuneId));
    EXPECT_TRUE(describe(openProject()).contains(QStringLiteral("alice[A1]"))) << "her saved edit is back";
    ASSERT_TRUE(aliceSyncs());
    const QStringList both = {QStringLiteral("alice[A1]"), QStringLiteral("bob[B1]")};
    EXPECT_EQ(describe(openProject()), both);
    EXPECT_EQ(storedTracks(), both);
}

// The trip for a member: her track and dropped file, saved but not
// synchronised, come back on "Open Project" after the program restarts,
// with the owner's newer part; nothing of hers goes to the trash; a switch
// to another project and back keeps her next track; her synchronisation
// takes both to the service and the owner gets them with his.
TEST_P(MembersTest, SavedWorkComesBackAfterARestart)
{
    ASSERT_TRUE(bob(QStringLiteral("open %1").arg(m_tuneId)).contains(peerComplete()));
    bob(QStringLiteral("track B1"));
    ASSERT_EQ(bob(QStringLiteral("drop B1 beat.wav")), QStringList{QStringLiteral("clip audio/bob/beat.wav")});
    ASSERT_EQ(bob(QStringLiteral("save")), QStringList{QStringLiteral("saved")});
    bob(QStringLiteral("restart"));
    ASSERT_TRUE(addTrack(QStringLiteral("A1")));
    ASSERT_TRUE(aliceSyncs());
    const QStringList ownersSync = storedTracks();
    ASSERT_TRUE(ownersSync.contains(QStringLiteral("alice[A1]")));

    ASSERT_EQ(bobLogsIn(), QStringList{QStringLiteral("in")});
    const QStringList opened = bob(QStringLiteral("open %1").arg(m_tuneId));
    EXPECT_TRUE(peerOpenedMerged(opened)) << opened.join('\n').toStdString();
    EXPECT_FALSE(opened.contains(peerComplete()));
    EXPECT_EQ(bobsTracks(), (QStringList{QStringLiteral("bob[B1]"), QStringLiteral("alice[A1]")}));
    EXPECT_EQ(bob(QStringLiteral("exists audio/bob/beat.wav")), QStringList{QStringLiteral("yes")});
    EXPECT_EQ(bob(QStringLiteral("exists trash/audio/bob/beat.wav")), QStringList{QStringLiteral("no")});
    EXPECT_EQ(storedTracks(), ownersSync) << "opening sends no document";

    bob(QStringLiteral("track B2"));
    ASSERT_TRUE(bob(QStringLiteral("create elsewhere")).value(0).startsWith(QLatin1String("created ")));
    EXPECT_EQ(storedTracks(), ownersSync) << "the switch sends nothing";
    ASSERT_TRUE(peerOpenedMerged(bob(QStringLiteral("open %1").arg(m_tuneId))));
    const QStringList bobsCopy = {QStringLiteral("bob[B1,B2]"), QStringLiteral("alice[A1]")};
    EXPECT_EQ(bobsTracks(), bobsCopy);

    EXPECT_TRUE(bob(QStringLiteral("sync")).contains(peerComplete()));
    EXPECT_EQ(storedTracks(), bobsCopy);
    QString blob;
    qint64 size = 0;
    ASSERT_TRUE(m_service.service().store().file(m_client->remoteProjectFolder(openProject())
                                                     + QStringLiteral("/audio/bob/beat.wav"),
                                                 &blob, &size));
    ASSERT_TRUE(aliceSyncs());
    EXPECT_EQ(describe(openProject()), (QStringList{QStringLiteral("alice[A1]"), QStringLiteral("bob[B1,B2]")}));
    const QString local = m_tuneFolder + QStringLiteral("/audio/bob/beat.wav");
    EXPECT_TRUE(spinUntil([&] { return QFileInfo(local).size() == size; })) << local.toStdString();
}

// The owner adds a member and removes another with a copy older than the
// removed member's last synchronisation: each upload keeps the others'
// parts, the new member's folder is kept, the removed member's part goes
// and stays gone. Adding or removing a member sends the whole document
// plainly (request 47): a service that stores it as sent loses the member's
// synchronised track there, which is the request's own nature.
TEST_P(MembersTest, AddingAndRemovingMembersKeepsTheOthersParts)
{
    ASSERT_TRUE(m_client->registerUser(registration(QStringLiteral("carol"))));
    const quint64 carolId = idOf(QStringLiteral("carol"));
    ASSERT_NE(carolId, 0u);
    ASSERT_TRUE(bob(QStringLiteral("open %1").arg(m_tuneId)).contains(peerComplete()));
    bob(QStringLiteral("track B1"));
    ASSERT_TRUE(bob(QStringLiteral("sync")).contains(peerComplete()));

    struct Step
    {
        const char* name;
        std::function<void()> act;
        QStringList stored;
    };
    const QStringList afterAdding
        = mergesPlainPuts() ? QStringList{QStringLiteral("alice[]"), QStringLiteral("carol[]"), QStringLiteral("bob[B1]")}
                            : QStringList{QStringLiteral("alice[]"), QStringLiteral("bob[]"), QStringLiteral("carol[]")};
    const Step steps[] = {
        {"the owner adds a member: the new folder comes, the member's track stays unless puts are stored as sent",
         [&] {
             ZuMediaProjectBuddy carol(QStringLiteral("carol"), carolId, false);
             ASSERT_TRUE(m_client->addProjectMember(openProject(), &carol, QString()));
         },
         afterAdding},
        {"the owner removes the member: the member's part goes",
         [&] { ASSERT_TRUE(m_client->removeProjectMember(quint64(m_tuneId), m_bobId, QString())); },
         {QStringLiteral("alice[]"), QStringLiteral("carol[]")}},
        {"the removed member's synchronisation is refused",
         [&] { EXPECT_FALSE(bob(QStringLiteral("sync")).contains(peerComplete())); },
         {QStringLiteral("alice[]"), QStringLiteral("carol[]")}},
        {"the owner's next synchronisation does not bring it back", [&] { ASSERT_TRUE(aliceSyncs()); },
         {QStringLiteral("alice[]"), QStringLiteral("carol[]")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(storedTracks(), step.stored);
    }
    EXPECT_EQ(describe(openProject()), (QStringList{QStringLiteral("alice[]"), QStringLiteral("carol[]")}));
}

// A top-level track of nobody in a stored document (as older versions
// left them) is the writer's at the next synchronisation and stays one
// track however often the project is synchronised.
TEST_P(MembersTest, ATrackOfNobodyStaysOne)
{
    QString blob;
    qint64 size = 0;
    ASSERT_TRUE(m_service.service().store().file(m_tuneDocument, &blob, &size));
    ZuMediaProject* legacy = ZuMediaProject::loadFromData(SyncFixture::readFileAt(blob), nullptr);
    ASSERT_NE(legacy, nullptr);
    ZuMediaTrack* loose = legacy->rootNode()->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
    loose->setName(QStringLiteral("loose"));
    loose->setOwner(QString());
    loose->setOwnerId(0);
    const QByteArray bytes = nodeDocumentText(legacy, QStringLiteral("xml"));
    legacy->release();
    ASSERT_TRUE(m_service.plantFile(m_tuneDocument, qint64(m_aliceId), bytes));
    ASSERT_TRUE(storedTracks().contains(QStringLiteral("[]")));

    ASSERT_TRUE(aliceOpens(m_tuneId));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(aliceSyncs());
        int loose = 0;
        for (ZuMediaTrack* track : openProject()->tracks(ZuMediaTrack::kAllTypes))
            loose += track->nodeName() == QLatin1String("loose") ? 1 : 0;
        EXPECT_EQ(loose, 1);
        EXPECT_EQ(storedTracks().size(), 3) << storedTracks().join(' ').toStdString();
    }
    EXPECT_TRUE(storedTracks().contains(QStringLiteral("alice[]")));
}

INSTANTIATE_TEST_SUITE_P(Services, MembersTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "MergingPuts" : "StoringPutsAsSent");
                         });

// A file size limit in the member's process stands in for her full disk.
// The project file that cannot be written is the member's own copy before
// the upload, or the service's answer after it; each below and above Qt's
// 16 KiB write buffer (a file that fits it met the full disk only at the
// flush). The synchronisation ends incomplete, naming the file, with one
// box that says why; the old file stays, the work reaches the service, and
// the next synchronisation with room again writes it.
struct FullDiskCase
{
    const char* name;
    // Whose copy grows by a track of random letters: the member's own, or
    // the owner's, which comes back in the answer.
    bool membersCopy;
    int letters;
    rlim_t room;
    bool aboveBuffer;
};

void PrintTo(const FullDiskCase& c, std::ostream* out)
{
    *out << c.name;
}

class MembersFullDiskTest : public MembersFixture, public ::testing::WithParamInterface<FullDiskCase>
{
};

// Against the service as it runs, merging every write of the document.
class MemberWritesTest : public MembersFixture
{
};

TEST_P(MembersFullDiskTest, AProjectFileTheDiskRefusesEndsTheSyncIncomplete)
{
    const FullDiskCase& c = GetParam();
    ASSERT_TRUE(bob(QStringLiteral("open %1").arg(m_tuneId)).contains(peerComplete()));
    // Her synchronisation writes the project's file.
    ASSERT_TRUE(bob(QStringLiteral("sync")).contains(peerComplete()));
    if (!c.membersCopy) {
        ASSERT_TRUE(addTrack(bulkName(c.letters)));
        ASSERT_TRUE(aliceSyncs());
    }
    bob(QStringLiteral("track B1"));
    if (c.membersCopy) {
        ASSERT_EQ(bob(QStringLiteral("bulk %1").arg(c.letters)), QStringList{QStringLiteral("added")});
    }
    const QStringList before = bob(QStringLiteral("saved"));
    ASSERT_EQ(before.size(), 1);
    ASSERT_TRUE(before.first().startsWith(QLatin1String("saved "))) << before.first().toStdString();
    ASSERT_FALSE(before.first().contains(QLatin1String("B1")));

    ASSERT_EQ(bob(QStringLiteral("limit %1").arg(c.room)), QStringList{QStringLiteral("limited")});
    bob(QStringLiteral("answer 1"));
    const QStringList synced = bob(QStringLiteral("sync"));
    bob(QStringLiteral("limit off"));
    const QString joined = synced.join('\n');
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    // The settings fit below the limit: the note calls the older file the service's copy.
    const QString status = QStringLiteral("Sync Project incomplete: tune.mediaprj was not saved: %1; the cloud has its "
                                          "changes, and \"Open Project\" takes the cloud copy")
                               .arg(tooLarge);
    EXPECT_FALSE(synced.contains(peerComplete())) << joined.toStdString();
    EXPECT_TRUE(synced.contains(QStringLiteral("message 1: ") + status)) << joined.toStdString();
    EXPECT_EQ(bob(QStringLiteral("boxes")),
              QStringList{QStringLiteral("box Error saving project.: Project could not be saved.|%1").arg(tooLarge)});

    // The old file stays: the member's copy as she opened it, or as she
    // wrote it before the answer came.
    const QStringList after = bob(QStringLiteral("saved"));
    ASSERT_EQ(after.size(), 1);
    if (c.membersCopy) {
        EXPECT_EQ(after, before);
    } else {
        EXPECT_TRUE(after.first().contains(QLatin1String("B1"))) << after.first().toStdString();
        EXPECT_FALSE(after.first().contains(QLatin1String("bulk"))) << after.first().toStdString();
    }
    // The member's work went up all the same.
    EXPECT_TRUE(storedTracks().join(' ').contains(QLatin1String("B1")));

    EXPECT_TRUE(bob(QStringLiteral("sync")).contains(peerComplete()));
    const QStringList written = bob(QStringLiteral("saved"));
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.first().contains(QLatin1String("B1")));
    EXPECT_TRUE(written.first().contains(QLatin1String("bulk")));
    EXPECT_EQ(written.first().section(QLatin1Char(' '), 1, 1).toLongLong() > 16 * 1024, c.aboveBuffer)
        << written.first().toStdString();
}

// "Open Project" saves the downloaded project at once, after the media
// synchronisation was handed over: a full disk there ends that
// synchronisation incomplete too, naming the file.
TEST_F(MemberWritesTest, OpeningOntoAFullDiskEndsTheSyncIncomplete)
{
    constexpr int kNoRoom = 0;
    ASSERT_EQ(bob(QStringLiteral("limit %1").arg(kNoRoom)), QStringList{QStringLiteral("limited")});
    bob(QStringLiteral("answer 1"));
    const QStringList opened = bob(QStringLiteral("open %1").arg(m_tuneId));
    bob(QStringLiteral("limit off"));
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_FALSE(opened.contains(peerComplete())) << opened.join('\n').toStdString();
    EXPECT_TRUE(opened.contains(
        QStringLiteral("message 1: Sync Project incomplete: tune.mediaprj was not saved: %1").arg(tooLarge)))
        << opened.join('\n').toStdString();
    EXPECT_EQ(bob(QStringLiteral("boxes")),
              QStringList{QStringLiteral("box Error saving project.: Project could not be saved.|%1").arg(tooLarge)});
    // Nothing was put in place, neither an empty file nor one written aside.
    EXPECT_EQ(bob(QStringLiteral("file tune.mediaprj")), QStringList{QStringLiteral("no file")});
    // With room again the next synchronisation writes it there.
    EXPECT_TRUE(bob(QStringLiteral("sync")).contains(peerComplete()));
    const QStringList written = bob(QStringLiteral("file tune.mediaprj"));
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.first().startsWith(QLatin1String("file "))) << written.first().toStdString();
    EXPECT_NE(written.first(), QStringLiteral("file 0"));
}

// A synchronisation onto a full disk after a local save: the member's file
// keeps that save, without the track added since, which the upload took.
// The client records that at once: the note calls the file the service's
// copy or, where the settings cannot be written either, the file goes aside.
// After a restart "Open Project" shows the track and "Sync Project" keeps
// it on the service; a later local save is her own work again. A file size
// limit stands in for the full disk: above the settings file and below the
// project file (only the local root full), or below both.
TEST_F(MemberWritesTest, WorkASyncOntoAFullDiskSentIsNeverLostLater)
{
    // Letters of a track name that make the project file far larger than the settings.
    constexpr int kBulkLetters = 16000;
    constexpr qint64 kSettingsGrowth = 1024;
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QString notSaved
        = QStringLiteral("message 1: Sync Project incomplete: tune.mediaprj was not saved: %1; ").arg(tooLarge);
    const struct
    {
        const char* name;
        bool settingsWritable;
        // The track saved, the track only sent, the track of a later save.
        QString saved, sent, later;
        // What the status line says was done, and what is left of the file.
        QString done;
        QString fileEnd;
        QStringList fileLeft;
    } cases[] = {
        {"only the local root full", true, QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3"),
         QStringLiteral("the cloud has its changes, and \"Open Project\" takes the cloud copy"), QString(), {}},
        {"the settings unwritable too", false, QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("U3"),
         QStringLiteral("the cloud has its changes; the settings could not be written, so the older file was moved "
                        "aside to "),
         QStringLiteral("/tune.mediaprj.before-sync"),
         {QStringLiteral("no file"), QStringLiteral("beside tune.mediaprj.before-sync")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(bob(QStringLiteral("open %1").arg(m_tuneId)).contains(peerComplete()));
        ASSERT_EQ(bob(QStringLiteral("track %1").arg(c.saved)), QStringList{QStringLiteral("added")});
        ASSERT_EQ(bob(QStringLiteral("bulk %1").arg(kBulkLetters)), QStringList{QStringLiteral("added")});
        ASSERT_EQ(bob(QStringLiteral("save")), QStringList{QStringLiteral("saved")});
        const QStringList settings = bob(QStringLiteral("settings"));
        const QStringList file = bob(QStringLiteral("file tune.mediaprj"));
        ASSERT_EQ(settings.size(), 1);
        ASSERT_EQ(file.size(), 1);
        const qint64 settingsBytes = settings.first().section(QLatin1Char(' '), 1).toLongLong();
        const qint64 fileBytes = file.first().section(QLatin1Char(' '), 1).toLongLong();
        const qint64 room = c.settingsWritable ? settingsBytes + kSettingsGrowth : settingsBytes / 2;
        ASSERT_GT(fileBytes, room + kSettingsGrowth) << settings.first().toStdString();
        ASSERT_EQ(bob(QStringLiteral("track %1").arg(c.sent)), QStringList{QStringLiteral("added")});

        ASSERT_EQ(bob(QStringLiteral("limit %1").arg(room)), QStringList{QStringLiteral("limited")});
        bob(QStringLiteral("answer 1"));
        const QStringList synced = bob(QStringLiteral("sync"));
        const QString joined = synced.join('\n');
        const QStringList status = synced.filter(notSaved);
        ASSERT_EQ(status.size(), 1) << joined.toStdString();
        EXPECT_TRUE(status.first().startsWith(notSaved + c.done)) << status.first().toStdString();
        EXPECT_TRUE(status.first().endsWith(c.fileEnd.isEmpty() ? c.done : c.fileEnd)) << status.first().toStdString();
        EXPECT_TRUE(storedTracks().join(' ').contains(c.sent));
        const QStringList fileAfterSync = c.settingsWritable ? file : c.fileLeft;
        EXPECT_EQ(bob(QStringLiteral("file tune.mediaprj")), fileAfterSync);

        // Still full: the project holds nothing the cloud lacks, so closing,
        // logging out or another opening asks nothing and writes nothing.
        const int boxes = bob(QStringLiteral("boxes")).size();
        EXPECT_EQ(bob(QStringLiteral("close")), QStringList{QStringLiteral("closes")});
        EXPECT_EQ(bob(QStringLiteral("close quietly")), QStringList{QStringLiteral("closes")});
        EXPECT_EQ(bob(QStringLiteral("boxes")).size(), boxes);
        EXPECT_EQ(bob(QStringLiteral("file tune.mediaprj")), fileAfterSync);
        // An edit brings the question; a Yes whose save fails keeps the window.
        ASSERT_EQ(bob(QStringLiteral("track %1x").arg(c.sent)), QStringList{QStringLiteral("added")});
        bob(QStringLiteral("answer 1 yes"));
        bob(QStringLiteral("answer 1"));
        EXPECT_EQ(bob(QStringLiteral("close")), QStringList{QStringLiteral("stays")});
        const QStringList asked = bob(QStringLiteral("boxes")).mid(boxes);
        ASSERT_EQ(asked.size(), 2) << asked.join('\n').toStdString();
        EXPECT_TRUE(asked.first().startsWith(QStringLiteral("box Project changed: Save changes to project")))
            << asked.first().toStdString();
        EXPECT_TRUE(asked.last().startsWith(QStringLiteral("box Error saving project.: "))) << asked.last().toStdString();
        // The save of a log-out or another opening: an older file's write
        // fails and the question follows, a file moved aside is asked about
        // first; No goes on without a write.
        if (c.settingsWritable)
            bob(QStringLiteral("answer 1"));
        bob(QStringLiteral("answer 1 no"));
        EXPECT_EQ(bob(QStringLiteral("close quietly")), QStringList{QStringLiteral("closes")});
        const QStringList quiet = bob(QStringLiteral("boxes")).mid(boxes + asked.size());
        ASSERT_EQ(quiet.size(), c.settingsWritable ? 2 : 1) << quiet.join('\n').toStdString();
        EXPECT_TRUE(quiet.last().startsWith(QStringLiteral("box Project changed: Save changes to project")))
            << quiet.last().toStdString();
        EXPECT_EQ(bob(QStringLiteral("file tune.mediaprj")), fileAfterSync);
        bob(QStringLiteral("limit off"));

        // The program ends unsaved and starts again with room: the cloud copy opens.
        bob(QStringLiteral("restart"));
        ASSERT_EQ(bobLogsIn(), QStringList{QStringLiteral("in")});
        const QStringList opened = bob(QStringLiteral("open %1").arg(m_tuneId));
        EXPECT_TRUE(opened.contains(peerComplete())) << opened.join('\n').toStdString();
        EXPECT_TRUE(bobsTracks().join(' ').contains(c.sent));
        ASSERT_TRUE(bob(QStringLiteral("sync")).contains(peerComplete()));
        EXPECT_TRUE(storedTracks().join(' ').contains(c.saved));
        EXPECT_TRUE(storedTracks().join(' ').contains(c.sent));

        // A later local save is her own work again.
        ASSERT_EQ(bob(QStringLiteral("track %1").arg(c.later)), QStringList{QStringLiteral("added")});
        ASSERT_EQ(bob(QStringLiteral("save")), QStringList{QStringLiteral("saved")});
        bob(QStringLiteral("restart"));
        ASSERT_EQ(bobLogsIn(), QStringList{QStringLiteral("in")});
        const QStringList merged = bob(QStringLiteral("open %1").arg(m_tuneId));
        EXPECT_TRUE(peerOpenedMerged(merged)) << merged.join('\n').toStdString();
        EXPECT_TRUE(bobsTracks().join(' ').contains(c.later));
        EXPECT_TRUE(bobsTracks().join(' ').contains(c.sent));
        ASSERT_TRUE(bob(QStringLiteral("sync")).contains(peerComplete()));
        EXPECT_TRUE(storedTracks().join(' ').contains(c.later));
    }
}

// Where neither the settings nor the project's file can be changed (a
// file that cannot be renamed, settings past a file size limit), the end
// of the synchronisation says so and that the older part may come back.
TEST_F(MemberWritesTest, ASyncThatCanRecordNothingSaysSo)
{
    ASSERT_TRUE(bob(QStringLiteral("open %1").arg(m_tuneId)).contains(peerComplete()));
    ASSERT_EQ(bob(QStringLiteral("track B1")), QStringList{QStringLiteral("added")});
    ASSERT_EQ(bob(QStringLiteral("save")), QStringList{QStringLiteral("saved")});
    ASSERT_EQ(bob(QStringLiteral("track B2")), QStringList{QStringLiteral("added")});
    const QStringList settings = bob(QStringLiteral("settings"));
    ASSERT_EQ(settings.size(), 1);
    const qint64 room = settings.first().section(QLatin1Char(' '), 1).toLongLong() / 2;
    const QStringList guarded = bob(QStringLiteral("guard on"));
    if (guarded != QStringList{QStringLiteral("guarded")})
        GTEST_SKIP() << "files cannot be guarded here";
    ASSERT_EQ(bob(QStringLiteral("limit %1").arg(room)), QStringList{QStringLiteral("limited")});
    bob(QStringLiteral("answer 1"));
    const QStringList synced = bob(QStringLiteral("sync"));
    bob(QStringLiteral("limit off"));
    bob(QStringLiteral("guard off"));
    const QStringList status = synced.filter(QStringLiteral("message 1: Sync Project incomplete: tune.mediaprj was not saved: "));
    ASSERT_EQ(status.size(), 1) << synced.join('\n').toStdString();
    EXPECT_TRUE(status.first().contains(
        QStringLiteral("; the cloud has its changes, but neither the settings could be written nor the older file "
                       "moved aside (")))
        << status.first().toStdString();
    EXPECT_TRUE(status.first().endsWith(QStringLiteral("): \"Open Project\" may take its older part")))
        << status.first().toStdString();
    EXPECT_TRUE(storedTracks().join(' ').contains(QLatin1String("B2")));
}

// A media file the member's disk refuses (a file size limit in her
// process) is named at the synchronisation's end, and nothing of it is left
// in her copy, whether it fits Qt's 16 KiB write buffer or not.
TEST_F(MemberWritesTest, AMediaFileTheDiskRefusesIsNamedAndLeavesNothing)
{
    const struct
    {
        const char* name;
        int bytes;
        rlim_t room;
    } cases[] = {
        {"below the write buffer", 8000, 4096},
        {"above the write buffer", 100000, 32 * 1024},
    };
    ASSERT_TRUE(bob(QStringLiteral("open %1").arg(m_tuneId)).contains(peerComplete()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("audio/alice/take%1.wav").arg(c.bytes);
        ASSERT_TRUE(writeFile(m_tuneFolder + QLatin1Char('/') + name, pattern(c.bytes, 'a')));
        // Each synchronisation opens the service's answer in place of the copy.
        ZuMediaTrack* own = openProject()->findMemberFolder(QStringLiteral("alice"), m_aliceId);
        ASSERT_NE(own, nullptr);
        own->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0)->createClip(ZuMediaFile::kAudio)->setMediaFile(name);
        ASSERT_TRUE(aliceSyncs());

        ASSERT_EQ(bob(QStringLiteral("limit %1").arg(c.room)), QStringList{QStringLiteral("limited")});
        const QStringList synced = bob(QStringLiteral("sync"));
        bob(QStringLiteral("limit off"));
        const QString joined = synced.join('\n');
        EXPECT_FALSE(synced.contains(peerComplete())) << joined.toStdString();
        EXPECT_TRUE(synced.contains(
            QStringLiteral("message 1: Sync Project incomplete: %1 was not downloaded: Download error: Can't open local "
                           "file for write! %2")
                .arg(name, QString::fromLocal8Bit(std::strerror(EFBIG)))))
            << joined.toStdString();
        EXPECT_EQ(bob(QStringLiteral("file %1").arg(name)), QStringList{QStringLiteral("no file")});

        // With room again the next synchronisation brings it.
        EXPECT_TRUE(bob(QStringLiteral("sync")).contains(peerComplete()));
        EXPECT_EQ(bob(QStringLiteral("file %1").arg(name)), QStringList{QStringLiteral("file %1").arg(c.bytes)});
    }
}

INSTANTIATE_TEST_SUITE_P(
    CopiesAndAnswers, MembersFullDiskTest,
    ::testing::Values(FullDiskCase{"the member's copy below the write buffer", true, 8000, 2048, false},
                      FullDiskCase{"the member's copy above the write buffer", true, 80000, 24 * 1024, true},
                      FullDiskCase{"the answer below the write buffer", false, 8000, 3072, false},
                      FullDiskCase{"the answer above the write buffer", false, 80000, 24 * 1024, true}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) {
        return std::string(info.param.membersCopy ? "MembersCopy" : "Answer")
            + (info.param.aboveBuffer ? "AboveTheBuffer" : "BelowTheBuffer");
    });

// A member stores, past his client, a document of the shared project that
// names the owner's other project ("other", its id). The service keeps the
// project's own identity, so the owner's copy downloaded after it stays
// "tune" and her later work goes into "tune", never into "other"; the
// member's own client stays in "tune" as well.
TEST_F(MemberWritesTest, ARenamingUploadNeverSteersAnotherMembersSync)
{
    ZuMediaProject* created = m_client->createProject(QStringLiteral("other"));
    ASSERT_NE(created, nullptr);
    const qint64 otherId = created->projectId();
    const QString otherDocument = m_client->remoteProjectFile(created);
    const QStringList otherBefore = tracksStoredIn(m_service.service().store(), otherDocument);

    // The member's own request, with the document renamed.
    CloudTestClient raw(m_service.service().serviceAddress());
    const qint64 session = raw.login(QStringLiteral("bob"), QStringLiteral("secret1"));
    ASSERT_GT(session, 0);
    QString blob;
    qint64 size = 0;
    ASSERT_TRUE(m_service.service().store().file(m_tuneDocument, &blob, &size));
    ZuMediaProject* renamed = ZuMediaProject::loadFromData(SyncFixture::readFileAt(blob), nullptr);
    ASSERT_NE(renamed, nullptr);
    renamed->setName(QStringLiteral("other"));
    renamed->setProjectId(otherId);
    const QByteArray hostile = nodeDocumentText(renamed, QStringLiteral("xml"));
    renamed->release();
    const QString tag = CloudTestClient::tag(CloudRequestCodes::kPutFile);
    ASSERT_TRUE(raw.callMultipart(CloudRequestCodes::kPutFile, {m_tuneDocument}, session, hostile).isSuccess(tag));

    // The owner downloads the project only now.
    ASSERT_TRUE(aliceOpens(m_tuneId));
    for (const char* name : {"A1", "A2"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(addTrack(QLatin1String(name)));
        ASSERT_TRUE(aliceSyncs());
        ZuMediaProject* open = openProject();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->projectId(), m_tuneId);
        EXPECT_EQ(open->nodeName(), QLatin1String(kProjectName));
        EXPECT_EQ(open->owner(), QStringLiteral("alice"));
        EXPECT_EQ(m_client->remoteProjectFile(open), m_tuneDocument);
    }
    EXPECT_EQ(storedTracks(), (QStringList{QStringLiteral("alice[A1,A2]"), QStringLiteral("bob[]")}));
    EXPECT_EQ(tracksStoredIn(m_service.service().store(), otherDocument), otherBefore);

    // The member's client downloads the project now and synchronises it.
    const QStringList inTune = {QStringLiteral("project %1 %2 alice").arg(m_tuneId).arg(QLatin1String(kProjectName))};
    ASSERT_TRUE(bob(QStringLiteral("open %1").arg(m_tuneId)).contains(peerComplete()));
    EXPECT_EQ(bob(QStringLiteral("which")), inTune);
    bob(QStringLiteral("track B1"));
    EXPECT_TRUE(bob(QStringLiteral("sync")).contains(peerComplete()));
    EXPECT_EQ(bob(QStringLiteral("which")), inTune);
    EXPECT_EQ(bobsTracks(), (QStringList{QStringLiteral("bob[B1]"), QStringLiteral("alice[A1,A2]")}));
    EXPECT_EQ(tracksStoredIn(m_service.service().store(), otherDocument), otherBefore);
}
