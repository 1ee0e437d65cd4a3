// The account panel of the user tab and the stand-alone account-creation
// page against the local cloud service: which action values are enabled,
// what each does, and what is remembered.
#include "support/cloudclienttest.h"
#include "support/testboxes.h"

#include "cloud/zumediaprojectclient.h"
#include "cloudrequestlog.h"
#include "cloudservice.h"
#include "controls/zuguicolorbutton.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covacredentials.h"
#include "cova/shell/covaloginview.h"
#include "cova/shell/covapasswordview.h"
#include "cova/shell/covaregisteringview.h"
#include "cova/shell/covaregisterview.h"
#include "framework/qguivalue.h"
#include "framework/zusettingsstore.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSettings>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
// The two kinds of request whose counts the tests read before and after an action. The difference
// tells an action that reached the service from one that the view stopped beforehand.
constexpr int kRequestRegister = 14;
constexpr int kRequestUnregister = 16;

// The action values belong to the client and not to the view, so a test can close the view and
// still read how its value ended. The client, the credential store and the list of messages come
// from the base fixture; the view is made by the tests themselves.
class RegisterViewTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        // A fatal ASSERT in the base set-up leaves that function only. Without this check the loop
        // below would go on with a client that may not have been made.
        if (HasFatalFailure())
            return;
        // Runs over the ids as one unbroken range, so a value whose id lies outside kMe to
        // kDeleteUser is not reset here. No view exists yet, so none can take these writes for a
        // press.
        for (int id = ZuMediaProjectClient::kMe; id <= ZuMediaProjectClient::kDeleteUser; ++id)
            value(id)->setValue(0.0);
    }

    void TearDown() override
    {
        // The view was given a bare pointer to the client, so it has to go while the client still
        // exists.
        m_view.reset();
        CloudClientTest::TearDown();
    }

    CovaRegisterView* makeView()
    {
        // make_unique builds the new view before the assignment destroys the old one. A test that
        // calls this repeatedly should let go of its view first, or two views are attached to the
        // same client for a moment.
        m_view = std::make_unique<CovaRegisterView>(nullptr, m_client.get());
        return m_view.get();
    }

    // Runs what the view queued: its password fill, and what its close
    // left the keyring for later.
    static void runQueued() { QCoreApplication::processEvents(); }

    QGuiValue* value(int id) const { return m_client->valueById(id); }
    bool enabled(int id) const { return value(id)->isEnabled(); }

    // Needs a view from makeView(). The fields change one after the other, so the view passes
    // through mixed states; what counts is the state after the last field.
    void fill(const QString& name, const QString& password, const QString& repassword, const QString& email,
              const QString& reemail)
    {
        m_view->nameField()->setText(name);
        m_view->passwordField()->setText(password);
        m_view->repasswordField()->setText(repassword);
        m_view->emailField()->setText(email);
        m_view->reemailField()->setText(reemail);
    }

    std::unique_ptr<CovaRegisterView> m_view;
};

TEST_F(RegisterViewTest, LogInAndCreateFollowTheFields)
{
    // The rows sit on the limits: "ab" fails and "abc" passes as a name, "pw" fails and "pwd"
    // passes as a password, "a@b" fails and "a@bc" passes as an e-mail, and "abcd" is long enough
    // but has no @. In mode 0 "Login" ignores the other three fields; in mode 1 it stays disabled
    // even with a good name and password.
    struct Case
    {
        const char* name;
        const char* password;
        const char* repassword;
        const char* email;
        const char* reemail;
        double mode;
        bool login;
        bool create;
    } cases[] = {
        {"ab", "pwd", "", "", "", 0, false, false},
        {"abc", "pwd", "", "", "", 0, true, false},
        {"abc", "pw", "", "", "", 0, false, false},
        {"abc", "pwd", "pwd", "a@bc", "a@bc", 0, true, false},
        {"abc", "pwd", "pwd", "a@bc", "a@bc", 1, false, true},
        {"abc", "pwd", "pwd", "a@b", "a@b", 1, false, false},
        {"abc", "pwd", "pwd", "abcd", "abcd", 1, false, false},
        {"abc", "pwd", "pwx", "a@bc", "a@bc", 1, false, false},
        {"abc", "pwd", "pwd", "a@bc", "a@bd", 1, false, false},
        {"ab", "pwd", "pwd", "a@bc", "a@bc", 1, false, false},
    };
    makeView();
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3/%4/%5 mode %6")
                         .arg(c.name, c.password, c.repassword, c.email, c.reemail)
                         .arg(c.mode)
                         .toStdString());
        value(ZuMediaProjectClient::kMe)->setValue(c.mode);
        fill(QLatin1String(c.name), QLatin1String(c.password), QLatin1String(c.repassword),
             QLatin1String(c.email), QLatin1String(c.reemail));
        EXPECT_EQ(enabled(ZuMediaProjectClient::kLogin), c.login);
        EXPECT_EQ(enabled(ZuMediaProjectClient::kCreateUser), c.create);
        // The mode is a double used as a switch, so it is split at 0.5 and not compared for
        // equality.
        EXPECT_EQ(m_view->emailField()->isHidden(), c.mode < 0.5);
    }
    // The tab switch's index moves the fields too.
    m_view->setMode(0);
    // Mode 0 is the log-in panel and mode 1 the creation panel; the talents field belongs to the
    // second.
    EXPECT_TRUE(m_view->talentsField()->isHidden());
    m_view->setMode(1);
    EXPECT_FALSE(m_view->talentsField()->isHidden());
}

TEST_F(RegisterViewTest, TheLogInStateSetsTheFiveValues)
{
    makeView();
    // The state goes out, in and out again, so the last row shows that logging out undoes
    // everything that logging in switched.
    struct Case
    {
        bool loggedIn;
        bool login, logout, remove, forget, create;
    } cases[] = {
        {false, true, false, false, true, true},
        {true, false, true, true, false, false},
        {false, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loggedIn);
        if (c.loggedIn)
            ASSERT_TRUE(logIn(m_client.get(), kAlice));
        else if (m_client->isLoggedIn())
            m_client->logout();
        // Name and password long enough, so "Login" follows the state.
        m_view->nameField()->setText(QStringLiteral("abc"));
        m_view->passwordField()->setText(QStringLiteral("abc"));
        // Called after the client and both fields have changed, so the five values are judged on
        // the final state. "Create" is expected enabled here although the mode is 0 and no e-mail
        // is entered, where the field test above expects it disabled: here the log-in state has
        // the last word, there an edit of the fields.
        m_view->loginChanged();
        EXPECT_EQ(enabled(ZuMediaProjectClient::kLogin), c.login);
        EXPECT_EQ(enabled(ZuMediaProjectClient::kLogout), c.logout);
        EXPECT_EQ(enabled(ZuMediaProjectClient::kDeleteUser), c.remove);
        EXPECT_EQ(enabled(ZuMediaProjectClient::kForgetUserPassword), c.forget);
        EXPECT_EQ(enabled(ZuMediaProjectClient::kCreateUser), c.create);
    }
}

TEST_F(RegisterViewTest, EveryActionValueGoesBackToZero)
{
    makeView();
    // Answers must be queued before the press, because the box opens and closes inside setValue().
    // The empty input is for the forgotten password, the "No" for the question before an account
    // is deleted.
    answerNextInput(QString());
    answerNextBox(QMessageBox::No);
    const int actions[] = {ZuMediaProjectClient::kLogin, ZuMediaProjectClient::kLogout,
                           ZuMediaProjectClient::kForgetUserPassword, ZuMediaProjectClient::kDeleteUser};
    for (int id : actions) {
        SCOPED_TRACE(id);
        value(id)->setValue(1.0);
        // Checked straight after the press without running the event loop, so the view has to
        // reset the value before setValue() returns.
        EXPECT_EQ(value(id)->value(), 0.0);
    }
    // Creating with nothing entered: the client refuses and says why.
    value(ZuMediaProjectClient::kCreateUser)->setValue(1.0);
    EXPECT_EQ(value(ZuMediaProjectClient::kCreateUser)->value(), 0.0);
    EXPECT_FALSE(m_client->isLoggedIn());
    // A value other than 1.0 is no press, and "Me" keeps its value.
    value(ZuMediaProjectClient::kLogin)->setValue(0.5);
    EXPECT_EQ(value(ZuMediaProjectClient::kLogin)->value(), 0.5);
    value(ZuMediaProjectClient::kMe)->setValue(1.0);
    EXPECT_EQ(value(ZuMediaProjectClient::kMe)->value(), 1.0);
}

TEST_F(RegisterViewTest, CreatingAnAccountLogsIn)
{
    makeView();
    value(ZuMediaProjectClient::kMe)->setValue(1.0);
    // Compared as a difference, so register requests already in the log do not matter.
    const int before = requests(kRequestRegister);

    // Mismatched repetitions: a box each, nothing sent.
    fill(QStringLiteral("carol"), QStringLiteral("secret1"), QStringLiteral("secret2"),
         QStringLiteral("carol@example.org"), QStringLiteral("carol@example.org"));
    answerNextBox(QMessageBox::Ok);
    // "Create" is disabled while a repetition differs, as the field test shows, yet setValue()
    // still runs the action. The view therefore has to compare the repetitions again itself. Each
    // of the two tries has one difference, first the password and then the e-mail's ending, so
    // each box has a single possible cause.
    value(ZuMediaProjectClient::kCreateUser)->setValue(1.0);
    fill(QStringLiteral("carol"), QStringLiteral("secret1"), QStringLiteral("secret1"),
         QStringLiteral("carol@example.org"), QStringLiteral("carol@example.com"));
    answerNextBox(QMessageBox::Ok);
    value(ZuMediaProjectClient::kCreateUser)->setValue(1.0);
    const QList<ZuBoxRequest> boxes = shownBoxes();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes.at(0).title, QStringLiteral("CoVa Connect"));
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("Password does not match."));
    EXPECT_EQ(boxes.at(1).text, QStringLiteral("E-mail address does not match."));
    EXPECT_EQ(requests(kRequestRegister), before);
    // A refusal leaves the fields as typed, so the next step needs to correct the e-mail
    // repetition alone.
    EXPECT_EQ(m_view->nameField()->text(), QStringLiteral("carol"));

    m_view->reemailField()->setText(QStringLiteral("carol@example.org"));
    m_view->talentsField()->setText(QStringLiteral("Drums"));
    value(ZuMediaProjectClient::kCreateUser)->setValue(1.0);
    EXPECT_EQ(requests(kRequestRegister), before + 1);
    // The test makes no log-in call of its own: the same press registers the account and logs it
    // in.
    EXPECT_TRUE(m_client->isLoggedIn());
    EXPECT_EQ(m_client->userName(), QStringLiteral("carol"));
    EXPECT_EQ(value(ZuMediaProjectClient::kCreateUser)->value(), 0.0);
}

TEST_F(RegisterViewTest, DeletingTheAccountAsksTwiceAndForgetsItsPassword)
{
    // Must be set before the account is created, because the log-in that comes with the creation
    // is what puts the password into the store.
    CovaCredentials::setSaved(true);
    makeView();
    value(ZuMediaProjectClient::kMe)->setValue(1.0);
    fill(QStringLiteral("dave"), QStringLiteral("secret1"), QStringLiteral("secret1"),
         QStringLiteral("dave@example.org"), QStringLiteral("dave@example.org"));
    value(ZuMediaProjectClient::kCreateUser)->setValue(1.0);
    ASSERT_TRUE(m_client->isLoggedIn());
    // Shows that there is something to forget; with an empty store the check at the end would pass
    // for nothing.
    EXPECT_EQ(m_store->passwords().value(QStringLiteral("dave")), QStringLiteral("secret1"));
    const int before = requests(kRequestUnregister);

    // The two ways to refuse: "No" to the first question, after which the second must not appear,
    // and "Yes" followed by "No". Both have to leave the account and the log-in as they were, so
    // the second row can follow the first without a new log-in.
    struct Case
    {
        int first;
        int second; // 0: no second box
    } refusals[] = {{QMessageBox::No, 0}, {QMessageBox::Yes, QMessageBox::No}};
    for (const Case& c : refusals) {
        answerNextBox(c.first);
        // An answer is queued only for a box that will open.
        if (c.second)
            answerNextBox(c.second);
        value(ZuMediaProjectClient::kDeleteUser)->setValue(1.0);
        EXPECT_EQ(requests(kRequestUnregister), before);
        EXPECT_TRUE(m_client->isLoggedIn());
    }

    answerNextBox(QMessageBox::Yes);
    answerNextBox(QMessageBox::Yes);
    value(ZuMediaProjectClient::kDeleteUser)->setValue(1.0);
    EXPECT_EQ(requests(kRequestUnregister), before + 1);
    EXPECT_FALSE(m_client->isLoggedIn());
    // The fields are emptied as well as the store, so neither keeps the password of the deleted
    // account.
    EXPECT_TRUE(m_view->nameField()->text().isEmpty());
    EXPECT_TRUE(m_view->passwordField()->text().isEmpty());
    // Asks contains() because value() would give an empty string both for a missing entry and for
    // one stored with an empty password.
    EXPECT_FALSE(m_store->passwords().contains(QStringLiteral("dave")));
    // The account is gone from the service.
    std::unique_ptr<ZuMediaProjectClient> other = CloudSession::instance()->makeClient();
    // A second client asks, so the refusal comes from the service and not from what the first
    // client remembers of its log-out.
    EXPECT_FALSE(other->login(QStringLiteral("dave"), QStringLiteral("secret1")));
}

TEST_F(RegisterViewTest, CredentialsFollowTheSavedSetting)
{
    for (bool saved : {true, false}) {
        SCOPED_TRACE(saved);
        // A password kept by the first pass must not be there for the second, which expects none.
        m_store->clear();
        CovaCredentials::setSaved(saved);
        makeView();
        m_view->nameField()->setText(kAlice);
        m_view->passwordField()->setText(CloudSession::password(kAlice));
        // Logs in through the Return key of the password field, the other way in beside the
        // "Login" value.
        m_view->passwordReturnPressed();
        ASSERT_TRUE(m_client->isLoggedIn());
        EXPECT_EQ(CovaCredentials::userName(), saved ? kAlice : QString());
        EXPECT_EQ(m_store->passwords().value(kAlice), saved ? CloudSession::password(kAlice) : QString());
        m_client->logout();
        // Closing keeps what the log-in left; typing alone is never remembered.
        m_view->nameField()->setText(QStringLiteral("typed"));
        m_view.reset();
        // Lets the work that the closed view put off happen before the name is read, so that a
        // late write of "typed" would be caught.
        runQueued();
        EXPECT_EQ(CovaCredentials::userName(), saved ? kAlice : QString());
        // A new view starts with what is remembered.
        makeView();
        // The password is filled in from the event queue and not while the view is built; without
        // this step its field would still be empty.
        runQueued();
        EXPECT_EQ(m_view->nameField()->text(), saved ? kAlice : QString());
        EXPECT_EQ(m_view->passwordField()->text(), saved ? CloudSession::password(kAlice) : QString());
        m_view.reset();
    }
}

TEST_F(RegisterViewTest, ForgottenPasswordReportsWhatTheClientDid)
{
    makeView();
    answerNextInput(QStringLiteral("alice@example.org"));
    value(ZuMediaProjectClient::kForgetUserPassword)->setValue(1.0);
    const QList<ZuBoxRequest> boxes = shownBoxes();
    // The one box is the prompt for the address. The outcome arrives as a message of the client
    // and not in a second box.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).title, QStringLiteral("Forgot password"));
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("Email address"));
    // The service has no such operation: no claim that a password went out.
    EXPECT_EQ(m_messages,
              QStringList{QStringLiteral("0: Could not send new password. Please get in contact with the support group")});
}

// A box runs its own loop, in which the view may close: each action looks
// that the view is still there before it goes on, and its value still goes
// back to 0.
TEST_F(RegisterViewTest, AViewClosedFromInsideItsBoxIsLeftAlone)
{
    // Each row gets the closing action and attaches it to the box during which the view is to
    // disappear. For the second question a plain "Yes" goes first, so the view survives the first
    // box.
    struct Case
    {
        const char* name;
        int action;
        std::function<void(const std::function<void()>&)> answer;
    };
    const Case cases[] = {
        {"forgotten password", ZuMediaProjectClient::kForgetUserPassword,
         [](const std::function<void()>& close) { answerNextInput(QStringLiteral("a@example.org"), true, close); }},
        {"delete account, first question", ZuMediaProjectClient::kDeleteUser,
         [](const std::function<void()>& close) { answerNextBox(QMessageBox::Yes, close); }},
        {"delete account, second question", ZuMediaProjectClient::kDeleteUser,
         [](const std::function<void()>& close) {
             answerNextBox(QMessageBox::Yes);
             answerNextBox(QMessageBox::Yes, close);
         }},
        {"create with passwords that differ", ZuMediaProjectClient::kCreateUser,
         [](const std::function<void()>& close) { answerNextBox(QMessageBox::Ok, close); }},
    };
    const int unregisters = requests(kRequestUnregister);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        makeView();
        runQueued();
        value(ZuMediaProjectClient::kMe)->setValue(1.0);
        // The passwords differ for the sake of the "create" row, since that is what opens its box.
        // The other rows do not depend on it.
        fill(QStringLiteral("erin"), QStringLiteral("secret1"), QStringLiteral("secret2"),
             QStringLiteral("erin@example.org"), QStringLiteral("erin@example.org"));
        // Destroys the view while its own action is still on the call stack, inside the setValue()
        // that follows. Whatever the action touches in the view after the box would be freed
        // memory.
        c.answer([this] { m_view.reset(); });
        value(c.action)->setValue(1.0);
        EXPECT_EQ(m_view, nullptr);
        EXPECT_EQ(value(c.action)->value(), 0.0);
        // A forgotten password that runs to its end leaves a message, as the test before shows. An
        // empty list means the action stopped once the view was gone.
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
        // The next view is again built in log-in mode and then switched over, as in the first
        // round.
        value(ZuMediaProjectClient::kMe)->setValue(0.0);
    }
    // Covers all rows at once: even two "Yes" answers delete nothing when the view closes during
    // the second.
    EXPECT_EQ(requests(kRequestUnregister), unregisters);
}

TEST_F(RegisterViewTest, TheRegisteringPageHandsOverToTheLogInPage)
{
    QWidget window;
    CovaLoginView login(&window, m_client.get());
    // The window owns the page and deletes it. The log-in page is a local declared after the
    // window, so it is destroyed first and takes itself off the window's children, which avoids a
    // second delete.
    auto* page = new CovaRegisteringView(&window, m_client.get());
    login.setRegisteringView(page);
    EXPECT_EQ(page->nameField()->x(), 332);
    EXPECT_EQ(page->cancelButton()->x(), 332);

    // The first row is complete; each later one breaks a single rule: a name of two characters, a
    // differing password, an e-mail of three characters, a differing e-mail.
    struct Case
    {
        const char* name;
        const char* password;
        const char* repassword;
        const char* email;
        const char* reemail;
        bool enabled;
    } cases[] = {
        {"erin", "secret1", "secret1", "erin@example.org", "erin@example.org", true},
        {"er", "secret1", "secret1", "erin@example.org", "erin@example.org", false},
        {"erin", "secret1", "secret2", "erin@example.org", "erin@example.org", false},
        {"erin", "secret1", "secret1", "e@x", "e@x", false},
        {"erin", "secret1", "secret1", "erin@example.org", "erin@example.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->nameField()->setText(QLatin1String(c.name));
        page->passwordField()->setText(QLatin1String(c.password));
        page->repasswordField()->setText(QLatin1String(c.repassword));
        page->emailField()->setText(QLatin1String(c.email));
        page->reemailField()->setText(QLatin1String(c.reemail));
        EXPECT_EQ(page->createButton()->isEnabled(), c.enabled);
    }

    // The last case's e-mail repetition differs.
    answerNextBox(QMessageBox::Ok);
    // Calls the slot directly, because a click on the button, disabled by the last row, would do
    // nothing. The slot has to check the fields on its own.
    page->createUserClicked();
    ASSERT_EQ(shownBoxes().size(), 1);
    // The page's boxes carry another title than those of the account panel, which say "CoVa
    // Connect".
    EXPECT_EQ(shownBoxes().at(0).title, QStringLiteral("Orvanta Connect"));

    page->reemailField()->setText(QStringLiteral("erin@example.org"));
    // Sets up the state the hand-over starts from, so both changes can be seen. The checks use
    // isHidden(), which reports each page's own flag; isVisible() would be false for both, since
    // the window is never shown.
    page->show();
    login.hide();
    page->createUserClicked();
    EXPECT_TRUE(m_client->isLoggedIn());
    EXPECT_EQ(m_client->userName(), QStringLiteral("erin"));
    // The log-in page receives the new account's name along with the hand-over.
    EXPECT_EQ(login.userNameField()->text(), QStringLiteral("erin"));
    EXPECT_TRUE(page->isHidden());
    EXPECT_FALSE(login.isHidden());

    // Cancel brings the log-in page back.
    page->show();
    login.hide();
    page->cancelClicked();
    EXPECT_TRUE(page->isHidden());
    EXPECT_FALSE(login.isHidden());
}

} // namespace
