#include "cova/social/covamessagelistview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cova/social/covamessageitem.h"

#include <QLabel>

namespace {
constexpr int kBubbleGap = 5;
constexpr int kOwnIndent = 20;
} // namespace

CovaMessageListView::CovaMessageListView(QWidget* parent, ZuMediaProjectClient* client, int width, int height)
    : QWidget(parent)
    , m_client(client)
    , m_width(width)
    , m_height(height)
{
    resize(width, height);
}

void CovaMessageListView::addMessage(ZuNetMessage* message)
{
    if (!message || !m_client || !m_client->isLoggedIn())
        return;
    const bool fromOtherUser = m_client->userId() != message->m_senderId;
    const QString name = m_client->nameOfBuddy(message->m_senderId);
    const QString text = message->text();

    const int bubbleWidth = qMax(0, width() - m_rightMargin);
    auto* item = new CovaMessageItem(this, bubbleWidth, fromOtherUser);
    item->setFixedWidth(bubbleWidth);
    item->textLabel()->setText(text);
    item->headerLabel()->setText(name);
    item->setStyleSheet(CovaMessageItem::bubbleStyleSheet());

    item->move(fromOtherUser ? 0 : kOwnIndent, contentHeight());
    item->show();
    item->fitHeight();
    m_items.append(item);
}

void CovaMessageListView::clear()
{
    qDeleteAll(m_items);
    m_items.clear();
    resize(m_width, m_height);
}

int CovaMessageListView::contentHeight() const
{
    int height = 0;
    for (const CovaMessageItem* item : m_items)
        height += item->height() + kBubbleGap;
    return height;
}
