/*
 * Supplies the friend's side of the message view: which lines to list, which message belongs here
 * and how a new line is addressed. The only state is the friend's user id, which setFriend stores
 * before it rebuilds the bubbles. A loaded project triggers the same rebuild with the id
 * unchanged.
 */
#include "cova/social/covafriendchatview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cova/social/covamessagecenter.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/zumodelitem.h"

namespace {
constexpr int kBuddyChatLine = 1;
} // namespace

CovaFriendChatView::CovaFriendChatView(QWidget* parent, ZuMediaProjectClient* client,
                                       CovaMessageCenter* messageCenter, int width, int height)
    : CovaMessagesBaseView(parent, client, messageCenter, width, height)
{
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        connect(handler, &ZuMediaProjectHandler::projectLoaded, this, &CovaFriendChatView::mediaProjectLoaded);
}

void CovaFriendChatView::setFriend(ZuModelItem* row)
{
    if (!row)
        return;
    // A list rebuilt names the same friend with a new row: the bubbles stay.
    const quint64 friendId = quint64(row->id());
    // An id of 0 is never taken as unchanged, so such a row rebuilds every time.
    if (friendId != 0 && friendId == m_friendId)
        return;
    // The id must change before the rebuild, because messages() reads it.
    m_friendId = friendId;
    updateMessages();
}

void CovaFriendChatView::mediaProjectLoaded(ZuMediaProject* project)
{
    if (project)
        updateMessages();
}

// The user's own id counts as no friend. False also covers a client that is gone, which lets
// createMessage use client() without a test.
bool CovaFriendChatView::hasFriend() const
{
    ZuMediaProjectClient* owner = client();
    return owner && m_friendId != 0 && m_friendId != owner->userId();
}

ZuNetMessage* CovaFriendChatView::createMessage(const QString& text)
{
    if (!hasFriend())
        return nullptr;
    return new ZuNetMessage(kBuddyChatLine, client()->userId(), text, m_friendId, 0);
}

bool CovaFriendChatView::concerns(const ZuNetMessage* message) const
{
    // With friend 7, chat lines from 7 and to 7 both pass. The test for 0 keeps an unset friend
    // from matching a message that has 0 as sender or receiver.
    return message && message->m_type == kBuddyChatLine && m_friendId != 0
        && (message->m_senderId == m_friendId || message->m_receiverId == m_friendId);
}

QList<ZuNetMessage*> CovaFriendChatView::messages()
{
    CovaMessageCenter* center = messageCenter();
    if (!hasFriend() || !center)
        return {};
    return center->chatMessages(m_friendId);
}
