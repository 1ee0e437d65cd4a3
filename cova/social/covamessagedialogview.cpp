/*
 * Adds a plain-text field to the common dialog frame and, when the action is triggered, builds a
 * message from the stored type, ids and text and hands it to the client. The caller must set the
 * type beforehand, since 0 stands for none and stops the send with the dialog left open.
 */
#include "cova/social/covamessagedialogview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"

#include <QDateTime>
#include <QTextEdit>

namespace {
constexpr int kFieldLeft = 20;
constexpr int kFieldTop = 85;
constexpr int kFieldHeight = 80;
const char kFieldStyle[] = "QTextEdit { background: rgb(204, 204, 204); color: rgb(0, 0, 0); "
                           "border: 1px solid rgb(107, 114, 122); border-radius: 2px; }";
} // namespace

CovaMessageDialogView::CovaMessageDialogView(const QString& title, QWidget* parent, ZuMediaProjectClient* client)
    : CovaDialogView(parent, client, title, tr("Send"))
{
    QWidget* frame = innerFrame();
    m_textField = new QTextEdit(frame);
    m_textField->setAcceptRichText(false);
    m_textField->move(kFieldLeft, kFieldTop);
    // Keeps equal margins left and right: a frame 400 wide gives a field of 400 - 2 * 20 = 360.
    m_textField->resize(frame->width() - 2 * kFieldLeft, kFieldHeight);
    m_textField->setPlaceholderText(tr("Enter your message"));
    m_textField->setStyleSheet(QLatin1String(kFieldStyle));
}

void CovaMessageDialogView::actionTriggered()
{
    ZuMediaProjectClient* owner = client();
    if (!m_textField || !owner || m_messageType == 0)
        return;
    auto* message = new ZuNetMessage(m_messageType, m_senderId, m_textField->toPlainText(), m_receiverId,
                                     m_projectId);
    // Stamped before the hand-over, so the client receives the message with its date already set.
    message->m_date = QDateTime::currentMSecsSinceEpoch();
    owner->handleMessage(message, true);
    emit messageSent();
    hide();
}
