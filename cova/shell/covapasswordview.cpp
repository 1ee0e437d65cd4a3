/*
 * Builds a fixed page with a name field and two buttons and passes the outcome on as signals.
 * Typing switches the send button on or off; releasing it leads to sendPasswordClicked, which asks
 * the client, reports the result through it and emits sendPasswordWasClicked on success alone.
 * Cancelling is just passed on, so leaving the page is up to whoever listens.
 */
#include "cova/shell/covapasswordview.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/zuguicolorbutton.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/shell/covapagelook.h"

#include <QLabel>

namespace {

constexpr int kPasswordTitleTop = 50;
constexpr int kPasswordCaptionTop = 174;
constexpr int kPasswordFieldTop = 200;
constexpr int kPasswordFieldHeight = 30;
constexpr int kPasswordFieldMaxLength = 40;
constexpr int kPasswordButtonTop = 300;
constexpr int kPasswordButtonWidth = 170;
constexpr int kPasswordButtonHeight = 35;
constexpr int kPasswordButtonGap = 20;
constexpr int kPasswordCaptionPixels = 14;
constexpr int kPasswordFieldPixels = 16;
// Second argument of reportMessage: 1 goes with the success text, 0 with the failure text.
constexpr int kPasswordInformation = 1;
constexpr int kPasswordError = 0;

// The page's own style sheet has no selector and so reaches its children too; the field needs this
// one to get an opaque background.
const QString kPasswordFieldStyle = QStringLiteral("QLineEdit { background: rgb(204, 204, 204); color: rgb(0, 0, 0); }");

} // namespace

CovaPasswordView::CovaPasswordView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
    CovaPageLook::setUpPage(this);
    CovaPageLook::addTitle(this, tr("Forgot Password?"), kPasswordTitleTop);

    auto* caption = new QLabel(tr("Orvanta Username"), this);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(CovaPageLook::textFont(kPasswordCaptionPixels));
    caption->setStyleSheet(CovaPageLook::kTitleStyle);
    caption->adjustSize();
    caption->move(CovaPageLook::kColumnLeft, kPasswordCaptionTop);

    m_userName = new ZuQLineEdit(this);
    m_userName->setFont(CovaPageLook::textFont(kPasswordFieldPixels));
    m_userName->setMaxLength(kPasswordFieldMaxLength);
    m_userName->setStyleSheet(kPasswordFieldStyle);
    m_userName->setFixedSize(CovaPageLook::kColumnWidth, kPasswordFieldHeight);
    m_userName->move(CovaPageLook::kColumnLeft, kPasswordFieldTop);
    // The page is usually not visible yet; Qt then gives the field the focus once it is shown.
    m_userName->setFocus();

    const QSize buttonSize(kPasswordButtonWidth, kPasswordButtonHeight);
    m_cancel = createColorButton(this, tr("Cancel"), CovaPageLook::textFont(kPasswordCaptionPixels), buttonSize);
    m_cancel->setPushStyle(true);
    m_cancel->move(CovaPageLook::kColumnLeft, kPasswordButtonTop);
    m_send = createColorButton(this, tr("Send New Password"), CovaPageLook::textFont(kPasswordCaptionPixels), buttonSize);
    m_send->setPushStyle(true);
    // The field starts empty and textChanged has not fired yet, so the disabled state has to be
    // set by hand.
    m_send->setEnabled(false);
    // The two buttons and the gap fill the column exactly: 170 + 20 + 170 = 360, so this one runs
    // from 522 to 692, the column's right edge.
    m_send->move(CovaPageLook::kColumnLeft + kPasswordButtonWidth + kPasswordButtonGap, kPasswordButtonTop);

    // Connected after the buttons exist, because userNameTextChanged uses m_send without a check.
    connect(m_userName, &QLineEdit::textChanged, this, &CovaPasswordView::userNameTextChanged);
    connect(m_cancel, &ZuGuiColorButton::buttonReleased, this, &CovaPasswordView::cancelClicked);
    connect(m_send, &ZuGuiColorButton::buttonReleased, this, &CovaPasswordView::sendPasswordClicked);
}

void CovaPasswordView::cancelClicked()
{
    emit cancelWasClicked();
}

void CovaPasswordView::sendPasswordClicked()
{
    // The slot is public and can be called without the button, so the empty name is checked here
    // again. Without a client nothing happens and no message appears.
    if (!m_userName || !m_client || m_userName->text().isEmpty())
        return;
    if (m_client->sendNewPassword()) {
        // Reported before the signal, so the message is out whatever the receivers then do with
        // the page.
        m_client->reportMessage(tr("A new password has been sent to your email address."), kPasswordInformation);
        emit sendPasswordWasClicked();
        return;
    }
    m_client->reportMessage(tr("Could not send new password. Please get in contact with the support group"), kPasswordError);
}

void CovaPasswordView::userNameTextChanged(const QString& text)
{
    m_send->setEnabled(!text.isEmpty());
}
