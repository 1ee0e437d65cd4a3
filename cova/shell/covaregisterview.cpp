/*
 * Runs log-in, log-out, account creation, password reset and account deletion from one page. Its
 * actions are the client's QGuiValues: the view listens to them, valueChanged starts the action
 * when one reaches 1.0 and then sets it back to 0.0, and setValueEnabled switches them on and off.
 * The kMe value is not an action but the mode, which decides whether the registration fields show.
 * The stored name is filled in at once, the password later through fillPassword. Several steps
 * open boxes or wait, after which the page or the client may be gone and is tested again.
 */
#include "cova/shell/covaregisterview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetvalidator.h"
#include "controls/qguiimage.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covacredentials.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/shell/covaregistration.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"

#include <QMessageBox>

namespace {

const QString kRegisterBackground = QStringLiteral("mainsmallbg.png");
constexpr int kRegisterFieldLeft = 10;
constexpr QSize kRegisterFieldSize(180, 40);
constexpr double kRegisterModeThreshold = 0.5;
constexpr double kRegisterPressed = 1.0;
constexpr int kRegisterInformation = 1;
constexpr int kRegisterError = 0;

// The action values the view watches, in the order it connects them.
constexpr int kRegisterWatched[] = {
    ZuMediaProjectClient::kMe,         ZuMediaProjectClient::kLogin,      ZuMediaProjectClient::kLogout,
    ZuMediaProjectClient::kCreateUser, ZuMediaProjectClient::kDeleteUser, ZuMediaProjectClient::kForgetUserPassword,
};

} // namespace

CovaRegisterView::CovaRegisterView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_nameValidator(new ZuNetValidator(nullptr))
    , m_passwordValidator(new ZuNetValidator(nullptr))
    , m_client(client)
{
    m_nameValidator->setLowerCase(true);

    auto* background = new QGuiImage(this, imagePath(kRegisterBackground));
    // The background image sets the page size, so the fixed field positions below have to fit that
    // image.
    setFixedSize(background->size());

    for (int id : kRegisterWatched) {
        if (QGuiValue* value = clientValue(id))
            value->connectListener(this);
    }
    connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaRegisterView::loginChanged);

    m_name = addField(tr("Nickname"), 20, m_nameValidator);
    connect(m_name, &QLineEdit::editingFinished, this, &CovaRegisterView::usernameEditingFinished);
    connect(m_name, &QLineEdit::textChanged, this, &CovaRegisterView::usernameTextChanged);
    m_password = addField(tr("Password"), 80, m_passwordValidator);
    m_password->setEchoMode(QLineEdit::Password);
    connect(m_password, &QLineEdit::returnPressed, this, &CovaRegisterView::passwordReturnPressed);
    connect(m_password, &QLineEdit::editingFinished, this, &CovaRegisterView::passwordEditingFinished);
    // textChanged also fires for setText, so a filled-in password updates the log-in state;
    // textEdited fires only for the user's typing, so the fill itself is not taken for it.
    connect(m_password, &QLineEdit::textChanged, this, &CovaRegisterView::passwordTextChanged);
    // What the user types wins over a fill still on its way.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_fillPending = false; });
    m_repassword = addField(tr("Re-enter password"), 140, nullptr);
    m_repassword->setEchoMode(QLineEdit::Password);
    connect(m_repassword, &QLineEdit::textChanged, this, &CovaRegisterView::repasswordTextChanged);
    m_email = addField(tr("Email"), 200, nullptr);
    connect(m_email, &QLineEdit::textChanged, this, &CovaRegisterView::emailTextChanged);
    m_reemail = addField(tr("Re-enter email"), 260, nullptr);
    connect(m_reemail, &QLineEdit::textChanged, this, &CovaRegisterView::reemailTextChanged);
    m_talents = addField(tr("Talents (Guitar, Producer)"), 380, nullptr);
    showRegistrationFields(false);

    const QString name = CovaCredentials::userName();
    if (!name.isEmpty()) {
        m_name->setText(name);
        m_client->setUserName(name);
    }
    // Queued, so the password is asked for only when the constructor is done and the event loop
    // runs; Qt drops the call if the page is deleted before.
    QMetaObject::invokeMethod(this, &CovaRegisterView::fillPassword, Qt::QueuedConnection);
}

void CovaRegisterView::fillPassword()
{
    QString password;
    // The store may take its time, so m_fillPending is read after the call and not before: the
    // user may have typed meanwhile. When the call gives false, no member is read and the fill
    // stays pending.
    if (!CovaCredentials(m_client).passwordForPage(this, &password) || !m_fillPending)
        return;
    m_fillPending = false;
    if (!password.isEmpty())
        m_password->setText(password);
}

CovaRegisterView::~CovaRegisterView()
{
    // An empty field counts only when no fill is pending: a password typed and then erased gives
    // true, while a field the store has not filled yet gives false.
    CovaCredentials(m_client).keepAtClose(m_password->text().isEmpty() && !m_fillPending);
    // The validators were made without a parent and a line edit does not own its validator, so
    // they are deleted here.
    delete m_nameValidator;
    delete m_passwordValidator;
}

ZuQLineEdit* CovaRegisterView::addField(const QString& placeholder, int y, ZuNetValidator* validator)
{
    ZuQLineEdit* field = CovaRegistration::createField(this, placeholder, kRegisterFieldSize);
    // Without a validator of its own the field keeps whatever createField has set.
    if (validator)
        field->setValidator(validator);
    field->move(kRegisterFieldLeft, y);
    return field;
}

QGuiValue* CovaRegisterView::clientValue(int id) const
{
    return m_client ? m_client->valueById(id) : nullptr;
}

void CovaRegisterView::setValueEnabled(int id, bool enabled)
{
    if (QGuiValue* value = clientValue(id))
        value->setEnabled(enabled);
}

bool CovaRegisterView::inCreateMode() const
{
    QGuiValue* mode = clientValue(ZuMediaProjectClient::kMe);
    return mode && mode->value() >= kRegisterModeThreshold;
}

void CovaRegisterView::valueChanged(QGuiValue* value)
{
    if (!value)
        return;
    const int id = value->id();
    // Only exactly 1.0 starts an action. The reset to 0.0 at the end may call this method again,
    // and that call stops here. kMe passes with any value, because switching back to log-in mode
    // matters too.
    if (id != ZuMediaProjectClient::kMe && value->value() != kRegisterPressed)
        return;
    // The boxes below run their own loops.
    const QPointer<QGuiValue> pressed(value);
    switch (id) {
    case ZuMediaProjectClient::kMe:
        showRegistrationFields(value->value() >= kRegisterModeThreshold);
        updateLoginEnabled();
        updateCreateEnabled();
        // No reset here: kMe holds the mode and has to keep its value.
        return;
    case ZuMediaProjectClient::kLogin:
        logIn();
        break;
    case ZuMediaProjectClient::kLogout:
        // As the main window's log-out: the open project is saved first.
        if (m_client && m_client->keepOpenProjectChanges(nullptr))
            m_client->logout();
        break;
    case ZuMediaProjectClient::kForgetUserPassword:
        forgetPassword();
        break;
    case ZuMediaProjectClient::kCreateUser:
        createUser();
        break;
    case ZuMediaProjectClient::kDeleteUser:
        deleteAccount();
        break;
    default:
        break;
    }
    // Only the local pointer is used after the switch, no member, since an action's box may have
    // closed the page.
    if (pressed)
        pressed->setValue(0.0);
}

void CovaRegisterView::forgetPassword()
{
    const QPointer<CovaRegisterView> self(this);
    const QString address = getTextInput(nullptr, QStringLiteral("Forgot password"), QStringLiteral("Email address"));
    // The input's loop may have closed the page.
    if (!self || address.isEmpty() || !m_client)
        return;
    // Said only when the client reports it sent one.
    if (m_client->sendNewPassword())
        m_client->reportMessage(tr("A new password has been sent to your email address."), kRegisterInformation);
    else
        m_client->reportMessage(tr("Could not send new password. Please get in contact with the support group"),
                                kRegisterError);
}

void CovaRegisterView::deleteAccount()
{
    const QPointer<CovaRegisterView> self(this);
    // The boxes get no parent, so they are not deleted along with the page while they are open.
    int answer = showMessageBox(
        QMessageBox::Question, nullptr, tr("Delete Account"),
        tr("Do you want to delete your account? You cannot reactivate an account once it has been unregistered!"),
        QMessageBox::Yes | QMessageBox::No);
    if (!self || answer != QMessageBox::Yes)
        return;
    answer = showMessageBox(
        QMessageBox::Question, nullptr, tr("DELETE ACCOUNT"),
        tr("Are you <b>absolutely</b> sure that you want to delete your account? This will delete <b>all</b> "
           "projects and related media files (such as audio files) including those of <b>all</b> buddies of your "
           "projects! THIS OPERATION CANNOT BE UNDONE! So, are you <b>really</b> sure?"),
        QMessageBox::Yes | QMessageBox::No);
    if (!self || answer != QMessageBox::Yes || !m_client)
        return;
    // Read before the account goes, so the comparison does not depend on what the client holds
    // afterwards. The stored password is dropped only if it belongs to this account: with "one"
    // stored and "two" deleted, it stays.
    const QString account = m_client->userName();
    if (m_client->unregisterUser() && CovaCredentials::userName() == account)
        CovaCredentials(m_client).forgetPassword();
    // So may the store's wait.
    if (!self)
        return;
    for (ZuQLineEdit* field : {m_name, m_password, m_repassword, m_email, m_reemail, m_talents})
        field->clear();
}

void CovaRegisterView::loginChanged()
{
    updateLoginEnabled();
    const bool loggedIn = m_client && m_client->isLoggedIn();
    setValueEnabled(ZuMediaProjectClient::kLogin, !loggedIn);
    setValueEnabled(ZuMediaProjectClient::kLogout, loggedIn);
    setValueEnabled(ZuMediaProjectClient::kDeleteUser, loggedIn);
    setValueEnabled(ZuMediaProjectClient::kForgetUserPassword, !loggedIn);
    setValueEnabled(ZuMediaProjectClient::kCreateUser, !loggedIn);
}

void CovaRegisterView::usernameEditingFinished()
{
    updateLoginEnabled();
}

void CovaRegisterView::usernameTextChanged(const QString&)
{
    updateLoginEnabled();
}

// Return does not ask whether kLogin is enabled, which is why logIn checks the texts itself.
void CovaRegisterView::passwordReturnPressed()
{
    logIn();
}

void CovaRegisterView::passwordEditingFinished()
{
    updateLoginEnabled();
}

void CovaRegisterView::passwordTextChanged(const QString&)
{
    updateLoginEnabled();
}

void CovaRegisterView::repasswordTextChanged(const QString&)
{
    updateCreateEnabled();
}

void CovaRegisterView::emailTextChanged(const QString&)
{
    updateCreateEnabled();
}

void CovaRegisterView::reemailTextChanged(const QString&)
{
    updateCreateEnabled();
}

// The index only shows or hides the fields; which action is enabled still depends on kMe.
void CovaRegisterView::setMode(int index)
{
    showRegistrationFields(index != 0);
    updateLoginEnabled();
    updateCreateEnabled();
}

void CovaRegisterView::paintEvent(QPaintEvent*)
{
    paintStyledBackground(this);
}

// Serves the log-in action, the Return key and createUser. Empty texts end it without a message,
// and the name and password are stored only after the client has accepted them.
void CovaRegisterView::logIn()
{
    if (!m_name || !m_password || !m_client)
        return;
    const QString name = m_name->text();
    const QString password = m_password->text();
    if (name.isEmpty() || password.isEmpty())
        return;
    if (m_client->login(name, password))
        saveCredentials();
}

void CovaRegisterView::createUser()
{
    if (!m_client)
        return;
    const QString title = tr("CoVa Connect");
    // A box shows only when it refuses; the page may be gone after it.
    if (!CovaRegistration::checkRepetitions(this, title, m_password->text(), m_repassword->text(), m_email->text(),
                                            m_reemail->text()))
        return;
    // The new user is logged in with the name and password still in the fields, which on success
    // also stores them.
    if (CovaRegistration::registerUser(m_client, m_name->text(), m_password->text(), m_email->text(),
                                       m_talents->text()))
        logIn();
}

void CovaRegisterView::saveCredentials()
{
    CovaCredentials(m_client).rememberLogIn(m_name->text(), m_password->text());
}

// While logged in the state is left to loginChanged. Otherwise both texts need at least
// kMinimumLength characters and the page has to be in log-in mode.
void CovaRegisterView::updateLoginEnabled()
{
    if (!m_name || !m_password || !m_client || m_client->isLoggedIn())
        return;
    setValueEnabled(ZuMediaProjectClient::kLogin, m_name->text().size() >= CovaRegistration::kMinimumLength &&
                                                      m_password->text().size() >= CovaRegistration::kMinimumLength &&
                                                      !inCreateMode());
}

// Asks for create mode as well as valid entries, since the hidden fields keep their texts when the
// mode changes.
void CovaRegisterView::updateCreateEnabled()
{
    if (!m_client)
        return;
    setValueEnabled(ZuMediaProjectClient::kCreateUser,
                    CovaRegistration::canCreate(m_name->text(), m_password->text(), m_repassword->text(),
                                                m_email->text(), m_reemail->text()) &&
                        inCreateMode());
}

void CovaRegisterView::showRegistrationFields(bool show)
{
    for (ZuQLineEdit* field : {m_repassword, m_email, m_reemail, m_talents})
        field->setVisible(show);
}
