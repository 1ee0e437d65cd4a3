// The "USER" page against the local cloud service: the user header with its
// reference and "skills" field, and the page's log-in and register states.
#include "audio/zutestwave.h"
#include "support/cloudclienttest.h"
#include "support/testboxes.h"
#include "support/testenv.h"
#include "support/testwait.h"

#include "audio/files/zuaudiofile.h"
#include "audio/zuaudiofileplayer.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "controls/qguibutton.h"
#include "controls/qguilabel.h"
#include "controls/zuguipanel.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covaaccountview.h"
#include "cova/shell/covaaudioreference.h"
#include "cova/shell/covaregisterview.h"
#include "cova/shell/covauserheaderview.h"
#include "cova/shell/covauserprofileview.h"
#include "cova/shell/covausertabview.h"
#include "framework/qguivalue.h"
#include "framework/zusettingsstore.h"
#include "views/zuaudiofileminiplayer.h"
#include "views/zuguimovie.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

// Runs the header view on its own, and then inside the whole page, with a client logged in to the
// session's service. The fixture puts alice's meta back into the store before each test. After
// that a test either calls header() or builds m_page itself, and both views borrow the client that
// the base fixture owns. The tests call slots, set fields or click, then read the result from the
// widgets, from the client's values and from the service's store.
const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
constexpr double kWaveRate = 1000.0;

class UserTabTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the next line could use a session that was never set.
        if (HasFatalFailure())
            return;
        // One test writes new skills into this user's meta. Setting it here makes the result
        // independent of the order in which the tests run.
        ASSERT_TRUE(m_session->service().store().setMeta(m_session->userId(kAlice), CloudSession::aliceMeta()));
    }

    void TearDown() override
    {
        // The views hold the client as a raw pointer, so they go before the base class tears the
        // client down.
        m_header.reset();
        m_page.reset();
        CloudClientTest::TearDown();
    }

    // Replaces the header of an earlier call. The pointer returned stays owned by m_header and is
    // good until the next call or TearDown.
    CovaUserHeaderView* header(quint64 userId, bool editable)
    {
        m_header = std::make_unique<CovaUserHeaderView>(nullptr, m_client.get(), userId);
        m_header->setEditable(editable);
        return m_header.get();
    }

    quint64 id(const QString& name) const { return quint64(m_session->userId(name)); }

    // Needs a header that currently has a mini player. An empty string means that the player holds
    // no file.
    QString loadedFile() const
    {
        ZuAudioFile* file = m_header->miniPlayer()->player()->audioFile();
        return file ? file->fileName() : QString();
    }

    // A WAV file of exactly this many bytes: a coded wave, padded at its end.
    QString waveOfBytes(const char* name, qint64 bytes)
    {
        const QString path = QDir(testHome()).filePath(QLatin1String(name));
        // Two probes with one and two frames give the frame size as their difference, and the rest
        // of the first is the fixed part. If they measured 46 and 48 bytes, a frame would take 2
        // and the fixed part 44. A target of 30,000,001 bytes then gives 14,999,978 frames, which
        // is 30,000,000 bytes, and one byte of padding.
        const QString probe = QDir(testHome()).filePath(QStringLiteral("probe.wav"));
        EXPECT_TRUE(writeCodedWave(probe, 1, 1, kWaveRate));
        const qint64 one = QFileInfo(probe).size();
        EXPECT_TRUE(writeCodedWave(probe, 1, 2, kWaveRate));
        const qint64 perFrame = QFileInfo(probe).size() - one;
        // The division rounds down, so the wave never exceeds the target and the padding below is
        // shorter than one frame.
        const qint64 frames = (bytes - (one - perFrame)) / perFrame;
        EXPECT_TRUE(writeCodedWave(path, 1, frames, kWaveRate));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(int(bytes - file.size()), '\0'));
        // Closing flushes the appended bytes, so that the size read next counts them.
        file.close();
        EXPECT_EQ(QFileInfo(path).size(), bytes);
        return path;
    }

    // Reads the service's own store rather than asking the client, so it shows what really arrived
    // there.
    QString storedMeta()
    {
        CloudUser user;
        EXPECT_TRUE(m_session->service().store().user(m_session->userId(kAlice), &user));
        return user.meta;
    }

    std::unique_ptr<CovaUserHeaderView> m_header;
    std::unique_ptr<CovaUserTabView> m_page;
};

TEST_F(UserTabTest, HeaderShowsTheUserAndEditsOnlyTheSkills)
{
    ASSERT_TRUE(logIn(m_client.get(), kAlice));
    CovaUserHeaderView* view = header(id(kAlice), true);
    ASSERT_NE(view->metaField(), nullptr);
    EXPECT_EQ(view->nameLabel()->text(), kAlice);
    // Plain text keeps a user name with markup characters from being rendered as rich text.
    EXPECT_EQ(view->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(view->metaField()->isEnabled());
    EXPECT_EQ(view->metaField()->placeholderText(), QStringLiteral("Talents (Guitar, Producer)"));
    // The stored profile is no one-line text: only its "skills" value shows.
    EXPECT_TRUE(view->metaField()->text().isEmpty());

    view->metaField()->setText(QStringLiteral("Drums"));
    // Setting the text sends no return key, so the slot that stores the field is called by hand.
    view->metaReturnPressed();
    const QString stored = storedMeta();
    EXPECT_TRUE(stored.contains(QStringLiteral("Drums"))) << stored.toStdString();
    // The city was in the meta before the edit. Finding it still there shows that only the skills
    // were exchanged, not the whole profile.
    EXPECT_TRUE(stored.contains(QLatin1String(CloudSession::kAliceCity))) << stored.toStdString();

    // Another user: the name as it is, the field disabled.
    view->showUser(id(kBob));
    ASSERT_NE(view->metaField(), nullptr);
    EXPECT_EQ(view->nameLabel()->text(), kBob);
    // The view is still set to editable, so it is the user shown, not the flag, that disables the
    // field.
    EXPECT_FALSE(view->metaField()->isEnabled());
    EXPECT_EQ(view->metaField()->placeholderText(), QStringLiteral("(No Information)"));
    EXPECT_TRUE(view->metaField()->text().isEmpty());
    EXPECT_FALSE(view->miniPlayer()->canSelectFile);

    // Nobody, or logged out: only the background.
    view->showUser(0);
    EXPECT_EQ(view->content(), nullptr);
    m_client->logout();
    // The id is valid this time, so the missing content comes from the log-out alone.
    view->showUser(id(kAlice));
    EXPECT_EQ(view->content(), nullptr);
}

TEST_F(UserTabTest, SettingTheSameFormDoesNotRebuild)
{
    ASSERT_TRUE(logIn(m_client.get(), kAlice));
    CovaUserHeaderView* view = header(id(kAlice), false);
    QWidget* content = view->content();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(view->metaField(), nullptr);
    // The header is divided in thirds: the player takes two without the field and one with it,
    // less 8 pixels. A width of 600 would give 392 and then 192.
    const int m = view->width() / 3;
    EXPECT_EQ(view->miniPlayer()->width(), 2 * m - 8);
    view->setEditable(false);
    EXPECT_EQ(view->content(), content);
    view->setEditable(true);
    // The old content is compared by address only, as the rebuild may already have deleted it.
    EXPECT_NE(view->content(), content);
    EXPECT_NE(view->metaField(), nullptr);
    EXPECT_EQ(view->miniPlayer()->width(), m - 8);
}

TEST_F(UserTabTest, TheReferenceMayBeThirtyMillionBytes)
{
    ASSERT_TRUE(logIn(m_client.get(), kAlice));
    const QString target = CovaAudioReference::localFile(m_client.get(), 0);
    ASSERT_FALSE(target.isEmpty());
    // A file left from an earlier run could satisfy the checks below without anything being
    // copied.
    QFile::remove(target);
    CovaUserHeaderView* view = header(id(kAlice), true);

    const QString accepted = waveOfBytes("accepted.wav", CovaUserHeaderView::kMaxReferenceBytes);
    view->miniPlayer()->player()->setAudioFile(accepted);
    // The player ends up with the local reference file, not with the file that was chosen.
    EXPECT_EQ(loadedFile(), target);
    EXPECT_EQ(QFileInfo(target).size(), CovaUserHeaderView::kMaxReferenceBytes);
    EXPECT_TRUE(shownBoxes().isEmpty());

    const QString refused = waveOfBytes("refused.wav", CovaUserHeaderView::kMaxReferenceBytes + 1);
    // The answer is queued first, because the box opens inside the setAudioFile call.
    answerNextBox(QMessageBox::Ok);
    view->miniPlayer()->player()->setAudioFile(refused);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().at(0).title, QStringLiteral("Set Audio File"));
    EXPECT_EQ(shownBoxes().at(0).text, QStringLiteral("This audio file is too large. A maximum of 30 MB is allowed."));
    EXPECT_EQ(loadedFile(), target);
    // The size on disk is checked as well as the loaded name: a refused file must not overwrite
    // the reference accepted before.
    EXPECT_EQ(QFileInfo(target).size(), CovaUserHeaderView::kMaxReferenceBytes);
}

TEST_F(UserTabTest, ATransferForAUserNoLongerShownChangesNothing)
{
    ASSERT_TRUE(logIn(m_client.get(), kAlice));
    const QString aliceReference = CovaAudioReference::localFile(m_client.get(), 0);
    // The folder may not exist yet, and the wave could then not be written.
    QDir().mkpath(QFileInfo(aliceReference).path());
    ASSERT_TRUE(writeCodedWave(aliceReference, 1, 100, kWaveRate));
    CovaUserHeaderView* view = header(id(kAlice), true);
    view->showUser(id(kBob));
    const QString bobFile = loadedFile();

    // As the transfer thread tells it, after the switch.
    view->fileTransferred(QStringLiteral("u1_alice/alice.wav"), aliceReference, false, QString());
    // Delivers whatever the call may have queued, so that a late change would show up in the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->isDownloaded());
    EXPECT_EQ(loadedFile(), bobFile);

    // The shown user's own result still counts.
    view->showUser(id(kAlice));
    view->fileTransferred(QStringLiteral("u1_alice/alice.wav"), aliceReference, false, QString());
    // The result may take effect only through the event loop, hence the wait instead of a direct
    // check.
    EXPECT_TRUE(spinUntil([view] { return view->isDownloaded(); }));
}

TEST_F(UserTabTest, LoggingInThroughTheToolStripShowsTheAccount)
{
    m_page = std::make_unique<CovaUserTabView>(nullptr, m_client.get());
    m_page->show();
    ASSERT_NE(m_page->registerView(), nullptr);
    EXPECT_FALSE(m_page->registerView()->isHidden());
    EXPECT_TRUE(m_page->accountView()->isHidden());
    EXPECT_EQ(m_page->registerView()->height(), 578 - 22);
    EXPECT_EQ(m_page->headerView()->x(), m_page->tabSwitch()->width() + 4);

    m_page->registerView()->nameField()->setText(kAlice);
    m_page->registerView()->passwordField()->setText(CloudSession::password(kAlice));
    auto* login = qobject_cast<QGuiButton*>(m_page->toolStrip()->itemWidgets().value(0));
    ASSERT_NE(login, nullptr);
    // A click on a disabled button does nothing, so this separates a button that was never enabled
    // from a log-in that failed.
    ASSERT_TRUE(login->isEnabled());
    QTest::mouseClick(login, Qt::LeftButton);
    ASSERT_TRUE(m_client->isLoggedIn());
    // The client is logged in as soon as the click returns, but the header's content may follow
    // later.
    ASSERT_TRUE(spinUntil([this] { return m_page->headerView()->content() != nullptr; }));

    EXPECT_TRUE(m_page->registerView()->isHidden());
    EXPECT_FALSE(m_page->accountView()->isHidden());
    EXPECT_EQ(m_page->accountView()->nameLabel()->labelText(), kAlice);
    EXPECT_EQ(m_page->headerView()->shownUser(), id(kAlice));
    EXPECT_EQ(m_page->headerView()->nameLabel()->text(), kAlice);
    EXPECT_EQ(m_page->profileView()->userId(), id(kAlice));
    // The value acts as a push button: it is back at zero once the log-in is done.
    EXPECT_EQ(m_client->valueById(ZuMediaProjectClient::kLogin)->value(), 0.0);

    m_client->logout();
    EXPECT_FALSE(m_page->registerView()->isHidden());
    EXPECT_EQ(m_page->headerView()->shownUser(), 0u);
    EXPECT_EQ(m_page->profileView()->userId(), 0u);
}

TEST_F(UserTabTest, TheRegisterTabShowsTheAccountFields)
{
    m_page = std::make_unique<CovaUserTabView>(nullptr, m_client.get());
    CovaRegisterView* panel = m_page->registerView();
    // The page is not shown in this test. isHidden answers for the field itself, while isVisible
    // would be false for every field.
    EXPECT_TRUE(panel->emailField()->isHidden());
    m_page->tabSwitch()->setCurrentIndex(1);
    EXPECT_GE(m_client->valueById(ZuMediaProjectClient::kMe)->value(), 0.5);
    for (ZuQLineEdit* field : {panel->repasswordField(), panel->emailField(), panel->reemailField(),
                               panel->talentsField()})
        EXPECT_FALSE(field->isHidden());
    QGuiValue* create = m_client->valueById(ZuMediaProjectClient::kCreateUser);
    panel->nameField()->setText(QStringLiteral("frank"));
    panel->passwordField()->setText(QStringLiteral("secret1"));
    panel->repasswordField()->setText(QStringLiteral("secret1"));
    panel->emailField()->setText(QStringLiteral("f@x."));
    // Only the repeated address is missing here, so the next entry alone decides. The talents stay
    // empty throughout and are not required.
    EXPECT_FALSE(create->isEnabled());
    panel->reemailField()->setText(QStringLiteral("f@x."));
    EXPECT_TRUE(create->isEnabled());
    m_page->tabSwitch()->setCurrentIndex(0);
    EXPECT_TRUE(panel->emailField()->isHidden());
    // The fields are still filled in. Leaving the register tab is enough to switch the value off.
    EXPECT_FALSE(create->isEnabled());
}

} // namespace
