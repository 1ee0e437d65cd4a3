#pragma once

#include <QDomElement>
#include <QList>

class ZuMediaProjectClient;
class ZuNetMessage;

// The client's store of received and sent messages and their caches.
class ZuNetMessages
{
public:
    explicit ZuNetMessages(ZuMediaProjectClient* client);
    virtual ~ZuNetMessages();

    // New messages of the "message" elements below a reply element; the caller owns them.
    virtual QList<ZuNetMessage*> parseMessages(const QDomElement& element);
    // Writes both lists to their cache files.
    virtual void saveMessages();
    // Deletes every message of both lists.
    virtual void forgetMessages();
    // The client whose user folders hold the caches.
    ZuMediaProjectClient* client() const;

    ZuNetMessages(const ZuNetMessages&) = delete;
    ZuNetMessages& operator=(const ZuNetMessages&) = delete;

private:
    ZuMediaProjectClient* m_client = nullptr;
    QList<ZuNetMessage*> m_received;
    QList<ZuNetMessage*> m_sent;
};
