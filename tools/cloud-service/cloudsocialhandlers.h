#pragma once

#include "cloudrequest.h"

#include <QByteArray>
#include <QHash>

class CloudStore;

// Handlers of the social requests: buddy list, project members, user search
// and look-up, peer address, friendship requests and their end, chats and
// messages. They also wrap log-in and log-out to tell a user's buddies that
// the user came online or went offline.
class CloudSocialHandlers
{
public:
    explicit CloudSocialHandlers(CloudStore& store);

    // Adds the handlers by request code; the log-in and log-out handlers
    // already there are wrapped.
    void install(QHash<int, CloudHandler>& handlers);

private:
    CloudOutcome buddies(const CloudRequest& request);
    CloudOutcome projectMembers(const CloudRequest& request);
    CloudOutcome searchUsers(const CloudRequest& request);
    CloudOutcome peerAddress(const CloudRequest& request);
    CloudOutcome connectBuddy(const CloudRequest& request);
    CloudOutcome removeBuddy(const CloudRequest& request);
    CloudOutcome userById(const CloudRequest& request);
    CloudOutcome userByName(const CloudRequest& request);
    CloudOutcome chats(const CloudRequest& request);
    CloudOutcome createChat(const CloudRequest& request);
    CloudOutcome chatLine(const CloudRequest& request);
    CloudOutcome chatEntries(const CloudRequest& request);
    CloudOutcome sendMessage(const CloudRequest& request);

    // A "buddy" element of the other user as the user sees them.
    QByteArray buddyElement(qint64 userId, qint64 otherId, bool withInitiator);
    CloudOutcome userInfo(const CloudRequest& request, qint64 id);
    // Queues a message from the sender to each user who is friends with them.
    void tellFriends(qint64 senderId, int type);
    void queue(qint64 senderId, qint64 receiverId, int type, const QString& text);
    bool chatVisible(qint64 chatId, qint64 userId);

    CloudStore& m_store;
};
