/*
 * Builds the log-in page and carries a name and password between its fields, the client and the
 * credential store. Return in either field, the button and a successful registration all end in
 * logInClicked, which saves the pair once the client's login returns true. In the other direction
 * readCredentials sets the name at once and queues refillPassword; m_refillPending tells a field
 * still waiting for its password from one the user has emptied, and the destructor relies on it
 * too. The password and registering pages take turns with this one, and showLogInPage brings it
 * back.
 */
#include "cova/shell/covaloginview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetvalidator.h"
#include "controls/qguiimage.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covacredentials.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/shell/covapagelook.h"
#include "cova/shell/covapasswordview.h"
#include "cova/shell/covaregisteringview.h"
#include "framework/imagepath.h"

#include <QLabel>

namespace {

constexpr int kLoginTitleTop = 70;
constexpr int kLoginRowHeight = 26;
constexpr int kLoginUserCaptionTop = 194;
constexpr int kLoginUserFieldTop = 220;
constexpr int kLoginPasswordCaptionTop = 264;
constexpr int kLoginPasswordFieldTop = 290;
constexpr int kLoginUserNameMaxLength = 250;
constexpr int kLoginPasswordMaxLength = 40;
constexpr int kLoginLinkTop = 320;
constexpr int kLoginLinkWidth = 140;
constexpr int kLoginLinkHeight = 35;
constexpr int kLoginSaveCaptionTop = 326;
constexpr int kLoginSaveCaptionWidth = 260;
// The caption ends this far left of the check box.
constexpr int kLoginSaveCaptionGap = 4;
constexpr int kLoginCheckBoxTop = 332;
constexpr int kLoginLogInTop = 400;

const QString kLoginCaptionStyle = QStringLiteral("color:rgb(184, 184, 184);");
const QColor kLoginLinkColor(2, 82, 136);
const QColor kLoginLinkHoverColor(139, 172, 208);

} // namespace

CovaLoginView::CovaLoginView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_passwordValidator(new ZuNetValidator(nullptr))
    , m_client(client)
{
    constexpr int left = CovaPageLook::kColumnLeft;
    constexpr int width = CovaPageLook::kColumnWidth;
    CovaPageLook::setUpPage(this);
    CovaPageLook::addTitle(this, tr("Log in to Orvanta"), kLoginTitleTop);

    // The label belongs to the page, so its pointer is used for the move and not kept.
    createLabel(this, tr("MyTarvik E-Mail"), normalFont(), width, kLoginRowHeight, kLoginCaptionStyle,
                Qt::AlignLeft | Qt::AlignVCenter)
        ->move(left, kLoginUserCaptionTop);
    m_userName = createLineEdit(this, mediumFont(), QSize(width, kLoginRowHeight), kLoginUserNameMaxLength,
                                m_client->userNameValidator());
    m_userName->move(left, kLoginUserFieldTop);
    m_userName->setFocus();

    createLabel(this, tr("Password"), normalFont(), width, kLoginRowHeight, kLoginCaptionStyle,
                Qt::AlignLeft | Qt::AlignVCenter)
        ->move(left, kLoginPasswordCaptionTop);
    m_password = createLineEdit(this, mediumFont(), QSize(width, kLoginRowHeight), kLoginPasswordMaxLength,
                                m_passwordValidator);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->move(left, kLoginPasswordFieldTop);

    m_forgotLink = new QGuiImage(this, Qt::transparent, tr("Forgot Password?"), kLoginLinkColor, kLoginLinkWidth, kLoginLinkHeight);
    m_forgotLink->setHoverColor(kLoginLinkHoverColor);
    m_forgotLink->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont linkFont = mediumFont();
    linkFont.setUnderline(true);
    m_forgotLink->setFont(linkFont);
    m_forgotLink->move(left, kLoginLinkTop);

    m_saveCheckBox = new QGuiOnOffButton(this, imagePath(QStringLiteral("checkbox.png")), false, true);
    const int boxWidth = m_saveCheckBox->width();
    createLabel(this, tr("Save Credentials"), normalFont(), kLoginSaveCaptionWidth, kLoginRowHeight, kLoginCaptionStyle,
                Qt::AlignRight | Qt::AlignVCenter)
        ->move(left + width - kLoginSaveCaptionGap - kLoginSaveCaptionWidth - boxWidth, kLoginSaveCaptionTop);
    m_saveCheckBox->move(left + width - boxWidth, kLoginCheckBoxTop);
    // Read once and used twice: for the box here and, after the fields are filled, for the state
    // handed to the store.
    const bool saved = CovaCredentials::isSaved();
    m_saveCheckBox->setOnState(saved);

    m_logInButton = new QGuiOnOffButton(this, imagePath(QStringLiteral("onoffbuttontablong.png")), true, true);
    m_logInButton->setText(tr("Log In"));
    m_logInButton->setTextFont(largeBoldFont());
    m_logInButton->move(left, kLoginLogInTop);

    readCredentials();
    credentialCheckboxChanged(saved ? 1 : 0);

    // Connected last, so a signal sent during the set-up above does not reach these slots.
    connect(m_userName, &QLineEdit::returnPressed, this, &CovaLoginView::emailReturnPressed);
    connect(m_password, &QLineEdit::returnPressed, this, &CovaLoginView::passwordReturnPressed);
    // What the user types wins over a refill still on its way.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_refillPending = false; });
    connect(m_saveCheckBox, &QGuiOnOffButton::buttonReleased, this, &CovaLoginView::chechboxClicked);
    connect(m_forgotLink, &QGuiImage::clicked, this, &CovaLoginView::forgetPasswordClicked);
    connect(m_logInButton, &QGuiOnOffButton::buttonReleased, this, &CovaLoginView::logInClicked);
    connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaLoginView::loginChanged);
}

CovaLoginView::~CovaLoginView()
{
    // Must run in this body: the fields are children, which QWidget deletes later, so the password
    // text can still be read.
    keepCredentialsAtClose();
    // Made without a parent, so no widget deletes it.
    delete m_passwordValidator;
}

void CovaLoginView::forgetPasswordClicked()
{
    // An older password page goes first, so there is at most one. The new one is a child of this
    // page's parent and not of this page, because hiding this page would hide its children too.
    delete m_passwordView.data();
    m_passwordView = new CovaPasswordView(parentWidget(), m_client);
    connect(m_passwordView, &CovaPasswordView::cancelWasClicked, this, &CovaLoginView::passwordCancelWasClicked);
    connect(m_passwordView, &CovaPasswordView::sendPasswordWasClicked, this, &CovaLoginView::sendPasswordWasClicked);
    m_passwordView->show();
    hide();
}

void CovaLoginView::logInClicked()
{
    if (!m_userName || !m_password || !m_client)
        return;
    const QString name = m_userName->text();
    const QString password = m_password->text();
    // An incomplete pair is dropped without a message and the client is not asked.
    if (name.isEmpty() || password.isEmpty())
        return;
    // A pair the client turns down is not saved, so it does not replace the remembered one.
    if (m_client->login(name, password))
        saveCredentials();
}

void CovaLoginView::passwordCancelWasClicked()
{
    showLogInPage();
}

void CovaLoginView::sendPasswordWasClicked()
{
    showLogInPage();
}

void CovaLoginView::emailReturnPressed()
{
    logInClicked();
}

void CovaLoginView::passwordReturnPressed()
{
    logInClicked();
}

void CovaLoginView::credentialCheckboxChanged(int state)
{
    CovaCredentials::setSaved(state > 0, m_client);
}

void CovaLoginView::loginChanged()
{
    // A change to logged in is left alone: a refill then would clear the password field, which
    // saveCredentials still has to read after the login.
    if (m_client && !m_client->isLoggedIn())
        readCredentials();
}

void CovaLoginView::chechboxClicked()
{
    // The new state is the opposite of the drawn one; it goes to the box first and then to the
    // store as 1 or 0.
    const bool on = !m_saveCheckBox->isDrawnOn();
    m_saveCheckBox->setOnState(on);
    credentialCheckboxChanged(on ? 1 : 0);
}

void CovaLoginView::setRegisteringView(CovaRegisteringView* view)
{
    // Cuts the former page off first. Otherwise a replaced page could still log in here, and
    // attaching the same page twice would run each slot twice.
    if (m_registeringView)
        m_registeringView->disconnect(this);
    // A guarded pointer: it turns null by itself when the page is deleted elsewhere.
    m_registeringView = view;
    if (!view)
        return;
    connect(view, &CovaRegisteringView::registrationSuccessful, this, &CovaLoginView::registrationSuccessful);
    connect(view, &CovaRegisteringView::cancelWasClicked, this, &CovaLoginView::registeringCancelWasClicked);
}

CovaRegisteringView* CovaLoginView::registeringView() const
{
    return m_registeringView;
}

void CovaLoginView::registrationSuccessful()
{
    if (!m_registeringView)
        return;
    // The new pair is put into the fields because logInClicked reads it from there.
    m_userName->setText(m_registeringView->userName());
    m_password->setText(m_registeringView->password());
    showLogInPage();
    logInClicked();
}

void CovaLoginView::registeringCancelWasClicked()
{
    showLogInPage();
}

void CovaLoginView::paintEvent(QPaintEvent*)
{
    paintStyledBackground(this);
}

void CovaLoginView::saveCredentials()
{
    // The check box is not looked at here; its state has already gone to the store through
    // setSaved.
    CovaCredentials(m_client).rememberLogIn(m_userName->text(), m_password->text());
}

void CovaLoginView::readCredentials()
{
    const QString name = CovaCredentials::userName();
    m_userName->setText(name);
    // Without a remembered name the field is emptied, but the client keeps the name it has.
    if (!name.isEmpty() && m_client)
        m_client->setUserName(name);
    m_password->clear();
    // Set before the call is queued, and cleared by typing or by the refill itself. Qt drops the
    // queued call if the page is destroyed first.
    m_refillPending = true;
    QMetaObject::invokeMethod(this, &CovaLoginView::refillPassword, Qt::QueuedConnection);
}

void CovaLoginView::refillPassword()
{
    QString password;
    // The flag is tested after the store has answered, because the store's event loop lets the
    // user type meanwhile, and that text must not be overwritten. A false answer returns before
    // any member is read. It also leaves the flag set, so the empty field is not taken for the
    // user's choice at close.
    if (!CovaCredentials(m_client).passwordForPage(this, &password) || !m_refillPending)
        return;
    m_refillPending = false;
    // setText sends no textEdited, so this is not mistaken for typing.
    m_password->setText(password);
}

void CovaLoginView::keepCredentialsAtClose()
{
    // True just for a field the user left empty: empty with no refill pending gives true, empty
    // with one pending gives false, and any text gives false.
    CovaCredentials(m_client).keepAtClose(m_password->text().isEmpty() && !m_refillPending);
}

void CovaLoginView::showLogInPage()
{
    if (m_passwordView)
        m_passwordView->hide();
    if (m_registeringView)
        m_registeringView->hide();
    // The page may still be hidden here; Qt keeps the focus request and applies it when the page
    // is shown.
    m_userName->setFocus();
    show();
}
