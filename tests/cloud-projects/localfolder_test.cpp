// The local cloud folder: path checks, the local and remote layouts, the
// scan of local projects, their records and the removal of a local copy.
#include "cloud/zulocalpath.h"
#include "cloudstore.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "projectsfixture.h"
#include "support/testboxes.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>

namespace {

// Writes a small file for a test, creating its parent folders first. The result of mkpath is not
// looked at: if the folder is missing, the open fails and the caller gets false. An existing file
// is overwritten, and a short write also counts as failure.
bool touch(const QString& path, const QByteArray& bytes = QByteArrayLiteral("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each case hands childPath a list of names and expects either the joined path or an empty string.
// An empty result is how a refusal is told, so callers have to check for it before they use the
// path.
TEST(LocalPath, NamesBecomeComponentsOnlyWhenHarmless)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/ann")));
    // This folder is a sibling of the root, so the link made next leads outside although its own
    // path lies inside.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), root + QStringLiteral("/ann/link")));
    const struct
    {
        // One entry stands for one path component. "a/b" as a single entry must be refused, while
        // the same parts as two entries would be two components.
        QStringList names;
        bool accepted;
    } cases[] = {
        {{QStringLiteral("song")}, true},
        {{QStringLiteral("my song.wav")}, true},
        {{QStringLiteral("ann"), QStringLiteral("projects"), QStringLiteral("x")}, true},
        {{QStringLiteral("..")}, false},
        {{QStringLiteral(".")}, false},
        {{QString()}, false},
        {{QStringLiteral("../x")}, false},
        {{QStringLiteral("/abs")}, false},
        {{QStringLiteral("a/b")}, false},
        {{QStringLiteral("../../f.wav")}, false},
        {{QStringLiteral("a\\b")}, false},
        {{QStringLiteral("c:x")}, false},
        {{QStringLiteral("tab\tname")}, false},
        {{QStringLiteral("ann"), QStringLiteral("..")}, false},
        // A linked folder inside the root that leads out of it.
        {{QStringLiteral("ann"), QStringLiteral("link"), QStringLiteral("f.wav")}, false},
    };
    for (const auto& c : cases) {
        const QString path = ZuLocalPath::childPath(root, root, c.names);
        // The bar in the failure text keeps the component borders visible, which a slash would
        // hide for names that hold one themselves.
        EXPECT_EQ(!path.isEmpty(), c.accepted) << c.names.join(QLatin1Char('|')).toStdString();
        if (c.accepted) {
            // Accepted names go into the path unchanged, blanks included: "ann", "projects", "x"
            // give root/ann/projects/x.
            EXPECT_EQ(path, root + QLatin1Char('/') + c.names.join(QLatin1Char('/')));
        }
    }
    // The root itself is not below the root.
    EXPECT_FALSE(ZuLocalPath::liesBelow(root, root));
    // No slash is added here, so the path reads ".../rootx/y". It begins with the same characters
    // as the root but lies beside it; a bare prefix comparison would let it through.
    EXPECT_FALSE(ZuLocalPath::liesBelow(root, root + QStringLiteral("x/y")));
}

// Logs in one user before each test. She registers as "Ann", while the folders the tests expect
// are named "ann", so the paths also show that the name is lowered.
class LocalFolderTest : public ProjectsFixture
{
protected:
    void SetUp() override
    {
        // The base has to be set up first, because registering already needs its client and
        // service. If the log-in fails, the fatal failure in SetUp keeps GoogleTest from running
        // the test body.
        ProjectsFixture::SetUp();
        ASSERT_TRUE(registerAndLogIn(QStringLiteral("Ann")));
    }

    QString own() const { return m_client->userName(); }
};

TEST_F(LocalFolderTest, LayoutsFollowTheOwnerAndTheProjectName)
{
    // Project id 12 and owner id 7 appear only in the remote paths, as p12 and u7. The local path
    // is built from the owner and project names alone.
    ZuMediaProjectProperties record(12, QStringLiteral("Ann"), QString(), 7, QStringLiteral("song"), QString());
    EXPECT_EQ(m_client->remoteProjectFile(&record), QStringLiteral("u7_ann/projects/p12_song/p12_song.mediaprj"));
    EXPECT_EQ(m_client->remoteProjectFolder(&record), QStringLiteral("u7_ann/projects/p12_song"));
    EXPECT_EQ(m_client->localProjectFile(&record), root() + QStringLiteral("/ann/projects/song/song.mediaprj"));
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/ann")).isDir());
    // The name is lowered and loses its blank and its slash, so "Bo B/x" becomes "bobx" behind the
    // id.
    EXPECT_EQ(m_client->userFolderName(9, QStringLiteral("Bo B/x")), QStringLiteral("u9_bobx"));

    // A project without owner name lies in the user's own folder.
    ZuMediaProject project(nullptr);
    project.setName(QStringLiteral("tune"));
    EXPECT_EQ(m_client->localProjectFolder(&project), root() + QStringLiteral("/ann/projects/tune"));
    // The cast picks the overload for projects, since the method is also called with records. A
    // null project gives an empty path instead of a crash.
    EXPECT_TRUE(m_client->localProjectFolder(static_cast<ZuMediaProject*>(nullptr)).isEmpty());
    // An id that belongs to no known user gives no folder, while id 0 in the next check stands for
    // the user who is logged in.
    EXPECT_TRUE(m_client->localUserFolderOf(424242).isEmpty());
    EXPECT_EQ(m_client->localUserFolderOf(0), root() + QStringLiteral("/ann"));
}

// Names from the service or a record never lead outside the root: every
// path is empty, and downloads, sizes and deletions touch nothing outside.
TEST_F(LocalFolderTest, RefusedNamesGivePathsThatWriteAndDeleteNothing)
{
    // Taken before the first refused name is used and compared once at the end, so one comparison
    // covers both loops.
    const QMap<QString, qint64> before = outsideRoot();
    const qint64 ownId = qint64(m_client->userId());
    const struct
    {
        const char* owner;
        const char* name;
    } cases[] = {
        {"ann", ".."},       {"ann", "../x"}, {"ann", "/abs"},         {"ann", "a/b"},
        {"ann", "../../f.wav"}, {"..", "song"}, {"ann", "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + " " + c.name);
        // The owner id is one above the user's own, so by its id the record belongs to somebody
        // else even where the owner name is "ann".
        ZuMediaProjectProperties record(5, QLatin1String(c.owner), QString(), ownId + 1, QLatin1String(c.name),
                                        QString());
        EXPECT_TRUE(m_client->localProjectFolder(&record).isEmpty());
        EXPECT_TRUE(m_client->localProjectFile(&record).isEmpty());
        EXPECT_TRUE(m_client->remoteProjectFolder(&record).isEmpty());
        EXPECT_TRUE(m_client->remoteProjectFile(&record).isEmpty());
    }
    // The same names as the service lists them, in the user's own projects.
    for (const char* name : {"..", "../x", "a/b", "../../f.wav"}) {
        SCOPED_TRACE(name);
        // Goes straight into the service's store, past the client, so that the odd name reaches
        // the client through the project list.
        const qint64 id = m_service.service().store().addProject(ownId, QLatin1String(name));
        ASSERT_GT(id, 0);
        // The client keeps its list once fetched; without this it would not know the project just
        // added.
        m_client->clearCloudProjects();
        ZuMediaProjectProperties* record = cloudRecord(quint64(id));
        ASSERT_NE(record, nullptr);
        // Emptied here so that the count below covers the download alone: one refusal, one
        // message.
        m_messages.clear();
        EXPECT_EQ(m_client->downloadProject(record, nullptr), nullptr);
        EXPECT_EQ(m_messages.size(), 1);
        EXPECT_EQ(m_client->cloudProjectSize(quint64(id), true), 0);
        // Deleting still succeeds, as the cloud project can go although no folder can be named for
        // it.
        EXPECT_TRUE(m_client->deleteProject(quint64(id), QString()));
    }
    EXPECT_EQ(outsideRoot(), before);
    // The snapshot covers what lies outside, so the root needs a check of its own.
    EXPECT_TRUE(QFileInfo(root()).isDir());
}

TEST_F(LocalFolderTest, ScanFindsCloudProjectsAtAnyDepth)
{
    const QString first = writeLocalProject(QStringLiteral("ann"), QStringLiteral("song"), 12, 7);
    // Project id 0 marks a project that was never in the cloud. The scan leaves it out, so three
    // files on disk give two records.
    const QString never = writeLocalProject(QStringLiteral("ann"), QStringLiteral("draft"), 0, 7);
    const QString other = writeLocalProject(QStringLiteral("bo"), QStringLiteral("tune"), 14, 9);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(never.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    ASSERT_TRUE(touch(root() + QStringLiteral("/ann/notes.txt")));

    const QList<ZuMediaProjectProperties*> records = m_client->localProjects();
    ASSERT_EQ(records.size(), 2);
    ZuMediaProjectProperties* song = m_client->localProjectById(12);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->filePath(), first);
    EXPECT_EQ(song->name(), QStringLiteral("song"));
    EXPECT_EQ(song->ownerName(), QStringLiteral("ann"));
    EXPECT_EQ(song->ownerId(), 7);
    // The scan is not limited to the folder of the logged-in user: bo's project is found as well.
    EXPECT_NE(m_client->localProjectById(14), nullptr);
    // The draft with id 0 lies on disk, yet 0 must not find it.
    EXPECT_EQ(m_client->localProjectById(0), nullptr);
}

TEST_F(LocalFolderTest, SavedAndDeletedProjectsUpdateTheRecords)
{
    QSignalSpy changed(m_client.get(), &ZuMediaProjectClient::localProjectsChanged);
    ZuMediaProject project(nullptr);
    project.setName(QStringLiteral("draft"));
    project.setFilePath(root() + QStringLiteral("/ann/projects/draft/draft.mediaprj"));
    m_client->projectChanged(&project);
    // Reporting the same file again must neither add a second record nor emit again, hence one
    // record and one signal below.
    m_client->projectChanged(&project);
    ASSERT_EQ(m_client->localProjects().size(), 1);
    // Unlike the scan, a reported save also records a project with id 0.
    EXPECT_EQ(m_client->localProjects().first()->id(), 0);
    EXPECT_EQ(changed.count(), 1);

    // An unknown path is ignored. The signal count of 2 further down confirms that this call
    // emitted nothing: one came from the save, one from the real deletion.
    m_client->localProjectDeleted(QStringLiteral("/no/such.mediaprj"));
    EXPECT_EQ(m_client->localProjects().size(), 1);
    m_client->localProjectDeleted(project.filePath());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(m_messages.contains(QStringLiteral("1: Local project draft deleted.")));
}

// The question names the owner of someone else's project; only Yes removes,
// and only the project's own folder below "projects".
TEST_F(LocalFolderTest, LocalCopyGoesOnlyAfterYesAndOnlyItsOwnFolder)
{
    using orvanta::test::answerNextBox;
    using orvanta::test::shownBoxes;
    const qint64 ownId = qint64(m_client->userId());
    const struct
    {
        const char* owner;
        const char* name;
        qint64 ownerId;
        int answer;
        bool removed;
        // The exact text to expect, or null where the wording is not compared.
        const char* question;
    } cases[] = {
        {"ann", "song", ownId, QMessageBox::No, false,
         "The local project \"song\" appears to have been deleted in the cloud. Do you wish to remove it "
         "(recommended)?"},
        {"ann", "song", ownId, QMessageBox::Yes, true, nullptr},
        {"bo", "tune", ownId + 1, QMessageBox::Yes, true,
         "The local project \"tune\" appears to have been deleted in the cloud, or \"bo\" is no longer your "
         "friend. Do you wish to remove it (recommended)?"},
    };
    // The order of the cases matters. All use id 30, and the second removes the "song" the first
    // left behind, so that the lookup by id in the third can only find "tune".
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.answer));
        // Drops the scanned records, so the lookup below scans again and sees the file written in
        // between.
        m_client->clearLocalProjectRecords();
        const QString file = writeLocalProject(QLatin1String(c.owner), QLatin1String(c.name), 30, c.ownerId);
        ASSERT_FALSE(file.isEmpty());
        ZuMediaProjectProperties* record = m_client->localProjectById(30);
        ASSERT_NE(record, nullptr);
        // The list of boxes keeps growing through the test, so each round compares with the count
        // at its start.
        const int boxes = shownBoxes().size();
        // Queued before the call, because the question is asked and answered inside
        // removeLocalCopy.
        answerNextBox(c.answer);
        m_client->removeLocalCopy(record, true);
        ASSERT_EQ(shownBoxes().size(), boxes + 1);
        EXPECT_EQ(shownBoxes().last().title, QStringLiteral("Delete Local Project"));
        if (c.question) {
            EXPECT_EQ(shownBoxes().last().text, QLatin1String(c.question));
        }
        EXPECT_EQ(!QFileInfo::exists(QFileInfo(file).absolutePath()), c.removed);
        EXPECT_EQ(m_client->localProjectById(30) == nullptr, c.removed);
        // Only the project's own folder may go; "projects" above it stays for the owner's other
        // projects.
        EXPECT_TRUE(QFileInfo(root() + QLatin1Char('/') + QLatin1String(c.owner) + QStringLiteral("/projects"))
                        .isDir());
    }

    // A project file lying in a user folder or in the root itself: the
    // folder that holds it is no project folder, so nothing is asked or removed.
    for (const QString& stray : {root() + QStringLiteral("/ann/stray.mediaprj"), root() + QStringLiteral("/x.mediaprj")}) {
        m_client->clearLocalProjectRecords();
        const QString made = writeLocalProject(QStringLiteral("ann"), QStringLiteral("stray"), 31, ownId);
        // Moving a properly written project gives a stray file with a readable document and id 31,
        // so the scan finds it like any other.
        ASSERT_TRUE(QFile::rename(made, stray));
        ZuMediaProjectProperties* record = m_client->localProjectById(31);
        ASSERT_NE(record, nullptr);
        const int boxes = shownBoxes().size();
        m_client->removeLocalCopy(record, false);
        m_client->removeLocalCopy(record, true);
        EXPECT_EQ(shownBoxes().size(), boxes);
        EXPECT_TRUE(QFile::exists(stray));
        // Without this the second round could find the first stray file, as both carry id 31.
        QFile::remove(stray);
    }
}

TEST_F(LocalFolderTest, TheOpenProjectKeepsItsLocalCopy)
{
    const QString file = writeLocalProject(QStringLiteral("ann"), QStringLiteral("song"), 40, 7);
    ZuMediaProjectProperties* record = m_client->localProjectById(40);
    ASSERT_NE(record, nullptr);
    // Opening comes before the removal, so the client meets a record whose project is in use and
    // has to leave its file alone.
    ZuMediaProject* open = m_client->openLocalProject(record, nullptr);
    ASSERT_NE(open, nullptr);
    m_client->removeLocalCopy(record, false);
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(LocalFolderTest, MediaFilesAreFoundBySuffixInEveryFolder)
{
    const QString folder = root() + QStringLiteral("/ann/projects/song");
    // Of these seven, two must be missing from the result: "f.txt" for its suffix and "b.WAV"
    // because the suffix is matched by case. The hidden file counts.
    for (const char* name : {"a.wav", "b.WAV", "audio/ann/c.wav", "audio/ann/deep/d.flac", "midi/e.mid", "f.txt",
                             ".hidden.aif"})
        ASSERT_TRUE(touch(folder + QLatin1Char('/') + QLatin1String(name)));
    QStringList found = m_client->mediaFilesInFolder(folder);
    // The order of the listing is not promised, so both lists are sorted before they are compared.
    found.sort();
    QStringList expected;
    for (const char* name : {"a.wav", "audio/ann/c.wav", "audio/ann/deep/d.flac", "midi/e.mid", ".hidden.aif"})
        expected.append(folder + QLatin1Char('/') + QLatin1String(name));
    expected.sort();
    EXPECT_EQ(found, expected);
}
