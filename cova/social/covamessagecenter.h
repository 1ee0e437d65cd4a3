#pragma once

#include "framework/zunode.h"
#include "framework/zuvaluecontainer.h"

#include <QList>
#include <QSet>

class ICovaMessageCenterListener;
class QGuiValue;
class ZuMediaProjectClient;
class ZuNetMessage;

// The hub through which the collaboration views learn of the client's
// messages and ask for date-ordered views of its message lists. It holds no
// messages of its own. The process object makes it once the client exists.
class CovaMessageCenter : public ZuNode, public ZuValueContainer
{
    Q_OBJECT

public:
    static constexpr int kProjectValueId = 5000;

    // The owner is the process object; the client is not owned.
    CovaMessageCenter(ZuObject* owner, ZuMediaProjectClient* client);

    ZuMediaProjectClient* client() const { return m_client; }

    // Registration, in order and without duplicates; nothing is owned.
    void addListener(ICovaMessageCenterListener* listener);
    void removeListener(ICovaMessageCenterListener* listener);

    // Queries, ascending by date (unsigned; ties in any order).
    // Chat lines between the user and the buddy, both directions.
    QList<ZuNetMessage*> chatMessages(quint64 buddyId);
    // Received or sent messages not of an excluded type and not from a user
    // to himself.
    QList<ZuNetMessage*> mailboxMessages(bool inbox, const QList<int>& excludedTypes);
    // The project's received chat lines and notices.
    QList<ZuNetMessage*> projectMessages(quint64 projectId);
    // Received or sent messages of that type, sender and receiver, in list order.
    QList<ZuNetMessage*> selectMessages(int type, quint64 senderId, quint64 receiverId, bool inbox);

signals:
    void messageWasSent();

public slots:
    // Hands the message to every listener registered when it came, except
    // those removed meanwhile.
    void messageReceived(ZuNetMessage* message);
    void valueChanged(QGuiValue* value);

private:
    QList<ZuNetMessage*> messageList(bool inbox) const;

    QList<ICovaMessageCenterListener*> m_listeners;
    ZuMediaProjectClient* m_client = nullptr;
    // Per running delivery, the listeners removed since it began.
    QList<QSet<ICovaMessageCenterListener*>*> m_deliveries;
};
