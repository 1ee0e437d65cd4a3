// The "Profile" page against the local cloud service: the metadata views,
// the own profile editor with its audio reference, the account statistics,
// and transfer results that arrive from another thread or after the page
// went.
#include "audio/zutestaudiosys.h"
#include "audio/zutestwave.h"
#include "support/cloudsession.h"
#include "support/testboxes.h"
#include "support/testenv.h"
#include "support/testwait.h"
#include "support/transfermarker.h"

#include "audio/files/zuaudiofile.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudioport.h"
#include "audio/zutransport.h"
#include "audio/zuaudiofileplayer.h"
#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudrequestlog.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covaaudioreference.h"
#include "cova/shell/covaprofileuserstatsview.h"
#include "cova/shell/covaprofileuserview.h"
#include "cova/shell/covaprofileview.h"
#include "cova/shell/covatransferrelay.h"
#include "cova/shell/covauserprofileview.h"
#include "views/zuaudiofileminiplayer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <memory>
#include <sys/resource.h>
#include <thread>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
// The numeric request codes are turned into log text by requestTag; tests count or search for that
// text instead of the bare number.
constexpr int kRequestSetMeta = 18;
constexpr int kRequestQuota = 49;
// The size each half gets on a 968 by 616 page: 469 for the editor, a gap of 30, then 469 for the
// statistics, as TheProfilePageHoldsBothHalves checks.
constexpr int kEditorWidth = 469;
constexpr int kEditorHeight = 616;
// Short references: a low rate keeps the files small.
constexpr double kWaveRate = 1000.0;

// Each test starts logged in as alice with known metadata and without an audio reference, and
// holds a count of the uploads made so far. The helpers look at the service's store and log
// directly, so an expectation does not rest on what the client believes it sent. Views are owned
// here and take a raw pointer to the client, so they must go before it.
class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = CloudSession::instance();
        ASSERT_NE(m_session, nullptr);
        // The metadata is stored before the log-in because the log-in reply carries the profile;
        // set afterwards, the client would still show what an earlier test left.
        ASSERT_TRUE(store().setMeta(m_session->userId(kAlice), CloudSession::aliceMeta()));
        m_client = m_session->makeClient();
        ASSERT_TRUE(logIn(m_client.get(), kAlice));
        // No reference from an earlier test, here or on the service.
        QFile::remove(CovaAudioReference::localFile(m_client.get(), 0));
        // Needs the logged-in client, which supplies the user's folder name. A leftover WAV would
        // be downloaded on show and spoil the tests that expect no reference.
        for (const QString& path : store().pathsBelow(m_client->userFolderName(0, QString()))) {
            if (path.endsWith(QLatin1String(".wav")))
                store().removeFile(path);
        }
        // Taken last, once the client can queue transfers. The log is not cleared here and may
        // hold uploads of earlier tests, so tests compare against this number and not against
        // zero.
        m_uploadsBefore = finishedUploads();
    }

    // Runs even when an assertion in SetUp failed, hence the check for a null client. The marker
    // is released first, since a transfer thread still held there would block the rest; then the
    // views go, and the client they point to goes last.
    void TearDown() override
    {
        m_marker.release();
        m_userView.reset();
        m_editor.reset();
        if (m_client && m_client->isLoggedIn())
            m_client->logout();
        m_client.reset();
    }

    // A transfer of a file the service does not have, told to the marker.
    void queueMarker()
    {
        // Reset before queueing, so that told() speaks of this transfer and not of the one before.
        m_marker.reset();
        m_client->queueDownload(m_client->userFolderName(0, QString()) + QStringLiteral("/no-such-file.wav"),
                                QDir(testHome()).filePath(QStringLiteral("marker.wav")), &m_marker);
    }

    // Uploads through storage that ended so far; the transfers run in queue
    // order, so once the marker is told every earlier one has ended.
    int finishedUploads()
    {
        // A wait that times out is recorded as a failure, but the count is still returned, because
        // the fatal ASSERT macros cannot be used in a function that returns a value.
        queueMarker();
        EXPECT_TRUE(spinUntil([this] { return m_marker.told(); }));
        int count = 0;
        // The marker is a download and so adds nothing to the PUT count. The outcome of an entry
        // is not looked at: an upload counts once it is logged, whether it succeeded or not.
        for (const CloudRequestLog::Entry& entry : m_session->service().log().entries())
            count += entry.listener == QLatin1String("storage") && entry.request == QLatin1String("PUT") ? 1 : 0;
        return count;
    }

    CloudStore& store() { return m_session->service().store(); }

    int requests(int code)
    {
        return m_session->successes(m_client->requestTag(code));
    }

    // Reads the text from the service's store, so it shows what really arrived there. An unknown
    // user fails the test and gives the text of a default record.
    QString storedMeta(const QString& name)
    {
        CloudUser user;
        EXPECT_TRUE(store().user(m_session->userId(name), &user));
        return user.meta;
    }

    CovaUserProfileView* userView(quint64 userId)
    {
        // The new view is built before the old one is destroyed, and pointers from an earlier
        // call, including its fields, are dead afterwards. The same holds for editor().
        m_userView = std::make_unique<CovaUserProfileView>(nullptr, m_client.get(), userId);
        return m_userView.get();
    }

    CovaProfileUserView* editor()
    {
        m_editor = std::make_unique<CovaProfileUserView>(nullptr, m_client.get(), kEditorWidth, kEditorHeight);
        return m_editor.get();
    }

    // Searches the editable fields only, so null means either that the key is not offered for
    // editing or that the whole view is read-only.
    static ZuQLineEdit* fieldOf(CovaMetaView* view, const char* key)
    {
        for (const CovaMetaView::Field& field : view->fields()) {
            if (field.key == QLatin1String(key))
                return field.edit;
        }
        return nullptr;
    }

    // A mono WAV of the length in this test's folder.
    QString wave(const char* name, double seconds)
    {
        const QString path = QDir(testHome()).filePath(QLatin1String(name));
        // Adding 0.5 before the cast rounds to the nearest frame, so a product that falls just
        // short of a whole number loses none: 30.1 s at 1000 Hz gives 30100 frames.
        EXPECT_TRUE(writeCodedWave(path, 1, qint64(seconds * kWaveRate + 0.5), kWaveRate));
        return path;
    }

    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so comparisons are made against a wave the
        // test has just written.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString loadedFile(CovaProfileUserView* view)
    {
        // The empty string stands for a player without a file.
        ZuAudioFile* file = view->miniPlayer()->player()->audioFile();
        return file ? file->fileName() : QString();
    }

    // The editor takes the file through its folder button; a refused file
    // brings the warning.
    void choose(CovaProfileUserView* view, const QString& path, bool refused = false)
    {
        // The answers must be lined up before the action, which does not return until its dialogs
        // are answered. With refused set, two are shown: the file dialog and then the warning.
        answerNextOpenFile(path);
        if (refused)
            answerNextBox(QMessageBox::Ok);
        view->folderButtonAction();
    }

    CloudSession* m_session = nullptr;
    std::unique_ptr<ZuMediaProjectClient> m_client;
    TransferMarker m_marker;
    int m_uploadsBefore = 0;
    std::unique_ptr<CovaUserProfileView> m_userView;
    std::unique_ptr<CovaProfileUserView> m_editor;
};

// Metadata views.

TEST_F(ProfileTest, ReturnInAnUnchangedFieldSendsNothing)
{
    CovaUserProfileView* view = userView(m_client->userId());
    ZuQLineEdit* skills = fieldOf(view, "skills");
    ASSERT_NE(skills, nullptr);
    // The stored metadata has a city, but this view offers no field for it. A save from here
    // therefore has to carry the city along, which the next test checks.
    EXPECT_EQ(fieldOf(view, "city"), nullptr);
    const int before = requests(kRequestSetMeta);
    QTest::keyClick(skills, Qt::Key_Return);
    EXPECT_EQ(requests(kRequestSetMeta), before);
}

// Both ways out of an edit must save it once: hiding the view, and logging out, where the request
// has to go while the session still stands.
TEST_F(ProfileTest, AnEditIsSentOnceOnHideOrBeforeTheLogOut)
{
    for (const bool logOut : {false, true}) {
        SCOPED_TRACE(logOut ? "log-out" : "hide");
        CovaUserProfileView* view = userView(m_client->userId());
        view->show();
        ZuQLineEdit* skills = fieldOf(view, "skills");
        ASSERT_NE(skills, nullptr);
        // The texts differ because the second round starts from what the first one stored; the
        // same text again would be no change and nothing would be sent.
        const QString skill = logOut ? QStringLiteral("Producing") : QStringLiteral("Mastering");
        skills->setText(skill);
        const int before = requests(kRequestSetMeta);
        if (logOut) {
            // Clearing the log leaves only the requests of this log-out, so their order can be
            // read by index and the count below is 1 instead of before + 1.
            m_session->service().log().clear();
            m_client->logout();
            QStringList order;
            for (const CloudRequestLog::Entry& entry : m_session->service().log().entries())
                order << entry.request;
            const int saved = order.indexOf(m_client->requestTag(kRequestSetMeta));
            // indexOf gives -1 for a missing entry, which would pass as earlier than the log-out;
            // this check rules that out.
            EXPECT_GE(saved, 0);
            EXPECT_LT(saved, order.indexOf(QStringLiteral("logout")));
            // Lets events already queued by the log-out run, so that a late second save would show
            // up in the count after the hide.
            spinFor(0);
            view->hide();
            EXPECT_EQ(m_session->successes(m_client->requestTag(kRequestSetMeta)), 1);
        } else {
            view->hide();
            EXPECT_EQ(requests(kRequestSetMeta), before + 1);
            // Showing and hiding again without an edit must not repeat the save.
            view->show();
            view->hide();
            EXPECT_EQ(requests(kRequestSetMeta), before + 1);
        }
        CovaMetaData reader;
        reader.setMetaText(storedMeta(kAlice));
        EXPECT_EQ(reader.metaValue(QStringLiteral("skills")), skill);
        EXPECT_EQ(reader.metaValue(QStringLiteral("city")), QLatin1String(CloudSession::kAliceCity));
    }
}

TEST_F(ProfileTest, NobodyShowsAnEmptyFrameAndLoggedOutSaysSo)
{
    CovaUserProfileView* view = userView(0);
    EXPECT_TRUE(view->contentFrame()->findChildren<QWidget*>().isEmpty());
    m_client->logout();
    // The label may appear only after events have run. The result of the wait is not checked,
    // since the size assertion below fails if it never came.
    spinUntil([view] { return !view->contentFrame()->findChildren<QLabel*>().isEmpty(); });
    const QList<QLabel*> labels = view->contentFrame()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->text(), QStringLiteral("Not logged in"));
}

TEST_F(ProfileTest, ServiceTextsShowPlainWithoutForbiddenCharacters)
{
    ASSERT_TRUE(store().setMeta(m_session->userId(kAlice),
                                QStringLiteral("{meta}{band}Rock @amp; Roll{/band}{about}{b}x{/b}{/about}{/meta}")));
    // The log-in reply carries the profile.
    m_client->logout();
    ASSERT_TRUE(logIn(m_client.get(), kAlice));
    CovaUserProfileView* view = userView(m_client->userId());
    // The escaped character is dropped and not decoded, and the blanks on both sides of it stay,
    // hence two spaces. In the next field the inner tags go and their content remains.
    EXPECT_EQ(fieldOf(view, "band")->text(), QStringLiteral("Rock  Roll"));
    EXPECT_EQ(fieldOf(view, "about")->text(), QStringLiteral("x"));
}

// The values still appear in line edits, but these are disabled and not listed in fields(), so
// nothing in the view can lead to a save.
TEST_F(ProfileTest, AnotherUsersProfileIsReadOnly)
{
    CovaUserProfileView* view = userView(m_session->userId(QLatin1String(CloudSession::kBob)));
    EXPECT_TRUE(view->fields().isEmpty());
    const QList<ZuQLineEdit*> edits = view->contentFrame()->findChildren<ZuQLineEdit*>();
    ASSERT_EQ(edits.size(), 7);
    for (ZuQLineEdit* edit : edits)
        EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edits.first()->text(), QLatin1String(CloudSession::kBob));
}

// The own profile editor.

TEST_F(ProfileTest, SavingSendsChangesOnceAndKeepsTheCity)
{
    QStringList messages;
    // Each message is kept as its type number followed by its text, so the filter below checks
    // both at once.
    QObject::connect(m_client.get(), &ZuMediaProjectClient::newUserMessage, m_client.get(),
                     [&messages](const QString& text, int type) { messages << QStringLiteral("%1 %2").arg(type).arg(text); });
    CovaProfileUserView* view = editor();
    view->show();
    EXPECT_EQ(view->cityField()->text(), QLatin1String(CloudSession::kAliceCity));
    const int before = requests(kRequestSetMeta);
    // Nothing was edited yet, so the click must not reach the service.
    view->saveProfileClicked();
    EXPECT_EQ(requests(kRequestSetMeta), before);

    // An emptied city does not erase the stored one. Of the three edits only skills and about
    // change the metadata, and the forbidden character in about is stored as a blank.
    view->cityField()->clear();
    view->skillsField()->setText(QStringLiteral("Singing"));
    view->aboutEditor()->setPlainText(QStringLiteral("a<b"));
    view->saveProfileClicked();
    // The second click finds the fields equal to what was just saved and sends nothing, so one
    // request and one message are expected for both.
    view->saveProfileClicked();
    EXPECT_EQ(requests(kRequestSetMeta), before + 1);
    EXPECT_EQ(messages.filter(QStringLiteral("1 Profile saved.")).size(), 1);
    CovaMetaData reader;
    reader.setMetaText(storedMeta(kAlice));
    EXPECT_EQ(reader.metaValue(QStringLiteral("city")), QLatin1String(CloudSession::kAliceCity));
    EXPECT_EQ(reader.metaValue(QStringLiteral("skills")), QStringLiteral("Singing"));
    EXPECT_EQ(reader.metaValue(QStringLiteral("about")), QStringLiteral("a b"));

    // Logged out, the fields empty and nothing is sent.
    m_client->logout();
    EXPECT_TRUE(view->skillsField()->text().isEmpty());
    view->saveProfileClicked();
    EXPECT_EQ(requests(kRequestSetMeta), before + 1);
}

// The limit includes its end: 30.0 s, or 30000 frames, is taken, and 30.1 s is refused. After a
// refusal the earlier reference stays loaded and its file keeps its bytes.
TEST_F(ProfileTest, ReferenceLengthIsLimited)
{
    CovaProfileUserView* view = editor();
    view->show();
    const QString target = CovaAudioReference::localFile(m_client.get(), 0);
    ASSERT_FALSE(target.isEmpty());
    const QString remote = CovaAudioReference::remoteFile(m_client.get(), 0, QString());
    EXPECT_EQ(remote, m_client->userFolderName(0, QString()) + QStringLiteral("/alice.wav"));

    const QString accepted = wave("accepted.wav", 30.0);
    choose(view, accepted);
    EXPECT_EQ(loadedFile(view), target);
    EXPECT_EQ(bytesOf(target), bytesOf(accepted));
    // finishedUploads waits for the transfer queue, so the new upload has ended before the remote
    // file is looked for.
    EXPECT_EQ(finishedUploads(), m_uploadsBefore + 1);
    EXPECT_TRUE(m_client->remoteFileExists(remote));

    const QString tooLong = wave("toolong.wav", 30.1);
    choose(view, tooLong, true);
    // File dialogs count as boxes too: one for the accepted file, one for the refused file, then
    // the warning.
    ASSERT_EQ(shownBoxes().size(), 3);
    EXPECT_EQ(shownBoxes().last().title, QStringLiteral("Set Audio File"));
    EXPECT_EQ(loadedFile(view), target);
    EXPECT_EQ(bytesOf(target), bytesOf(accepted));

    // The current reference again, under other path texts: nothing to
    // copy, delete or upload.
    const QString link = QDir(testHome()).filePath(QStringLiteral("reference-link.wav"));
    ASSERT_TRUE(QFile::link(target, link));
    for (const QString& same : {QFileInfo(target).path() + QStringLiteral("/./alice.wav"), link}) {
        choose(view, same);
        // The player keeps the path as it was chosen, although it leads to the reference itself.
        // Copying a file onto itself could destroy it, so the bytes are compared in each round.
        EXPECT_EQ(loadedFile(view), same);
        EXPECT_EQ(bytesOf(target), bytesOf(accepted));
        EXPECT_EQ(finishedUploads(), m_uploadsBefore + 1);
    }
    QFile::remove(link);
}

// With no earlier reference to fall back on, a refusal must leave the player empty, and neither a
// local copy nor an upload may appear.
TEST_F(ProfileTest, ATooLongFirstReferenceLeavesNone)
{
    CovaProfileUserView* view = editor();
    view->show();
    choose(view, wave("first.wav", 30.1), true);
    EXPECT_EQ(loadedFile(view), QString());
    EXPECT_FALSE(QFile::exists(CovaAudioReference::localFile(m_client.get(), 0)));
    EXPECT_EQ(finishedUploads(), m_uploadsBefore);
}

TEST_F(ProfileTest, AFailedCopyKeepsTheOldReference)
{
    CovaProfileUserView* view = editor();
    view->show();
    const QString target = CovaAudioReference::localFile(m_client.get(), 0);
    const QString old = wave("old.wav", 2.0);
    choose(view, old);
    ASSERT_EQ(bytesOf(target), bytesOf(old));

    // Writes past a small size fail, for root too.
    const QString chosen = wave("new.wav", 3.0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the oversized write return an error
    // the code can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved value can be set again without privileges.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    choose(view, chosen);
    // The limit counts for the whole process, the local service included, so it is lifted before
    // anything else is checked, and before the signal handler returns.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(bytesOf(target), bytesOf(old));
    // The player still gets the chosen file from its own place. The one upload counted is that of
    // the old reference.
    EXPECT_EQ(loadedFile(view), chosen);
    EXPECT_EQ(finishedUploads(), m_uploadsBefore + 1);
    // The copy's own place is gone too.
    QStringList copies = QDir(QFileInfo(target).path()).entryList({QStringLiteral("alice.wav.*")}, QDir::Files);
    // The peak file beside the reference matches the pattern but is no leftover of the copy.
    copies.removeAll(QStringLiteral("alice.wav.peak"));
    EXPECT_EQ(copies, QStringList());
}

TEST_F(ProfileTest, AMissingReferenceIsDownloadedOnShow)
{
    const QString remote = CovaAudioReference::remoteFile(m_client.get(), 0, QString());
    const QString seeded = wave("seeded.wav", 1.0);
    // Puts the file on the service by a direct call, which the unchanged count at the end expects
    // not to be logged as a storage upload.
    ASSERT_TRUE(m_client->uploadFile(remote, bytesOf(seeded)));
    const QString local = CovaAudioReference::localFile(m_client.get(), 0);
    ASSERT_FALSE(QFile::exists(local));

    CovaProfileUserView* view = editor();
    view->show();
    ASSERT_TRUE(spinUntil([&] { return loadedFile(view) == local; }));
    EXPECT_EQ(bytesOf(local), bytesOf(seeded));
    // Loading the downloaded copy sends nothing back.
    EXPECT_EQ(finishedUploads(), m_uploadsBefore);
}

// A user name that is no clean path component gives no reference: nothing
// is copied, kept or sent.
TEST_F(ProfileTest, AnUnsafeNameGivesNoReference)
{
    ZuMediaProjectBuddy* own = m_client->buddyById(m_client->userId());
    ASSERT_NE(own, nullptr);
    // Changes only the client's own entry for the user; the account on the service is still alice.
    // The colon is what makes the name unfit as a path component.
    own->m_name = QStringLiteral("x:y");
    EXPECT_TRUE(CovaAudioReference::localFile(m_client.get(), 0).isEmpty());
    EXPECT_TRUE(CovaAudioReference::remoteFile(m_client.get(), 0, QString()).isEmpty());
    CovaProfileUserView* view = editor();
    view->show();
    const QString chosen = wave("unsafe.wav", 1.0);
    choose(view, chosen);
    EXPECT_EQ(loadedFile(view), chosen);
    EXPECT_EQ(finishedUploads(), m_uploadsBefore);
    EXPECT_TRUE(QDir(m_client->localUserFolder(QString())).entryList({QStringLiteral("*.wav")}, QDir::Files).isEmpty());
}

TEST_F(ProfileTest, TransferResultsReachTheViewOnlyWhileItLives)
{
    // The transfer thread waits in the marker: the view's download stays pending.
    m_marker.hold();
    // Queued before the editor is shown: transfers run in order, so the download that show()
    // starts has to wait behind the held marker.
    queueMarker();
    CovaProfileUserView* view = editor();
    view->show();
    QPointer<CovaTransferRelay> relay = view->transferRelay();
    ASSERT_FALSE(relay.isNull());
    EXPECT_EQ(relay->pendingTransfers(), 1);

    // While the view lives, a result from another thread is posted to it.
    const QString local = CovaAudioReference::localFile(m_client.get(), 0);
    // fileTransferred only reports a result, so the file it names is put in place by hand. The
    // copy succeeds because SetUp removed the local file, and QFile::copy does not overwrite.
    ASSERT_TRUE(QFile::copy(wave("posted.wav", 1.0), local));
    // Joined at once, so the view outlives the thread. The load itself happens later, when the
    // posted result is handled by the event loop in the wait below.
    std::thread([view, local] { view->fileTransferred(QString(), local, false, QString()); }).join();
    ASSERT_TRUE(spinUntil([&] { return loadedFile(view) == local; }));

    // The view goes with its download pending; the result reaches nobody
    // and the relay goes after it.
    m_editor.reset();
    // The pending download keeps the relay alive after its view; the QPointer turns null only when
    // the relay is deleted.
    ASSERT_FALSE(relay.isNull());
    m_marker.release();
    EXPECT_TRUE(spinUntil([&] { return relay.isNull(); }));
}

// The player plays through "Stereo Out" and leaves it before it goes.
TEST_F(ProfileTest, ThePlayerLeavesStereoOut)
{
    auto* transport = new ZuTransport;
    auto* audio = new ZuTestAudioSys;
    audio->loadBlankSettings();
    auto* mixer = new ZuAudioMixer(nullptr);
    // The output has to exist before the editor is built, because the player is expected among its
    // sources straight after construction.
    mixer->createDefaultOutput();
    ZuAudioChannel* output = mixer->defaultOutputChannel();
    ASSERT_NE(output, nullptr);
    ZuAudioFilePlayer* player = editor()->miniPlayer()->player();
    EXPECT_TRUE(output->ports().at(0)->sources().contains(player));
    EXPECT_TRUE(player->rewindOnStop());
    // The editor goes while the mixer still stands, so the empty source list can be seen; the
    // audio objects are then released in the reverse order of their creation.
    m_editor.reset();
    EXPECT_TRUE(output->ports().at(0)->sources().isEmpty());
    mixer->release();
    audio->close();
    audio->release();
    transport->release();
}

TEST_F(ProfileTest, DeletingTheAccountAsksFirst)
{
    // The store may outlive a single run of this test when it is repeated in one process, so each
    // run takes a new name: carol1, carol2 and so on. A separate account also keeps alice for the
    // other tests.
    static int serial = 0;
    const QString name = QStringLiteral("carol%1").arg(++serial);
    CloudUser user;
    user.name = name;
    user.email = name + QStringLiteral("@example.org");
    user.vendor = QStringLiteral("AWS");
    user.account = QStringLiteral("standard");
    // The store is handed the MD5 digest of the password as hex text, not the password itself.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(CloudSession::password(name).toUtf8(), QCryptographicHash::Md5).toHex());
    qint64 id = 0;
    ASSERT_EQ(store().addUser(user, digest, &id), CloudStore::Status::Ok);
    m_client->logout();
    ASSERT_TRUE(logIn(m_client.get(), name));
    CovaProfileUserView* view = editor();

    answerNextBox(QMessageBox::No);
    view->deleteAccountClicked();
    EXPECT_TRUE(m_client->isLoggedIn());
    EXPECT_TRUE(store().user(id, &user));

    // Two answers are needed now: Yes to the question and Ok to the final message. With the
    // earlier No that makes three boxes, so the message is at index 2.
    answerNextBox(QMessageBox::Yes);
    answerNextBox(QMessageBox::Ok);
    view->deleteAccountClicked();
    EXPECT_FALSE(store().user(id, &user));
    ASSERT_EQ(shownBoxes().size(), 3);
    EXPECT_EQ(shownBoxes().at(2).text, QStringLiteral("Your account has been deleted."));
}

// Account statistics.

class StatsTest : public ProfileTest
{
protected:
    CovaProfileUserStatsView* stats()
    {
        m_stats = std::make_unique<CovaProfileUserStatsView>(nullptr, m_client.get(), kEditorWidth, kEditorHeight);
        return m_stats.get();
    }
    void TearDown() override
    {
        // The statistics view also points to the client, which the base class destroys, so it has
        // to go first.
        m_stats.reset();
        ProfileTest::TearDown();
    }
    // Makes the view fill its labels again from what the client holds.
    static void showAgain(QWidget* view)
    {
        view->hide();
        view->show();
    }
    // Takes seconds, not days, and gives the date that far from now in the format of the view.
    static QString inDays(qint64 seconds)
    {
        return QDateTime::currentDateTime().addSecs(seconds).toString(CovaProfileUserStatsView::kDateFormat);
    }

    std::unique_ptr<CovaProfileUserStatsView> m_stats;
};

TEST_F(StatsTest, ShowsTheAccountAsTheServiceReportsIt)
{
    const int before = requests(kRequestQuota);
    CovaProfileUserStatsView* view = stats();
    EXPECT_TRUE(view->userNameLabel()->text().isEmpty());
    view->show();
    // The second show must use the quota already fetched; only one request is expected for both.
    showAgain(view);
    EXPECT_EQ(requests(kRequestQuota), before + 1);
    EXPECT_EQ(view->userNameLabel()->text(), kAlice);
    EXPECT_EQ(view->accountTypeLabel()->text(), QStringLiteral("Free"));
    const QString expiry = view->expirationLabel()->text();
    // 63072000 s are 730 days of 86400 s. The label was made a moment before this check, so if the
    // clock passed into a new minute in between, the text for 60 s less fits.
    EXPECT_TRUE(expiry == inDays(63072000) || expiry == inDays(63072000 - 60)) << expiry.toStdString();
    CloudUser user;
    ASSERT_TRUE(store().user(m_session->userId(kAlice), &user));
    EXPECT_EQ(view->memberSinceLabel()->text(),
              QDateTime::fromSecsSinceEpoch(user.created).toString(CovaProfileUserStatsView::kDateFormat));
}

TEST_F(StatsTest, QuotaTexts)
{
    // The largest value marks a remaining amount the service left out. Its text then stays empty,
    // which differs from a real 0, shown as "0.00 bytes".
    constexpr quint64 kMissing = std::numeric_limits<quint64>::max();
    // Units step by 1000, so 1500 reads 1.50 KB. The type follows timeLimited alone, while the
    // expiry needs a known remainSeconds: the last case is Premium without a date.
    const struct
    {
        const char* name;
        quint64 remainDownstream;
        quint64 downstream;
        quint64 remainStorage;
        quint64 storage;
        quint64 remainSeconds;
        bool timeLimited;
        const char* download;
        const char* webspace;
        const char* type;
        bool expiryShown;
    } cases[] = {
        {"units of 1000", 1500, 20000000000ULL, 2500000, 5000000, 86400, false, "1.50 KB of 20.00 GB",
         "2.50 MB of 5.00 MB", "Free", true},
        {"time limited", 0, 1000, 0, 0, 10 * 86400, true, "0.00 bytes of 1.00 KB", "0.00 bytes of 0.00 bytes",
         "Premium", true},
        {"remaining values left out", kMissing, 1000, kMissing, 1000, kMissing, true, "", "", "Premium", false},
    };
    CovaProfileUserStatsView* view = stats();
    view->show();
    ZuMediaProjectBuddy* user = m_client->quota(m_client->userId());
    ASSERT_NE(user, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The client's entry is changed in place. This works because showing the view again sends
        // no new quota request that would overwrite the values.
        ZuMediaProjectBuddy::Quota& quota = user->m_quota;
        quota.remainDownstream = c.remainDownstream;
        quota.downstream = c.downstream;
        quota.remainStorage = c.remainStorage;
        quota.storage = c.storage;
        quota.remainSeconds = c.remainSeconds;
        quota.secondsGiven = c.timeLimited;
        showAgain(view);
        EXPECT_EQ(view->downloadLabel()->text(), QLatin1String(c.download));
        EXPECT_EQ(view->webspaceLabel()->text(), QLatin1String(c.webspace));
        EXPECT_EQ(view->accountTypeLabel()->text(), QLatin1String(c.type));
        // The date is worked out only where one is expected; the missing value cast to qint64
        // would be -1.
        if (c.expiryShown) {
            const QString expiry = view->expirationLabel()->text();
            EXPECT_TRUE(expiry == inDays(qint64(c.remainSeconds)) || expiry == inDays(qint64(c.remainSeconds) - 60));
        } else {
            EXPECT_TRUE(view->expirationLabel()->text().isEmpty());
        }
    }
}

TEST_F(StatsTest, TheProfilePageHoldsBothHalves)
{
    CovaProfileView page(nullptr, m_client.get(), 968, 616);
    EXPECT_EQ(page.userView()->geometry(), QRect(0, 0, 469, 616));
    // The right half starts at 499, which is the 469 of the left half plus the gap of 30, and ends
    // at 968, the page's full width.
    EXPECT_EQ(page.statsView()->geometry(), QRect(499, 0, 469, 616));
}

} // namespace
