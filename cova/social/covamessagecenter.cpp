/*
 * Passes messages announced by the client to the registered listeners and answers queries by
 * filtering the client's received and sent lists. The queries return new lists that hold the
 * client's own message pointers, so sorting a result leaves the client's order alone. A delivery
 * runs over a snapshot of the listeners, and m_deliveries lets removeListener reach the running
 * ones, so that a listener that goes away halfway is not called.
 */
#include "cova/social/covamessagecenter.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cova/social/icovamessagecenterlistener.h"

#include <algorithm>

namespace {

enum MessageType {
    kBuddyChat = 1,
    kProjectChat = 2,
    kProjectChanged = 7,
    kProjectInvitation = 13,
    kProjectNotice = 14,
    kProjectNoticeOther = 15,
    kProjectDeleted = 16,
    kProjectLeft = 17,
};

const QList<int> kProjectTypes{kProjectChat,       kProjectChanged, kProjectInvitation, kProjectNotice,
                               kProjectNoticeOther, kProjectDeleted, kProjectLeft};

// Dates are milliseconds since 1970 UTC, compared unsigned.
void sortByDate(QList<ZuNetMessage*>& messages)
{
    std::sort(messages.begin(), messages.end(), [](const ZuNetMessage* a, const ZuNetMessage* b) {
        // The cast puts negative dates last: -1 becomes the largest 64-bit value.
        return static_cast<quint64>(a->m_date) < static_cast<quint64>(b->m_date);
    });
}

} // namespace

CovaMessageCenter::CovaMessageCenter(ZuObject* owner, ZuMediaProjectClient* client)
    : ZuNode(QStringLiteral("CovaMessageCenter"), nullptr, owner)
    , ZuValueContainer(this)
    , m_client(client)
{
    addValue(QStringLiteral("MessageCenterProject"), kProjectValueId, 0.0, true, false);
    // A direct connection runs the listeners inside the client's emit, so they have seen the
    // message before the emit returns.
    if (m_client)
        connect(m_client, &ZuMediaProjectClient::messageReceived, this, &CovaMessageCenter::messageReceived,
                Qt::DirectConnection);
}

void CovaMessageCenter::addListener(ICovaMessageCenterListener* listener)
{
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void CovaMessageCenter::removeListener(ICovaMessageCenterListener* listener)
{
    if (m_listeners.removeAll(listener) == 0)
        return;
    // Deliveries nest when a listener causes another message, so the removal is marked in each one
    // still running. With A, B and C registered, if A destroys B during its call, B is marked here
    // and the loop goes on to C.
    for (QSet<ICovaMessageCenterListener*>* removed : qAsConst(m_deliveries))
        removed->insert(listener);
}

void CovaMessageCenter::messageReceived(ZuNetMessage* message)
{
    if (!message)
        return;
    // Registrations made meanwhile count from the next message on; a
    // listener removed meanwhile (its destructor deregisters) is skipped.
    const QList<ICovaMessageCenterListener*> listeners = m_listeners;
    QSet<ICovaMessageCenterListener*> removed;
    m_deliveries.append(&removed);
    for (ICovaMessageCenterListener* listener : listeners) {
        // A listener removed and added again during the delivery stays marked and waits for the
        // next message.
        if (!removed.contains(listener))
            listener->messageReceived(message);
    }
    // The set lives on the stack, so its address must leave m_deliveries before this call returns.
    m_deliveries.removeOne(&removed);
}

// Nothing follows the value.
void CovaMessageCenter::valueChanged(QGuiValue*)
{
}

QList<ZuNetMessage*> CovaMessageCenter::messageList(bool inbox) const
{
    if (!m_client)
        return {};
    return inbox ? m_client->receivedMessages() : m_client->sentMessages();
}

QList<ZuNetMessage*> CovaMessageCenter::selectMessages(int type, quint64 senderId, quint64 receiverId, bool inbox)
{
    QList<ZuNetMessage*> result;
    for (ZuNetMessage* message : messageList(inbox)) {
        if (message && message->m_type == type && message->m_senderId == senderId
            && message->m_receiverId == receiverId)
            result.append(message);
    }
    return result;
}

QList<ZuNetMessage*> CovaMessageCenter::chatMessages(quint64 buddyId)
{
    if (!m_client)
        return {};
    const quint64 userId = m_client->userId();
    // The two directions lie in different lists with the ids swapped: for user 5 and buddy 9, the
    // first call takes 9 to 5 from the received messages, the second 5 to 9 from the sent ones.
    QList<ZuNetMessage*> result = selectMessages(kBuddyChat, buddyId, userId, true);
    result.append(selectMessages(kBuddyChat, userId, buddyId, false));
    // The halves are merely joined so far; sorting interleaves them into one conversation.
    sortByDate(result);
    return result;
}

QList<ZuNetMessage*> CovaMessageCenter::mailboxMessages(bool inbox, const QList<int>& excludedTypes)
{
    QList<ZuNetMessage*> result;
    for (ZuNetMessage* message : messageList(inbox)) {
        if (message && !excludedTypes.contains(message->m_type) && message->m_receiverId != message->m_senderId)
            result.append(message);
    }
    sortByDate(result);
    return result;
}

QList<ZuNetMessage*> CovaMessageCenter::projectMessages(quint64 projectId)
{
    QList<ZuNetMessage*> result;
    // Sent messages are not searched, so a line the user wrote appears only if the received list
    // holds it too.
    for (ZuNetMessage* message : messageList(true)) {
        if (message && message->m_projectId == projectId && kProjectTypes.contains(message->m_type))
            result.append(message);
    }
    sortByDate(result);
    return result;
}
