/*
 * Stacks chat bubbles by hand, without a layout: each new one is placed at the summed height of
 * those before it. Bubbles and message pointers sit in two lists with matching indices, which must
 * grow and empty together. Refreshing the marks reads the messages through those pointers, while
 * clearing deletes just the bubbles.
 */
#include "cova/social/covamessagelistview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cova/social/covamessageitem.h"

#include <QLabel>

namespace {
constexpr int kBubbleGap = 5;
constexpr int kOwnIndent = 20;
constexpr int kBubbleBuddyChatLine = 1;
constexpr int kBubbleProjectChatLine = 2;
} // namespace

CovaMessageListView::CovaMessageListView(QWidget* parent, ZuMediaProjectClient* client, int width, int height)
    : QWidget(parent)
    , m_client(client)
    , m_width(width)
    , m_height(height)
{
    resize(width, height);
}

bool CovaMessageListView::isUndelivered(const ZuNetMessage* message) const
{
    return m_client && message->m_id == 0 && message->m_senderId == m_client->userId()
        && (message->m_type == kBubbleBuddyChatLine || message->m_type == kBubbleProjectChatLine);
}

// Each bubble is moved, changed or not: heights of 40 and 60 put the next ones at 45 and 110.
void CovaMessageListView::refreshMarks()
{
    // A mark changes a bubble's height: the bubbles below move with it.
    int y = 0;
    for (int i = 0; i < m_items.size() && i < m_shown.size(); ++i) {
        CovaMessageItem* item = m_items.at(i);
        const bool undelivered = isUndelivered(m_shown.at(i));
        if (item->isUndelivered() != undelivered) {
            item->setUndelivered(undelivered);
            item->fitHeight();
        }
        item->move(item->x(), y);
        y += item->height() + kBubbleGap;
    }
}

void CovaMessageListView::addMessage(ZuNetMessage* message, bool sending)
{
    if (!message || !m_client || !m_client->isLoggedIn())
        return;
    const bool fromOtherUser = m_client->userId() != message->m_senderId;
    const QString name = m_client->nameOfBuddy(message->m_senderId);
    const QString text = message->text();

    // With a width of 300 and a margin of 42 the bubble is 258 wide: another user's spans 0 to
    // 258, an own one 20 to 278.
    const int bubbleWidth = qMax(0, width() - m_rightMargin);
    auto* item = new CovaMessageItem(this, bubbleWidth, fromOtherUser);
    item->setFixedWidth(bubbleWidth);
    item->textLabel()->setText(text);
    item->headerLabel()->setText(name);
    // A line being sent may still have id 0 and would otherwise look refused.
    item->setUndelivered(!sending && isUndelivered(message));
    item->setStyleSheet(CovaMessageItem::bubbleStyleSheet());

    item->move(fromOtherUser ? 0 : kOwnIndent, contentHeight());
    item->show();
    // Text, mark and sheet are in place by now, so the measured height includes them.
    item->fitHeight();
    m_items.append(item);
    m_shown.append(message);
}

void CovaMessageListView::clear()
{
    qDeleteAll(m_items);
    m_items.clear();
    m_shown.clear();
    // Undoes the panel's growth, so a shorter conversation does not keep the old length.
    resize(m_width, m_height);
}

int CovaMessageListView::contentHeight() const
{
    int height = 0;
    for (const CovaMessageItem* item : m_items)
        height += item->height() + kBubbleGap;
    return height;
}
