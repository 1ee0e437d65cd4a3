/*
 * Shows a chat's last entries and posts new lines to it. Each refresh clears the view and fetches
 * the entries again, whether it comes from a chat change, a timer or a posted line.
 */
#include "cova/social/covachatinfoview.h"

#include "cloud/zumediaprojectclient.h"

#include <QLineEdit>
#include <QTextEdit>

CovaChatInfoView::CovaChatInfoView(QWidget* parent, ZuMediaProjectClient* client)
    : CovaLogView(parent)
    , m_client(client)
{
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
    entriesView()->clear();
    if (!m_client || !m_client->isLoggedIn() || id == 0)
        return;
    const QStringList entries = m_client->chatEntries(id, kEntryCount);
    // Other users' lines: plain text, one paragraph each.
    for (int i = 0; i < entries.size(); ++i)
        appendText(i > 0 ? QLatin1Char('\n') + entries.at(i) : entries.at(i), QColor());
}

void CovaChatInfoView::commit()
{
    const QString text = entryField()->text();
    if (!m_client || !m_client->isLoggedIn() || m_chatId == 0 || text.isEmpty()) {
        entryField()->clear();
        return;
    }
    const bool posted = m_client->postChatLine(m_chatId, text);
    chatChanged(m_chatId);
    if (posted)
        entryField()->clear();
}
