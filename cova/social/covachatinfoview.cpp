#include "cova/social/covachatinfoview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetvalidator.h"
#include "controls/qguiimage.h"
#include "framework/imagepath.h"

#include <QLineEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace {

constexpr int kChatEntryHeight = 40;
constexpr int kChatEntriesPointSize = 12;

} // namespace

CovaChatInfoView::CovaChatInfoView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_validator(new ZuNetValidator(this))
    , m_client(client)
{
    auto* background = new QGuiImage(this, imagePath(QStringLiteral("mainbg.png")));
    resize(background->size());
    const int w = width();
    const int h = height();

    m_entriesView = new QTextEdit(this);
    m_entriesView->move(0, 0);
    m_entriesView->setFixedSize(w, h - kChatEntryHeight);
    m_entriesView->setStyleSheet(QStringLiteral("background: transparent; color: #80f0f0;"));
    QFont font = m_entriesView->font();
    font.setPointSize(kChatEntriesPointSize);
    m_entriesView->setFont(font);
    m_entriesView->setReadOnly(true);
    m_entriesView->setAcceptRichText(false);

    m_entryField = new QLineEdit(this);
    m_entryField->setFixedSize(w, kChatEntryHeight);
    m_entryField->move(0, h - kChatEntryHeight);
    m_entryField->setValidator(m_validator);
    m_entryField->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(0, 0, 0, 128); "
                                               "selection-background-color: rgb(0, 0, 0); color: #80f0f0; }"));
    connect(m_entryField, &QLineEdit::returnPressed, this, &CovaChatInfoView::commit);
}

void CovaChatInfoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_entriesView->setFixedSize(width(), height() - kChatEntryHeight);
    m_entriesView->move(0, 0);
    m_entryField->setFixedSize(width(), kChatEntryHeight);
    m_entryField->move(0, height() - kChatEntryHeight);
}

void CovaChatInfoView::timerEvent(QTimerEvent* event)
{
    Q_UNUSED(event)
    if (m_client && m_client->isLoggedIn() && m_chatId != 0 && isVisible())
        chatChanged(m_chatId);
}

void CovaChatInfoView::chatChanged(qulonglong id)
{
    m_chatId = id;
    m_entriesView->clear();
    if (!m_client || !m_client->isLoggedIn() || id == 0)
        return;
    const QStringList entries = m_client->chatEntries(id, kEntryCount);
    QTextCursor cursor(m_entriesView->document());
    // Other users' lines: plain text, one paragraph each.
    const QTextCharFormat format;
    for (int i = 0; i < entries.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(entries.at(i), format);
    }
}

void CovaChatInfoView::commit()
{
    const QString text = m_entryField->text();
    if (!m_client || !m_client->isLoggedIn() || m_chatId == 0 || text.isEmpty()) {
        m_entryField->clear();
        return;
    }
    const bool posted = m_client->postChatLine(m_chatId, text);
    chatChanged(m_chatId);
    if (posted)
        m_entryField->clear();
}
