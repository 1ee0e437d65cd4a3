#include "cova/social/covamessageview.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cloud/zunetvalidator.h"
#include "controls/qguiimage.h"
#include "framework/imagepath.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace {

constexpr int kMessageInputHeight = 40;
constexpr int kMessageLogPointSize = 12;
constexpr int kMessageChatLine = 1;
const QColor kMessageLabelColor(0x70, 0xa0, 0xa0);
const QColor kMessageValueColor(0x80, 0xc0, 0xc0);
const QColor kMessageTextColor(0xe0, 0xf0, 0xf0);

// Appends a piece of plain text in its colour: never read as markup.
void insertPiece(QTextCursor& cursor, const QString& text, const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(color);
    cursor.insertText(text, format);
}

} // namespace

CovaMessageView::CovaMessageView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_validator(new ZuNetValidator(this))
    , m_client(client)
{
    auto* background = new QGuiImage(this, imagePath(QStringLiteral("mainbg.png")));
    resize(background->size());
    const int w = width();
    const int h = height();

    m_log = new QTextEdit(this);
    m_log->move(0, 0);
    m_log->resize(w, h - kMessageInputHeight);
    m_log->setStyleSheet(QStringLiteral("background: transparent; color: #80f0f0;"));
    QFont font = m_log->font();
    font.setPointSize(kMessageLogPointSize);
    m_log->setFont(font);
    m_log->setReadOnly(true);
    m_log->setAcceptRichText(false);

    m_input = new QLineEdit(this);
    m_input->resize(w, kMessageInputHeight);
    m_input->move(0, h - kMessageInputHeight);
    m_input->setValidator(m_validator);
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(0, 0, 0, 128); selection-background-color: "
                                          "rgb(0, 0, 0); color: #80f0f0; }"));

    connect(m_input, &QLineEdit::returnPressed, this, &CovaMessageView::commit);
    if (m_client)
        connect(m_client, &ZuMediaProjectClient::messageReceived, this, &CovaMessageView::messageReceived);
}

void CovaMessageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_log->move(0, 0);
    m_log->resize(width(), height() - kMessageInputHeight);
    m_input->resize(width(), kMessageInputHeight);
    m_input->move(0, height() - kMessageInputHeight);
}

void CovaMessageView::buddyChanged(ZuMediaProjectBuddy* buddy)
{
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
    if (mode == m_mode)
        return;
    if (mode != kReceived)
        outboxChanged();
    else
        inboxChanged();
}

void CovaMessageView::showMessages(const QList<ZuNetMessage*>& messages)
{
    m_log->clear();
    if (!m_client || !m_client->isLoggedIn())
        return;
    QTextCursor cursor(m_log->document());
    cursor.movePosition(QTextCursor::End);
    for (const ZuNetMessage* message : messages) {
        if (!message)
            continue;
        const QString date = QDateTime::fromMSecsSinceEpoch(message->m_date).toLocalTime().toString(Qt::TextDate);
        insertPiece(cursor, tr("Message from: "), kMessageLabelColor);
        insertPiece(cursor, m_client->nameOfBuddy(message->m_senderId), kMessageValueColor);
        insertPiece(cursor, tr(", To: "), kMessageLabelColor);
        insertPiece(cursor, m_client->nameOfBuddy(message->m_receiverId), kMessageValueColor);
        insertPiece(cursor, tr(", Date: "), kMessageLabelColor);
        insertPiece(cursor, date, kMessageValueColor);
        insertPiece(cursor, tr(", Text: "), kMessageLabelColor);
        insertPiece(cursor, message->text(), kMessageTextColor);
        insertPiece(cursor, QStringLiteral("\n\r"), kMessageTextColor);
    }
}

void CovaMessageView::commit()
{
    const QString text = m_input->text();
    if (!m_client || !m_client->isLoggedIn() || m_buddyId == 0 || text.isEmpty()) {
        m_input->clear();
        return;
    }
    auto* message = new ZuNetMessage(kMessageChatLine, m_client->userId(), text, m_buddyId, 0);
    const bool sent = m_client->handleMessage(message, true);
    // The client may have logged out while the service answered.
    if (!m_client)
        return;
    outboxChanged();
    if (sent)
        m_input->clear();
}
