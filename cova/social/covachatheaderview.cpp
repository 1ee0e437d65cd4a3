/*
 * Shows the name and subject of one chat over a background image. setChat() is the single place
 * that builds the widgets: it throws away the old content and creates new fields if there is a
 * chat to show. A login change runs it again with the stored id.
 */
#include "cova/social/covachatheaderview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetchat.h"
#include "controls/qguiimage.h"
#include "controls/zuqlineedit.h"
#include "framework/imagepath.h"

#include <QLabel>

namespace {

constexpr int kChatHeaderFontPixelSize = 18;
constexpr int kChatHeaderInset = 4;
constexpr int kChatHeaderNameLeft = 8;
constexpr int kChatHeaderMargin = 12;
constexpr int kChatHeaderShrink = 8;

} // namespace

CovaChatHeaderView::CovaChatHeaderView(QWidget* parent, ZuMediaProjectClient* client, quint64 chatId)
    : QWidget(parent)
    , m_client(client)
{
    auto* background = new QGuiImage(this, imagePath(QStringLiteral("headerbg.png")));
    resize(background->size());
    // Queued, so the rebuild, which deletes child widgets, runs after the client has finished
    // emitting its signal.
    if (m_client)
        connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaChatHeaderView::loginChanged,
                Qt::QueuedConnection);
    setChat(chatId);
}

void CovaChatHeaderView::loginChanged()
{
    setChat(m_chatId);
}

void CovaChatHeaderView::metaReturnPressed()
{
    if (!m_client || !m_client->isLoggedIn() || m_chatId == 0 || !m_subjectField)
        return;
    // The subject is read, and not stored anywhere yet.
    const QString subject = m_subjectField->text();
    Q_UNUSED(subject)
}

void CovaChatHeaderView::setChat(qulonglong chatID)
{
    // Deletes the field and the label too, as they are its children. The guarded pointers then
    // become null by themselves, so an early return below leaves no stale pointer.
    delete m_content;
    // Stored before the login test, so a chat chosen while logged out appears once loginChanged()
    // runs.
    m_chatId = chatID;
    if (m_chatId == 0 || !m_client || !m_client->isLoggedIn())
        return;
    const ZuNetChat* chat = m_client->chatById(m_chatId);
    if (!chat)
        return;

    m_content = new QWidget(this);
    m_content->setStyleSheet(QStringLiteral("background: transparent;"));
    m_content->resize(size());
    // Children added to a parent that is already visible stay hidden until shown, hence the
    // explicit calls here and below.
    m_content->show();

    QFont font;
    font.setPixelSize(kChatHeaderFontPixelSize);
    font.setFamily(QStringLiteral("PT sans"));
    // Name at the left, subject at the right: a header of 400 by 40 gives w = 200, two fields of
    // 188 by 32, and the subject starting at x = 204.
    const int w = width() / 2;
    const int hh = height() - kChatHeaderShrink;

    m_subjectField = new ZuQLineEdit(m_content);
    m_subjectField->setFixedSize(w - kChatHeaderMargin, hh);
    m_subjectField->move(w + kChatHeaderInset, kChatHeaderInset);
    m_subjectField->setMaxLength(kSubjectMaxLength);
    m_subjectField->setFont(font);
    m_subjectField->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(0, 0, 0, 100); "
                                                 "selection-background-color: rgb(0, 0, 0); color: #FFFFFF; }"));
    // The line edit cuts a longer text to the maximum length set above.
    m_subjectField->setText(chat->m_kind);
    m_subjectField->show();
    if (chat->m_ownerId == m_client->userId()) {
        m_subjectField->setPlaceholderText(tr("Subject (Invitation, Question)"));
        connect(m_subjectField, &ZuQLineEdit::returnPressed, this, &CovaChatHeaderView::metaReturnPressed);
    } else {
        m_subjectField->setEnabled(false);
    }

    // A chat's name comes from its creator: never read as markup.
    m_nameLabel = new QLabel(m_content);
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setText(chat->m_name);
    m_nameLabel->setFixedSize(w - kChatHeaderMargin, hh);
    m_nameLabel->move(kChatHeaderNameLeft, kChatHeaderInset);
    m_nameLabel->setFont(font);
    m_nameLabel->setStyleSheet(QStringLiteral("color: #80f0f0;"));
    m_nameLabel->show();
}
