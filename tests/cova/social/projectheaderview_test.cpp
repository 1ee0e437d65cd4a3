// The project list's header and profile against the local service, logged
// in as alice: the project's audio file (size limit, copy beside, fetch on
// show, names that are no file name, transfers after the header went) and
// the "style" profile value both views edit.
#include "audio/zutestwave.h"
#include "support/cloudsession.h"
#include "support/friendsworld.h"
#include "support/testboxes.h"
#include "support/testenv.h"
#include "support/testwait.h"
#include "support/transfermarker.h"

#include "audio/files/zuaudiofile.h"
#include "audio/zuaudiofileplayer.h"
#include "cloud/inetfileinformer.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudrequestlog.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covametadata.h"
#include "cova/social/covaprojectheaderview.h"
#include "cova/social/covaprojectprofileview.h"
#include "media/zumediaprojectproperties.h"
#include "views/zuaudiofileminiplayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace orvanta::test;

namespace {

// Runs the header and profile views on a logged-in client and, after each step, compares what the
// player holds, the local project folder, the remote storage and the service's request log. SetUp
// brings profile and folders back to a known state and takes an upload count as baseline, so tests
// check differences and not totals. Transfers run on the client's queue, so uploads and stored
// sizes are read only after finishedUploads() has sent a gate download through that queue. Dialog
// answers are scripted before the call that opens the dialog. Both views hold a plain pointer to
// the client and must be gone before it.
const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
const QString kHeaderSong = QStringLiteral("Header Song");
const QString kBobsSong = QStringLiteral("Bob Header Song");
// Joined to a folder path, this name steps out of that folder. ANameThatIsNoFileNameTouchesNothing
// therefore looks for a stray x.wav both in the projects folder and in its parent.
const QString kEscaping = QStringLiteral("../x");
const QString kSetMetaTag = QStringLiteral("setprojectmeta");
constexpr double kWaveRate = 1000.0;

class ProjectHeaderTest : public ::testing::Test
{
protected:
    // The order matters: the profile is stored before the client logs in and fetches, so its
    // records start with Rock and 120, and the folders are emptied before the baseline count.
    void SetUp() override
    {
        m_session = CloudSession::instance();
        ASSERT_NE(m_session, nullptr);
        ASSERT_TRUE(seedOnce());
        // Every test starts from the same profile and no audio file.
        ASSERT_TRUE(store().setProjectMeta(
            m_ids.own, storedMeta({{QStringLiteral("style"), QStringLiteral("Rock")},
                                   {QStringLiteral("tempo"), QStringLiteral("120")}})));
        m_client = m_session->makeClient();
        ASSERT_TRUE(logIn(m_client.get(), kAlice));
        // The list that shows the header has fetched the projects.
        m_client->cloudProjects();
        for (qint64 id : {m_ids.own, m_ids.bobs, m_ids.escaping}) {
            const QString remote = m_client->remoteProjectFolderById(quint64(id));
            if (!remote.isEmpty())
                store().removeBelow(remote);
            // The project with the escaping name may have no folder. QDir takes an empty path as
            // the current directory, so without the check removeRecursively() would run on the
            // working directory of the test.
            const QString local = m_client->localProjectFolderById(quint64(id));
            if (!local.isEmpty())
                QDir(local).removeRecursively();
        }
        // The log may still hold PUTs of earlier tests, so tests compare with this count and never
        // with zero.
        m_uploadsBefore = finishedUploads();
    }

    // The gate is released first because a test that stopped at an ASSERT may have left the
    // transfer thread waiting in it. The views go next, as they use the client by plain pointer.
    void TearDown() override
    {
        m_gate.release();
        m_header.reset();
        m_profile.reset();
        m_client.reset();
    }

    struct Ids
    {
        qint64 own = 0;
        qint64 bobs = 0;
        qint64 escaping = 0;
    };

    // The ids outlive the single fixture object, so the first test adds the projects and later
    // ones reuse them; a nonzero own id marks that as done. Alice becomes a member of bob's
    // project, which is how it turns up among her projects as a friend's.
    bool seedOnce()
    {
        Ids& ids = seededIds();
        if (ids.own == 0) {
            const qint64 alice = m_session->userId(kAlice);
            ids.own = store().addProject(alice, kHeaderSong);
            ids.bobs = store().addProject(m_session->userId(kBob), kBobsSong);
            ids.escaping = store().addProject(alice, kEscaping);
            if (ids.own <= 0 || ids.bobs <= 0 || ids.escaping <= 0 || !store().addMember(ids.bobs, alice))
                return false;
        }
        m_ids = ids;
        return true;
    }

    // The projects and local copies of this suite's tests go with it.
    static void TearDownTestSuite()
    {
        if (CloudSession* session = CloudSession::instance())
            session->dropAddedProjects();
        // Zeroed ids make the next SetUp seed again. With a repeated run the old ids would name
        // projects that were just dropped.
        seededIds() = Ids();
    }

    static Ids& seededIds()
    {
        static Ids ids;
        return ids;
    }

    CloudStore& store() { return m_session->service().store(); }

    // Storage PUTs that ended so far: transfers run in queue order, so once
    // the gate is told every earlier one has ended.
    int finishedUploads()
    {
        // Clears the mark left by an earlier call; otherwise the wait below could end at once,
        // before the queue has reached the new download.
        m_gate.reset();
        // The remote file need not exist: only the moment the gate is told about the result
        // counts, not the download itself.
        m_client->queueDownload(QStringLiteral("no-such-folder/none.wav"),
                                QDir(testHome()).filePath(QStringLiteral("gate.wav")), &m_gate);
        EXPECT_TRUE(spinUntil([this] { return m_gate.told(); }));
        int count = 0;
        for (const CloudRequestLog::Entry& entry : m_session->service().log().entries())
            count += entry.listener == QLatin1String("storage") && entry.request == QLatin1String("PUT") ? 1 : 0;
        return count;
    }

    // The view has no parent and belongs to m_header alone, so the returned pointer is valid until
    // the next header() call, a reset or TearDown.
    CovaProjectHeaderView* header(qint64 projectId)
    {
        m_header = std::make_unique<CovaProjectHeaderView>(nullptr, m_client.get(), quint64(projectId));
        return m_header.get();
    }

    // Gives the path of the file the player really holds, or an empty string without one, so tests
    // can tell the project's copy from the file that was picked.
    QString loaded() const
    {
        ZuAudioFile* file = m_header->miniPlayer()->player()->audioFile();
        return file ? file->fileName() : QString();
    }

    // A short WAV grown with trailing bytes to exactly the size.
    QString waveOfSize(const char* name, qint64 bytes)
    {
        const QString path = QDir(testHome()).filePath(QLatin1String(name));
        EXPECT_TRUE(writeCodedWave(path, 1, 500, kWaveRate));
        QFile file(path);
        // ReadWrite keeps the WAV just written, while WriteOnly alone would truncate it. Growing
        // the file leaves its header describing the short sound, so only the size on disk becomes
        // large.
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.resize(bytes));
        return path;
    }

    QString wave(const char* name)
    {
        const QString path = QDir(testHome()).filePath(QLatin1String(name));
        EXPECT_TRUE(writeCodedWave(path, 1, 300, kWaveRate));
        return path;
    }

    // A file that cannot be opened reads as an empty array, so a comparison of two paths says
    // something only when one of them is known to have content.
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The owner picks the file in the mini player.
    void choose(const QString& path, bool refused = false)
    {
        // The answers are queued first because the dialogs open inside selectAudioFile(). A
        // refused file needs a second answer, for the message box that follows the file dialog.
        answerNextOpenFile(path);
        if (refused)
            answerNextBox(QMessageBox::Ok);
        m_header->miniPlayer()->selectAudioFile();
    }

    // Gives -1 for a file the store does not know, which keeps it apart from a stored file of size
    // 0.
    qint64 storedSize(const QString& remote)
    {
        QString blob;
        qint64 size = -1;
        return store().file(remote, &blob, &size) ? size : -1;
    }

    // The project's stored profile value of the key.
    QString storedValue(qint64 projectId, const QString& key)
    {
        // Reads the service's store and not the client's record, so a value found here has really
        // arrived at the service.
        CloudProject project;
        EXPECT_TRUE(store().project(projectId, &project));
        CovaMetaData meta;
        meta.setMetaText(project.meta);
        return meta.metaValue(key);
    }

    CloudSession* m_session = nullptr;
    Ids m_ids;
    // Declared before the views, so they are destroyed first even where the members go in their
    // normal reverse order.
    std::unique_ptr<ZuMediaProjectClient> m_client;
    TransferMarker m_gate;
    int m_uploadsBefore = 0;
    std::unique_ptr<CovaProjectHeaderView> m_header;
    std::unique_ptr<CovaProjectProfileView> m_profile;
};

// Checks both sides of the limit: 30,000,000 bytes pass and 30,000,001 are refused.
TEST_F(ProjectHeaderTest, AFileOfAtMost30MillionBytesIsCopiedAndUploaded)
{
    CovaProjectHeaderView* view = header(m_ids.own);
    const QString target = view->localAudioFile();
    const QString remote = view->remoteAudioFile();
    ASSERT_FALSE(target.isEmpty());
    ASSERT_TRUE(remote.endsWith(QStringLiteral("/Header Song.wav")));
    EXPECT_TRUE(view->miniPlayer()->canSelectFile);

    const QString largest = waveOfSize("largest.wav", CovaProjectHeaderView::kMaxAudioFileBytes);
    choose(largest);
    // The player must hold the copy in the project folder, not the file that was picked.
    EXPECT_EQ(loaded(), target);
    EXPECT_EQ(QFileInfo(target).size(), CovaProjectHeaderView::kMaxAudioFileBytes);
    // Has to come before the stored size is read, because this call waits until the queued upload
    // has ended.
    EXPECT_EQ(finishedUploads(), m_uploadsBefore + 1);
    EXPECT_EQ(storedSize(remote), CovaProjectHeaderView::kMaxAudioFileBytes);

    // One byte more is refused and the project's file comes back.
    const QString tooLarge = waveOfSize("toolarge.wav", CovaProjectHeaderView::kMaxAudioFileBytes + 1);
    choose(tooLarge, true);
    EXPECT_EQ(shownBoxes().last().title, QStringLiteral("Set Audio File"));
    EXPECT_EQ(shownBoxes().last().text, QStringLiteral("This audio file is too large. A maximum of 30 MB is allowed."));
    EXPECT_EQ(loaded(), target);
    EXPECT_EQ(QFileInfo(target).size(), CovaProjectHeaderView::kMaxAudioFileBytes);
    // Still one upload and not two: loading the old file again after the refusal must not send it
    // again.
    EXPECT_EQ(finishedUploads(), m_uploadsBefore + 1);
}

TEST_F(ProjectHeaderTest, TheSameFileAgainDoesNothing)
{
    CovaProjectHeaderView* view = header(m_ids.own);
    choose(wave("first.wav"));
    const QString target = view->localAudioFile();
    ASSERT_EQ(loaded(), target);
    const int uploads = finishedUploads();
    const QDateTime written = QFileInfo(target).lastModified();
    // The target itself, named another way.
    const QString sameFile = QFileInfo(target).path() + QStringLiteral("/./") + QFileInfo(target).fileName();
    choose(sameFile);
    // The picked path differs as text, so it is recognised only by comparing the files themselves.
    // A new copy would show in the upload count or the time stamp, and removing the target before
    // copying would lose the only file.
    EXPECT_EQ(finishedUploads(), uploads);
    EXPECT_EQ(QFileInfo(target).lastModified(), written);
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST_F(ProjectHeaderTest, AFailedCopyKeepsTheOldFile)
{
    CovaProjectHeaderView* view = header(m_ids.own);
    const QString old = wave("old.wav");
    choose(old);
    const QString target = view->localAudioFile();
    ASSERT_EQ(bytesOf(target), bytesOf(old));
    const int uploads = finishedUploads();

    // Writes past a small size fail, for root too.
    const QString chosen = waveOfSize("bigger.wav", 64 * 1024);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the copy code can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, to 8 KB, so the 64 KB copy breaks off part way. The hard limit
    // stays, which allows raising the soft one again.
    small.rlim_cur = 8 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    choose(chosen);
    // The limit holds for the whole process, so it is lifted right after the pick and before any
    // check runs.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(bytesOf(target), bytesOf(old));
    EXPECT_EQ(finishedUploads(), uploads);
    // The pattern finds files beside the target whose names extend its own, such as a half-written
    // copy. The target does not match it, and the .peak file is allowed to be there.
    QStringList copies =
        QDir(QFileInfo(target).path()).entryList({QFileInfo(target).fileName() + QStringLiteral(".*")}, QDir::Files);
    copies.removeAll(QFileInfo(target).fileName() + QStringLiteral(".peak"));
    EXPECT_EQ(copies, QStringList());
}

TEST_F(ProjectHeaderTest, AMissingFileIsFetchedOnShow)
{
    const QString seeded = wave("seeded.wav");
    const QString name = QStringLiteral("/Header Song.wav");
    const QString local = m_client->localProjectFolderById(quint64(m_ids.own)) + name;
    // Puts the file into storage without a header being involved. The unchanged count at the end
    // holds only as long as this direct upload is not logged as a storage PUT.
    ASSERT_TRUE(m_client->uploadFile(m_client->remoteProjectFolderById(quint64(m_ids.own)) + name, bytesOf(seeded)));
    // With a local file already present the header could load it directly, and the test would
    // prove nothing about fetching.
    ASSERT_FALSE(QFileInfo::exists(local));

    header(m_ids.own);
    // The path is known at once, while the file arrives later through the transfer queue; hence
    // the wait that follows.
    EXPECT_EQ(m_header->localAudioFile(), local);
    ASSERT_TRUE(spinUntil([&] { return loaded() == local; }));
    EXPECT_EQ(bytesOf(local), bytesOf(seeded));
    // Loading the fetched copy sends nothing back.
    EXPECT_EQ(finishedUploads(), m_uploadsBefore);
}

TEST_F(ProjectHeaderTest, ANameThatIsNoFileNameTouchesNothing)
{
    CovaProjectHeaderView* view = header(m_ids.escaping);
    ASSERT_NE(view->miniPlayer(), nullptr);
    // Empty paths are how the view reports that the project has no usable file name, so there is
    // neither a copy target nor an upload target.
    EXPECT_TRUE(view->localAudioFile().isEmpty());
    EXPECT_TRUE(view->remoteAudioFile().isEmpty());
    const QString projects = m_client->localProjectsFolder(kAlice);
    const QStringList before = QDir(projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString chosen = wave("escape.wav");
    choose(chosen);
    // The picked file is still played, but from where it lies, since there is no place in a
    // project folder to copy it to.
    EXPECT_EQ(loaded(), chosen);
    EXPECT_EQ(QDir(projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("/x.wav")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(projects).path() + QStringLiteral("/x.wav")));
    EXPECT_EQ(finishedUploads(), m_uploadsBefore);
}

TEST_F(ProjectHeaderTest, AFriendsProjectIsReadOnly)
{
    CovaProjectHeaderView* view = header(m_ids.bobs);
    ASSERT_NE(view->styleField(), nullptr);
    EXPECT_FALSE(view->styleField()->isEnabled());
    EXPECT_FALSE(view->miniPlayer()->canSelectFile);
    const int sets = m_session->requests(kSetMetaTag);
    // Disabling a field stops typing but not setText(), so the text really differs here and
    // metaReturnPressed() itself has to refuse to send it.
    view->styleField()->setText(QStringLiteral("Jazz"));
    view->metaReturnPressed();
    EXPECT_EQ(m_session->requests(kSetMetaTag), sets);

    // Without the field nothing is sent either.
    view->setEditable(false);
    // The field is gone and not just disabled, so metaReturnPressed() must also cope with having
    // no field to read.
    EXPECT_EQ(view->styleField(), nullptr);
    view->metaReturnPressed();
    EXPECT_EQ(m_session->requests(kSetMetaTag), sets);
}

TEST_F(ProjectHeaderTest, ResultsOfAHeaderThatWentReachNobody)
{
    ASSERT_TRUE(m_client->uploadFile(
        m_client->remoteProjectFolderById(quint64(m_ids.own)) + QStringLiteral("/Header Song.wav"),
        bytesOf(wave("pending.wav"))));
    // The transfer thread waits in the gate: the header's fetch stays pending.
    m_gate.hold();
    // Queued before the header exists, so the header's fetch lines up behind it.
    m_client->queueDownload(QStringLiteral("no-such-folder/none.wav"),
                            QDir(testHome()).filePath(QStringLiteral("gate.wav")), &m_gate);
    // Waits until the transfer thread has really reached the gate. Only then is it certain that
    // the fetch cannot finish before the header is destroyed.
    ASSERT_TRUE(spinUntil([this] { return m_gate.told(); }));
    header(m_ids.own);
    m_header.reset();
    m_gate.release();
    const QString local = m_client->localProjectFolderById(quint64(m_ids.own)) + QStringLiteral("/Header Song.wav");
    // The fetch is not cancelled with its header: the file still arrives, and only the notice
    // about it has no receiver any more.
    EXPECT_TRUE(spinUntil([&] { return QFileInfo::exists(local); }));
    // The gate's next pass comes after the fetch's result was handed on.
    finishedUploads();
    // Delivers results still posted to this thread. There is no value to check; the test passes if
    // nothing reaches for the destroyed header.
    QCoreApplication::processEvents();
}

TEST_F(ProjectHeaderTest, TheOwnersStyleReachesTheServiceAndBothViews)
{
    CovaProjectHeaderView* view = header(m_ids.own);
    m_profile = std::make_unique<CovaProjectProfileView>(nullptr, m_client.get(), 0);
    ZuMediaProjectProperties* record = m_client->cloudProjectById(quint64(m_ids.own));
    ASSERT_NE(record, nullptr);
    // This profile view was built for no project, so the record is handed to it directly.
    m_profile->projectPropertiesChanged(record);
    ASSERT_NE(view->styleField(), nullptr);
    EXPECT_EQ(view->styleField()->text(), QStringLiteral("Rock"));
    EXPECT_EQ(view->styleField()->placeholderText(), QStringLiteral("Style (Pop, World)"));

    // An unchanged Return sends nothing.
    const int sets = m_session->requests(kSetMetaTag);
    view->metaReturnPressed();
    EXPECT_EQ(m_session->requests(kSetMetaTag), sets);

    view->styleField()->setText(QStringLiteral("Pop"));
    view->metaReturnPressed();
    EXPECT_EQ(m_session->requests(kSetMetaTag), sets + 1);
    EXPECT_EQ(storedValue(m_ids.own, QStringLiteral("style")), QStringLiteral("Pop"));
    // All keys are stored in one text, so saving the style must carry the tempo along instead of
    // replacing the whole text with the one edited key.
    EXPECT_EQ(storedValue(m_ids.own, QStringLiteral("tempo")), QStringLiteral("120"));

    // Both views show it once rebuilt.
    m_profile->projectPropertiesChanged(m_client->cloudProjectById(quint64(m_ids.own)));
    QStringList profileTexts;
    // A field without an edit is listed with nothing after the equals sign, so a failing check
    // prints the complete set of fields.
    for (const CovaMetaView::Field& field : m_profile->fields())
        profileTexts << field.key + QLatin1Char('=') + (field.edit ? field.edit->text() : QString());
    EXPECT_TRUE(profileTexts.contains(QStringLiteral("style=Pop"))) << profileTexts.join(QLatin1Char(',')).toStdString();
    view->showProject(quint64(m_ids.own));
    EXPECT_EQ(view->styleField()->text(), QStringLiteral("Pop"));

    // The profile's edit keeps the rest too.
    for (const CovaMetaView::Field& field : m_profile->fields()) {
        if (field.key == QLatin1String("style") && field.edit)
            field.edit->setText(QStringLiteral("World"));
    }
    m_profile->updateMetas();
    EXPECT_EQ(storedValue(m_ids.own, QStringLiteral("style")), QStringLiteral("World"));
    EXPECT_EQ(storedValue(m_ids.own, QStringLiteral("tempo")), QStringLiteral("120"));
}

TEST_F(ProjectHeaderTest, TheProfileShowsNameOwnerAndStyle)
{
    m_profile = std::make_unique<CovaProjectProfileView>(nullptr, m_client.get(), 0);
    struct Case
    {
        qint64 id;
        QString name;
        QString owner;
        QString style;
        bool editable;
    };
    // Taken once before the loop: neither pass may send anything, so the same number holds after
    // both.
    const int sets = m_session->requests(kSetMetaTag);
    // Bob's project was added without a profile, which is why its style is expected to be empty.
    for (const Case& c : {Case{m_ids.own, kHeaderSong, kAlice, QStringLiteral("Rock"), true},
                          Case{m_ids.bobs, kBobsSong, kBob, QString(), false}}) {
        SCOPED_TRACE(c.id);
        m_profile->projectPropertiesChanged(m_client->cloudProjectById(quint64(c.id)));
        QStringList captions;
        for (QLabel* label : m_profile->contentFrame()->findChildren<QLabel*>())
            captions << label->text();
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Project Name"), QStringLiteral("Project Owner"),
                                         QStringLiteral("Style")}));
        const QList<ZuQLineEdit*> edits = m_profile->contentFrame()->findChildren<ZuQLineEdit*>();
        // Has to stop the test on a wrong count, because the at() calls below require three edits.
        // They rely on creation order: name, owner, style.
        ASSERT_EQ(edits.size(), 3);
        EXPECT_EQ(edits.at(0)->text(), c.name);
        EXPECT_EQ(edits.at(1)->text(), c.owner);
        EXPECT_EQ(edits.at(2)->text(), c.style);
        for (ZuQLineEdit* edit : edits)
            EXPECT_EQ(edit->isEnabled(), c.editable);
        // Name and owner have no key; a friend's project stores nothing.
        edits.at(0)->setText(QStringLiteral("Renamed"));
        // Alice's style stays untouched here, as changing it would rightly send a request. For
        // bob's project even a changed style must send nothing.
        if (!c.editable)
            edits.at(2)->setText(QStringLiteral("Jazz"));
        m_profile->updateMetas();
        EXPECT_EQ(m_session->requests(kSetMetaTag), sets);
    }
    m_profile->projectPropertiesChanged(nullptr);
    // No event loop runs in between, so the fields must have left the frame within the call
    // itself.
    EXPECT_TRUE(m_profile->contentFrame()->findChildren<ZuQLineEdit*>().isEmpty());
}

} // namespace
