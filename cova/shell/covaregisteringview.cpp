/*
 * Collects name, password and e-mail for a new account and keeps the create button disabled until
 * CovaRegistration accepts the entries. Each change of a text runs updateCreateEnabled, which
 * looks at all five fields together. A click on create compares the repeated entries, registers
 * the user, hides the page and emits registrationSuccessful; the log-in itself is left to the
 * receiver, which can read userName() and password() because hiding keeps the texts.
 */
#include "cova/shell/covaregisteringview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetvalidator.h"
#include "controls/zuguicolorbutton.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/shell/covapagelook.h"
#include "cova/shell/covaregistration.h"

#include <QCoreApplication>

namespace {

constexpr int kRegisteringTitleTop = 50;
constexpr int kRegisteringFirstFieldTop = 160;
constexpr int kRegisteringFieldStep = 56;
constexpr int kRegisteringFieldHeight = 40;
constexpr int kRegisteringButtonGap = 20;
constexpr int kRegisteringButtonTopGap = 30;
constexpr int kRegisteringButtonWidth = 170;
constexpr int kRegisteringButtonHeight = 35;
constexpr int kRegisteringButtonPixels = 14;

} // namespace

CovaRegisteringView::CovaRegisteringView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
    CovaPageLook::setUpPage(this);
    CovaPageLook::addTitle(this, tr("Create Account"), kRegisteringTitleTop);

    const QSize fieldSize(CovaPageLook::kColumnWidth, kRegisteringFieldHeight);
    int y = kRegisteringFirstFieldTop;
    // y is captured by reference, so each call also moves the next field 56 down; the order of the
    // calls is the order on the page.
    auto addField = [&](const QString& placeholder) {
        ZuQLineEdit* field = CovaRegistration::createField(this, placeholder, fieldSize);
        field->move(CovaPageLook::kColumnLeft, y);
        y += kRegisteringFieldStep;
        return field;
    };
    m_name = addField(tr("Nickname"));
    // A line edit does not own its validator, so the client's one stays with the client; without a
    // client the field gets none.
    m_name->setValidator(m_client ? m_client->userNameValidator() : nullptr);
    m_password = addField(tr("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_repassword = addField(tr("Re-enter password"));
    m_repassword->setEchoMode(QLineEdit::Password);
    m_email = addField(tr("Email"));
    m_reemail = addField(tr("Re-enter email"));
    m_name->setFocus();

    const QFont buttonFont = CovaPageLook::textFont(kRegisteringButtonPixels);
    const QSize buttonSize(kRegisteringButtonWidth, kRegisteringButtonHeight);
    // y already points one step past the last field, which is taken back here: after five fields y
    // is 440, the last one covers 384 to 424, and 440 + 30 - 56 + 40 = 454 is 30 below it.
    const int buttonTop = y + kRegisteringButtonTopGap - kRegisteringFieldStep + kRegisteringFieldHeight;
    m_cancel = createColorButton(this, tr("Cancel"), buttonFont, buttonSize);
    m_cancel->setPushStyle(true);
    m_cancel->move(CovaPageLook::kColumnLeft, buttonTop);
    m_create = createColorButton(this, tr("Create Account"), buttonFont, buttonSize);
    m_create->setPushStyle(true);
    m_create->setEnabled(false);
    m_create->move(CovaPageLook::kColumnLeft + kRegisteringButtonWidth + kRegisteringButtonGap, buttonTop);

    // The name shares the password's slot, since both only need the enabled state worked out anew.
    connect(m_name, &QLineEdit::textChanged, this, &CovaRegisteringView::passwordTextChanged);
    connect(m_password, &QLineEdit::returnPressed, this, &CovaRegisteringView::passwordReturnPressed);
    connect(m_password, &QLineEdit::editingFinished, this, &CovaRegisteringView::passwordEditingFinished);
    connect(m_password, &QLineEdit::textChanged, this, &CovaRegisteringView::passwordTextChanged);
    connect(m_repassword, &QLineEdit::textChanged, this, &CovaRegisteringView::repasswordTextChanged);
    connect(m_email, &QLineEdit::textChanged, this, &CovaRegisteringView::emailTextChanged);
    connect(m_reemail, &QLineEdit::textChanged, this, &CovaRegisteringView::reemailTextChanged);
    connect(m_cancel, &ZuGuiColorButton::buttonReleased, this, &CovaRegisteringView::cancelClicked);
    connect(m_create, &ZuGuiColorButton::buttonReleased, this, &CovaRegisteringView::createUserClicked);
}

QString CovaRegisteringView::userName() const
{
    return m_name ? m_name->text() : QString();
}

QString CovaRegisteringView::password() const
{
    return m_password ? m_password->text() : QString();
}

void CovaRegisteringView::cancelClicked()
{
    emit cancelWasClicked();
}

void CovaRegisteringView::createUserClicked()
{
    if (!m_client)
        return;
    const QString title = tr("%1 Connect").arg(QStringLiteral("Orvanta"));
    // Both steps can refuse, and then the page stays with its entries. The empty last argument
    // stands where CovaRegisterView passes the talents.
    if (!CovaRegistration::checkRepetitions(this, title, m_password->text(), m_repassword->text(), m_email->text(),
                                            m_reemail->text()))
        return;
    if (!CovaRegistration::registerUser(m_client, m_name->text(), m_password->text(), m_email->text(), QString()))
        return;
    // The page is hidden before the signal, so a receiver that shows another page finds this one
    // out of the way; nothing of the view is touched after the emit.
    hide();
    emit registrationSuccessful();
}

void CovaRegisteringView::passwordReturnPressed()
{
}

void CovaRegisteringView::passwordEditingFinished()
{
}

void CovaRegisteringView::passwordTextChanged(const QString&)
{
    updateCreateEnabled();
}

void CovaRegisteringView::repasswordTextChanged(const QString&)
{
    updateCreateEnabled();
}

void CovaRegisteringView::emailTextChanged(const QString&)
{
    updateCreateEnabled();
}

void CovaRegisteringView::reemailTextChanged(const QString&)
{
    updateCreateEnabled();
}

// Without a client the button is left as it is, which from the constructor on means disabled.
void CovaRegisteringView::updateCreateEnabled()
{
    if (!m_client)
        return;
    m_create->setEnabled(CovaRegistration::canCreate(m_name->text(), m_password->text(), m_repassword->text(),
                                                     m_email->text(), m_reemail->text()));
}
