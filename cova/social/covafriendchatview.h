#pragma once

#include "cova/social/covamessagesbaseview.h"

class ZuMediaProject;
class ZuModelItem;

// The chat with one friend: the chat lines between the user and the friend,
// both ways. The friend is kept by user id, so the row that named it may go.
class CovaFriendChatView : public CovaMessagesBaseView
{
    Q_OBJECT

public:
    // Client and centre are not owned.
    CovaFriendChatView(QWidget* parent, ZuMediaProjectClient* client, CovaMessageCenter* messageCenter, int width,
                       int height);

    // Chats with the user whose id the friends-list or message-list row
    // holds, rebuilding for another user; a null row keeps the previous
    // friend.
    void setFriend(ZuModelItem* row);
    // The friend's user id; 0 before any friend was set.
    quint64 friendId() const { return m_friendId; }

    // A chat line to the friend; null without a friend, a client, or for a
    // friend id of 0 or the user's own.
    ZuNetMessage* createMessage(const QString& text) override;
    // The chat lines with the friend; empty for a friend id of 0 or the
    // user's own.
    QList<ZuNetMessage*> messages() override;
    // Chat lines from or to the friend.
    bool concerns(const ZuNetMessage* message) const override;

public slots:
    // A loaded project rebuilds the bubbles.
    void mediaProjectLoaded(ZuMediaProject* project);

private:
    bool hasFriend() const;

    quint64 m_friendId = 0;
};
