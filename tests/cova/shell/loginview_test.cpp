// The log-in page against the local cloud service: what it remembers and
// when, how it logs in, and the forgotten-password page it swaps in. The
// two pages are also drawn to build/snapshots/login.png and password.png.
#include "support/cloudclienttest.h"
#include "support/testenv.h"
#include "support/testwait.h"

#include "cloud/zumediaprojectclient.h"
#include "cloudrequestlog.h"
#include "cloudservice.h"
#include "controls/qguiimage.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuguicolorbutton.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covacredentials.h"
#include "cova/shell/covaloginview.h"
#include "cova/shell/covapasswordview.h"
#include "framework/imagepath.h"
#include "framework/zusettingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvanta::test;

namespace {

// Kept as QString because these names are typed into fields, compared with settings and used as
// keys of the password store.
const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);

// Opens the settings anew on each call. A key that is missing reads as an empty string, the same
// as a key with an empty value, so use hasSetting() where that difference matters.
QString setting(const char* key)
{
    return ZuSettingsStore::open()->value(QLatin1String(key)).toString();
}

bool hasSetting(const char* key)
{
    return ZuSettingsStore::open()->contains(QLatin1String(key));
}

class LoginViewTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        // An ASSERT that fails in the base's SetUp returns from that function alone, so the
        // failure has to be looked for here before the fixture is used.
        if (HasFatalFailure())
            return;
        // The drawn images and the password page take this size, and PagesAsDrawn checks fixed
        // pixel positions within it.
        m_window.resize(1024, 730);
    }

    void TearDown() override
    {
        // The page was built on a raw pointer to the base's client, so it has to go before the
        // base's teardown deals with that client.
        m_view.reset();
        CloudClientTest::TearDown();
    }

    // The fixture owns the page; the returned pointer is good until m_view is reset or replaced.
    // The new page is built before the assignment destroys an old one, so tests that need several
    // pages reset m_view first.
    CovaLoginView* makeView()
    {
        m_view = std::make_unique<CovaLoginView>(&m_window, m_client.get());
        return m_view.get();
    }

    // A log-in remembered from before: bob with his good password.
    void rememberBob()
    {
        // The flag stays on after this, so a page made afterwards starts with its box on.
        CovaCredentials::setSaved(true);
        CovaCredentials(m_client.get()).remember(kBob, CloudSession::password(kBob));
    }

    // Key clicks add to what a field holds, so it is cleared first. With an empty text this just
    // empties the field.
    void type(ZuQLineEdit* field, const QString& text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Runs what the page queued: its password fill, and what its close
    // left the keyring for later.
    static void runQueued() { QCoreApplication::processEvents(); }

    QWidget m_window;
    // Declared after m_window and so destroyed before it: the page leaves its parent's child list
    // first, and the window does not delete it a second time.
    std::unique_ptr<CovaLoginView> m_view;
};

TEST_F(LoginViewTest, FirstStartWritesFalseAndShowsNothing)
{
    ASSERT_FALSE(hasSetting("credentials/saved"));
    CovaLoginView* view = makeView();
    EXPECT_EQ(setting("credentials/saved"), QStringLiteral("false"));
    EXPECT_TRUE(view->userNameField()->text().isEmpty());
    EXPECT_TRUE(view->passwordField()->text().isEmpty());
    EXPECT_FALSE(view->saveCheckBox()->isDrawnOn());
    EXPECT_EQ(view->passwordField()->echoMode(), QLineEdit::Password);
    // The window is not shown, so no field has the keyboard. focusWidget() still tells which child
    // last asked for the focus.
    EXPECT_EQ(m_window.focusWidget(), view->userNameField());
}

// The page is made while nothing is remembered, so its box starts off. The pair is then put in
// behind its back and the flag set off again to match the box, so three clicks give true, false,
// true while bob's name and password stay as they were.
TEST_F(LoginViewTest, TheBoxWritesOnlyTheFlag)
{
    CovaLoginView* view = makeView();
    rememberBob();
    CovaCredentials::setSaved(false);
    for (const char* expected : {"true", "false", "true"}) {
        QTest::mouseClick(view->saveCheckBox(), Qt::LeftButton);
        EXPECT_EQ(setting("credentials/saved"), QLatin1String(expected));
        EXPECT_EQ(view->saveCheckBox()->isDrawnOn(), QLatin1String(expected) == QLatin1String("true"));
        EXPECT_EQ(setting("credentials/userName"), kBob);
        EXPECT_EQ(m_store->passwords().value(kBob), CloudSession::password(kBob));
    }
}

// Whatever happens, the remembered pair at the end is that of the last
// successful log-in, or nothing when the box is off.
TEST_F(LoginViewTest, RememberedPairAfterLogInAndClose)
{
    struct Case
    {
        const char* what;
        bool box;
        bool good; // the typed password is alice's
        bool emptyPasswordAtClose;
        const char* nameAfter;
        // The whole content of the store, not one entry: after alice's log-in with the box on,
        // bob's password must be gone too.
        QHash<QString, QString> storeAfter;
    };
    const QString alicePassword = CloudSession::password(kAlice);
    const QString bobPassword = CloudSession::password(kBob);
    const Case cases[] = {
        {"box on, logged in", true, true, false, "alice", {{kAlice, alicePassword}}},
        {"box on, failed", true, false, false, "bob", {{kBob, bobPassword}}},
        {"box off, logged in", false, true, false, "", {}},
        {"box off, failed", false, false, false, "", {}},
        {"box on, logged in, password emptied", true, true, true, "alice", {}},
        {"box on, failed, password emptied", true, false, true, "bob", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZuSettingsStore::open()->clear();
        m_store->clear();
        rememberBob();
        CovaLoginView* view = makeView();
        // The name is there once the page is made, but the password is filled by a queued call
        // that has to run before the fields are checked.
        runQueued();
        EXPECT_EQ(view->userNameField()->text(), kBob);
        EXPECT_EQ(view->passwordField()->text(), bobPassword);
        // rememberBob() left the flag on, so one click turns the box off.
        if (!c.box)
            QTest::mouseClick(view->saveCheckBox(), Qt::LeftButton);

        type(view->userNameField(), kAlice);
        type(view->passwordField(), c.good ? alicePassword : QStringLiteral("wrong-one"));
        QTest::mouseClick(view->logInButton(), Qt::LeftButton);
        ASSERT_EQ(m_client->isLoggedIn(), c.good);
        if (c.good) {
            EXPECT_EQ(setting("credentials/userName"), c.box ? kAlice : QString());
            m_client->logout();
            // Lets the refill after the log-out finish, so that it cannot land on top of what is
            // typed next.
            runQueued();
        }
        // After the log-out the page shows what is remembered; the user types on.
        type(view->userNameField(), QStringLiteral("carol"));
        type(view->passwordField(), c.emptyPasswordAtClose ? QString() : QStringLiteral("typed-later"));
        m_view.reset();
        // The close leaves its keyring work queued, so the store has its final content only after
        // this.
        runQueued();

        EXPECT_EQ(setting("credentials/userName"), QLatin1String(c.nameAfter));
        EXPECT_EQ(m_store->passwords(), c.storeAfter);
        // The password belongs in the credential store and must not reach the settings under this
        // key.
        EXPECT_FALSE(hasSetting("credentials/password"));
    }
}

TEST_F(LoginViewTest, LogOutRefillsTheFields)
{
    struct Case
    {
        bool box;
        const char* name;
        bool password;
    };
    for (const Case& c : {Case{true, "alice", true}, Case{false, "", false}}) {
        SCOPED_TRACE(c.box ? "box on" : "box off");
        ZuSettingsStore::open()->clear();
        m_store->clear();
        // Set before the page is made, which takes the state of its box from this flag.
        CovaCredentials::setSaved(c.box);
        CovaLoginView* view = makeView();
        type(view->userNameField(), kAlice);
        type(view->passwordField(), CloudSession::password(kAlice));
        QTest::keyClick(view->passwordField(), Qt::Key_Return);
        ASSERT_TRUE(m_client->isLoggedIn());
        // Text that differs from the remembered pair, so that the checks below can tell a refill
        // from fields left alone.
        type(view->userNameField(), QStringLiteral("scribble"));
        type(view->passwordField(), QStringLiteral("scribble"));
        m_client->logout();
        EXPECT_EQ(view->userNameField()->text(), QLatin1String(c.name));
        EXPECT_TRUE(view->passwordField()->text().isEmpty()) << "filled later, outside the client's signal";
        runQueued();
        EXPECT_EQ(view->passwordField()->text(), c.password ? CloudSession::password(kAlice) : QString());
        // Without this the next makeView() would close the old page late, under the next case's
        // settings.
        m_view.reset();
    }
}

TEST_F(LoginViewTest, WithoutKeyringNothingIsRemembered)
{
    // The plain base class stands for a machine without a keyring: the test expects it to keep no
    // password. It takes the place of the fixture's memory store, so m_store is not used in this
    // test.
    ZuCredentialStore::setInstance(std::make_unique<ZuCredentialStore>());
    CovaCredentials::setSaved(true);
    CovaLoginView* view = makeView();
    type(view->userNameField(), kAlice);
    type(view->passwordField(), CloudSession::password(kAlice));
    QTest::mouseClick(view->logInButton(), Qt::LeftButton);
    ASSERT_TRUE(m_client->isLoggedIn());
    m_client->logout();
    runQueued();
    EXPECT_EQ(view->userNameField()->text(), kAlice) << "the name is no secret";
    EXPECT_TRUE(view->passwordField()->text().isEmpty());
    m_view.reset();
    EXPECT_FALSE(hasSetting("credentials/password"));
    // Goes through every key, so a password written under some other name is found as well.
    const QStringList keys = ZuSettingsStore::open()->allKeys();
    for (const QString& key : keys)
        EXPECT_NE(ZuSettingsStore::open()->value(key).toString(), CloudSession::password(kAlice)) << key.toStdString();
}

// The keyring runs an event loop of its own while it answers, in which the
// page may close: the page waits on it neither inside the client's signal
// nor in its destructor, and looks that it is still there afterwards.
TEST_F(LoginViewTest, ASlowKeyringNeverWaitsInsideALogOutOrAClose)
{
    CovaCredentials::setSaved(true);
    CovaLoginView* view = makeView();
    // Gets the new page's own password fill out of the way, so that it is not taken for the
    // keyring read armed below.
    runQueued();
    type(view->userNameField(), kAlice);
    type(view->passwordField(), CloudSession::password(kAlice));
    QTest::keyClick(view->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(m_client->isLoggedIn());

    // The refill after a log-out: the page closes while the keyring reads.
    bool inLogOut = false;
    bool waitedInLogOut = false;
    // The callback runs while the store's next operation waits. It notes whether that happened
    // inside logout() and then destroys the page, as a user closing it at that moment would.
    m_store->waitNextRunning([&] {
        waitedInLogOut = inLogOut;
        m_view.reset();
    });
    inLogOut = true;
    m_client->logout();
    inLogOut = false;
    // The page still exists, so the callback has not run yet: the log-out only queued its read.
    ASSERT_NE(m_view, nullptr);
    runQueued();
    EXPECT_EQ(m_view, nullptr);
    EXPECT_FALSE(waitedInLogOut);
    // Closed before the password came back: it is still remembered.
    EXPECT_TRUE(m_store->passwords().contains(kAlice));

    // A close that forgets the password leaves the keyring for later.
    CovaCredentials::setSaved(false);
    makeView();
    runQueued();
    // Counting operations shows that the destructor does not call the keyring at all, whatever the
    // call's result would be.
    const int before = m_store->operations();
    m_view.reset();
    EXPECT_EQ(m_store->operations(), before);
    EXPECT_TRUE(m_store->passwords().contains(kAlice));
    // The removal runs although the page is gone. Qt drops calls queued to a destroyed object, so
    // this work must not be queued on the page itself.
    runQueued();
    EXPECT_FALSE(m_store->passwords().contains(kAlice));
}

TEST_F(LoginViewTest, LogInByButtonAndByReturnInEitherField)
{
    struct Case
    {
        const char* what;
        std::function<void(CovaLoginView*)> act;
    };
    const Case cases[] = {
        {"button", [](CovaLoginView* v) { QTest::mouseClick(v->logInButton(), Qt::LeftButton); }},
        {"Return in the name", [](CovaLoginView* v) { QTest::keyClick(v->userNameField(), Qt::Key_Return); }},
        {"Return in the password", [](CovaLoginView* v) { QTest::keyClick(v->passwordField(), Qt::Key_Return); }},
    };
    CovaLoginView* view = makeView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        type(view->userNameField(), kAlice);
        type(view->passwordField(), CloudSession::password(kAlice));
        c.act(view);
        EXPECT_TRUE(m_client->isLoggedIn());
        EXPECT_EQ(m_client->userId(), quint64(CloudSession::instance()->userId(kAlice)));
        // Logs out again so that the next case has to log in by its own means; the same page
        // serves all three.
        m_client->logout();
    }
}

TEST_F(LoginViewTest, EmptyFieldsDoNothingAndShowNothing)
{
    struct Case
    {
        const char* name;
        const char* password;
    };
    const Case cases[] = {{"", ""}, {"alice", ""}, {"", "alice-secret"}};
    CovaLoginView* view = makeView();
    // Taken before the nine attempts, three ways to log in for each of three cases, and compared
    // after them: no request may reach the service.
    const int logins = m_session->requests(QStringLiteral("login"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        type(view->userNameField(), QLatin1String(c.name));
        type(view->passwordField(), QLatin1String(c.password));
        QTest::mouseClick(view->logInButton(), Qt::LeftButton);
        QTest::keyClick(view->userNameField(), Qt::Key_Return);
        QTest::keyClick(view->passwordField(), Qt::Key_Return);
        EXPECT_FALSE(m_client->isLoggedIn());
    }
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_session->requests(QStringLiteral("login")), logins);
}

TEST_F(LoginViewTest, FailedLogInLeavesFieldsAndSettings)
{
    rememberBob();
    CovaLoginView* view = makeView();
    type(view->userNameField(), kAlice);
    type(view->passwordField(), QStringLiteral("wrong-one"));
    // The settings are noted after the typing and before the click, so a difference can come only
    // from the failed log-in.
    const QStringList keys = ZuSettingsStore::open()->allKeys();
    QHash<QString, QString> before;
    for (const QString& key : keys)
        before.insert(key, ZuSettingsStore::open()->value(key).toString());

    QTest::mouseClick(view->logInButton(), Qt::LeftButton);
    EXPECT_FALSE(m_client->isLoggedIn());
    EXPECT_EQ(view->userNameField()->text(), kAlice);
    EXPECT_EQ(view->passwordField()->text(), QStringLiteral("wrong-one"));
    for (const QString& key : keys)
        EXPECT_EQ(ZuSettingsStore::open()->value(key).toString(), before.value(key)) << key.toStdString();
    EXPECT_EQ(m_store->passwords().value(kBob), CloudSession::password(kBob));
    // The client's message is the only feedback.
    EXPECT_TRUE(m_messages.contains(QStringLiteral(
        "0: Login: unknown name or password. Check your name and password, or register first.")))
        << m_messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LoginViewTest, PasswordPage)
{
    CovaLoginView* view = makeView();
    // isVisible() is true only when the parents are shown too, so the visibility checks below need
    // the window shown.
    m_window.show();
    QTest::mouseClick(view->forgotPasswordLink(), Qt::LeftButton);
    // A QPointer turns null when its page is deleted, which the checks at the end use to tell a
    // deleted page from a hidden one.
    QPointer<CovaPasswordView> page = view->passwordView();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parent(), &m_window);
    EXPECT_EQ(page->size(), QSize(1024, 730));
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(view->isVisible());

    // Send only with a name.
    EXPECT_FALSE(page->sendButton()->isEnabled());
    QTest::keyClick(page->userNameField(), Qt::Key_X);
    EXPECT_TRUE(page->sendButton()->isEnabled());
    QTest::keyClick(page->userNameField(), Qt::Key_Backspace);
    EXPECT_FALSE(page->sendButton()->isEnabled());

    // The client sends nothing and answers no: the error, and the page stays.
    QTest::keyClicks(page->userNameField(), kAlice);
    // Counts every entry of the service's log, so a request of any kind during the click would
    // show.
    const int before = CloudSession::instance()->service().log().entries().size();
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral(
                              "0: Could not send new password. Please get in contact with the support group")});
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(CloudSession::instance()->service().log().entries().size(), before);

    // Cancel: back to the log-in page, the name field focused.
    view->passwordField()->setFocus();
    // The focus was moved to the password field just before, so finding it on the name field
    // afterwards proves that the return to the page set it.
    QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(m_window.focusWidget(), view->userNameField());

    // Twice in a row: the first page goes before the second comes.
    QTest::mouseClick(view->forgotPasswordLink(), Qt::LeftButton);
    QPointer<CovaPasswordView> second = view->passwordView();
    EXPECT_EQ(page, nullptr);
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(view->forgotPasswordLink(), Qt::LeftButton);
    EXPECT_EQ(second, nullptr);
    // Counts hidden pages as well, so replaced ones must have been deleted and not merely hidden.
    EXPECT_EQ(m_window.findChildren<CovaPasswordView*>().size(), 1);
}

// The page over the window's background, as the frame shows it.
QImage drawPage(QWidget* page)
{
    QWidget* window = page->parentWidget();
    window->show();
    page->show();
    QImage image(window->size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    QPixmap background;
    EXPECT_TRUE(background.load(imagePath(QStringLiteral("bg.png"))));
    // The image starts with undefined pixels; the background is stretched over all of it, so no
    // separate fill is needed.
    painter.drawPixmap(image.rect(), background);
    // DrawChildren without DrawWindowBackground leaves out the page's own background, so the
    // picture drawn before shows through. The offset puts the page where it stands in the window.
    page->render(&painter, page->pos(), QRegion(), QWidget::DrawChildren);
    // The painter has to let go of the image before the image is returned.
    painter.end();
    return image;
}

// Returns the path written, or an empty string when saving fails, which the callers test for.
QString saveSnapshot(const QImage& image, const QString& name)
{
    const QString folder = buildDir() + QStringLiteral("/snapshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    return image.save(path) ? path : QString();
}

// Compares each colour channel by itself and ignores alpha. The tolerance is inclusive: against
// 204, values from 201 to 207 pass and 208 does not.
bool near(QRgb a, const QColor& b, int tolerance = 3)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

TEST_F(LoginViewTest, PagesAsDrawn)
{
    CovaCredentials::setSaved(true);
    CovaLoginView* view = makeView();
    view->userNameField()->setText(kAlice);
    view->passwordField()->setText(CloudSession::password(kAlice));
    const QImage login = drawPage(view);
    EXPECT_FALSE(saveSnapshot(login, QStringLiteral("login.png")).isEmpty());

    const QColor field(204, 204, 204);
    // Inside both fields, right of their text.
    EXPECT_TRUE(near(login.pixel(680, 233), field));
    // The fields span x 332 to 691 (332 + 360 - 1), so x 680 lies 11 pixels inside the right edge.
    // Likewise y 303 lies within the password field's rows, 290 to 315.
    EXPECT_TRUE(near(login.pixel(680, 303), field));
    // The column: caption, fields, link, box and button line up at x 332.
    EXPECT_EQ(view->userNameField()->geometry(), QRect(332, 220, 360, 26));
    EXPECT_EQ(view->passwordField()->geometry(), QRect(332, 290, 360, 26));
    EXPECT_EQ(view->forgotPasswordLink()->geometry(), QRect(332, 320, 140, 35));
    // QRect's right edge is left + width - 1, so 691 is the last column of the 360 pixel wide
    // fields: the box ends flush with them.
    EXPECT_EQ(view->saveCheckBox()->geometry().topRight(), QPoint(691, 332));
    EXPECT_EQ(view->logInButton()->pos(), QPoint(332, 400));
    EXPECT_EQ(view->logInButton()->width(), 360);
    const QList<QLabel*> labels = view->findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* label : labels)
        texts.append(label->text());
    // Compared in the order in which findChildren() returns the labels. This also secures
    // labels.last() below as the caption of the box.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Log in to Orvanta"), QStringLiteral("MyTarvik E-Mail"),
                                  QStringLiteral("Password"), QStringLiteral("Save Credentials")}));
    const QLabel* save = labels.last();
    // right() is the label's last column, so right() + 1 is the first one after it; the box
    // follows 4 pixels further on.
    EXPECT_EQ(save->geometry().right() + 1 + 4, view->saveCheckBox()->x());

    QTest::mouseClick(view->forgotPasswordLink(), Qt::LeftButton);
    CovaPasswordView* page = view->passwordView();
    ASSERT_NE(page, nullptr);
    page->userNameField()->setText(kAlice);
    const QImage password = drawPage(page);
    EXPECT_FALSE(saveSnapshot(password, QStringLiteral("password.png")).isEmpty());
    EXPECT_TRUE(near(password.pixel(680, 215), field));
    EXPECT_EQ(page->userNameField()->geometry(), QRect(332, 200, 360, 30));
    EXPECT_EQ(page->cancelButton()->geometry(), QRect(332, 300, 170, 35));
    // Cancel takes columns 332 to 501, a gap of 20 follows, and Send runs from 522 to 691, the
    // right edge of the name field above.
    EXPECT_EQ(page->sendButton()->geometry(), QRect(522, 300, 170, 35));
}

} // namespace
