/*
 * Writes the client's received or sent messages into a log and sends the input line to a chosen
 * buddy. Each update rewrites the whole log from the client's list, so the view keeps no messages,
 * only the mode and the buddy's id. An arriving message brings up the received list, and a typed
 * line handed to the client brings up the sent one.
 */
#include "cova/social/covamessageview.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTextEdit>

namespace {

constexpr int kMessageChatLine = 1;
const QColor kMessageLabelColor(0x70, 0xa0, 0xa0);
const QColor kMessageValueColor(0x80, 0xc0, 0xc0);
const QColor kMessageTextColor(0xe0, 0xf0, 0xf0);

} // namespace

CovaMessageView::CovaMessageView(QWidget* parent, ZuMediaProjectClient* client)
    : CovaLogView(parent)
    , m_client(client)
{
    if (m_client)
        connect(m_client, &ZuMediaProjectClient::messageReceived, this, &CovaMessageView::messageReceived);
}

void CovaMessageView::buddyChanged(ZuMediaProjectBuddy* buddy)
{
    // Keeping the id rather than the pointer lets the buddy object go away; 0 means none, and
    // commit then sends nothing.
    m_buddyId = buddy ? buddy->m_id : 0;
}

void CovaMessageView::inboxChanged()
{
    m_mode = kReceived;
    showMessages(m_client ? m_client->receivedMessages() : QList<ZuNetMessage*>());
}

void CovaMessageView::messageReceived(ZuNetMessage* message)
{
    Q_UNUSED(message)
    inboxChanged();
}

void CovaMessageView::outboxChanged()
{
    m_mode = kSent;
    showMessages(m_client ? m_client->sentMessages() : QList<ZuNetMessage*>());
}

void CovaMessageView::setMode(int mode)
{
    // m_mode is 0 or 1, so a repeated 1 stops here, while a 2 rewrites the sent log each time.
    if (mode == m_mode)
        return;
    if (mode != kReceived)
        outboxChanged();
    else
        inboxChanged();
}

void CovaMessageView::showMessages(const QList<ZuNetMessage*>& messages)
{
    // Cleared before the login check, so a logged-out client leaves an empty log.
    log()->clear();
    if (!m_client || !m_client->isLoggedIn())
        return;
    for (const ZuNetMessage* message : messages) {
        if (!message)
            continue;
        const QString date = QDateTime::fromMSecsSinceEpoch(message->m_date).toLocalTime().toString(Qt::TextDate);
        appendText(tr("Message from: "), kMessageLabelColor);
        appendText(m_client->nameOfBuddy(message->m_senderId), kMessageValueColor);
        appendText(tr(", To: "), kMessageLabelColor);
        appendText(m_client->nameOfBuddy(message->m_receiverId), kMessageValueColor);
        appendText(tr(", Date: "), kMessageLabelColor);
        appendText(date, kMessageValueColor);
        appendText(tr(", Text: "), kMessageLabelColor);
        appendText(message->text(), kMessageTextColor);
        appendText(QStringLiteral("\n\r"), kMessageTextColor);
    }
}

void CovaMessageView::commit()
{
    const QString text = input()->text();
    // A line that cannot be sent at all is dropped, unlike one that fails in handleMessage.
    if (!m_client || !m_client->isLoggedIn() || m_buddyId == 0 || text.isEmpty()) {
        input()->clear();
        return;
    }
    // The receiver is the buddy and the project id is 0; the client takes the message over.
    auto* message = new ZuNetMessage(kMessageChatLine, m_client->userId(), text, m_buddyId, 0);
    const bool sent = m_client->handleMessage(message, true);
    // The client may have logged out while the service answered.
    if (!m_client)
        return;
    // The sent list is shown after a failure too; only the input's text depends on the result.
    outboxChanged();
    if (sent)
        input()->clear();
}
