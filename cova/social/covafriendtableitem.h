#pragma once

#include "cova/shell/covametadata.h"
#include "cova/social/covabuddytableitem.h"

#include <QString>
#include <QtGlobal>

class ZuMediaProjectClient;
class ZuNetMessage;
class ZuTableModel;

// A row of the friends list and of the inbox and outbox lists: a buddy row
// whose profile texts come from the user's metadata, with the data of one
// message and a mark for an unread chat line from that user. The row's id
// is the other user's id.
class CovaFriendTableItem : public CovaBuddyTableItem, public CovaMetaData
{
    Q_OBJECT

public:
    // Neither the model nor the client is owned; the client may be null.
    CovaFriendTableItem(ZuTableModel* model, ZuMediaProjectClient* client);
    ~CovaFriendTableItem() override;

    // Fills the profile texts from the metadata, fetching it first when the
    // row holds none; nothing while the client is logged out.
    void updateFromMeta();

    // Copies type, text, project id, id and date of the message; null is ignored.
    void setMessage(const ZuNetMessage* message);
    const QString& messageText() const { return m_messageText; }
    quint64 messageId() const { return m_messageId; }
    quint64 projectId() const { return m_projectId; }
    int messageType() const { return m_messageType; }
    // The message date, milliseconds since 1970.
    quint64 date() const { return m_date; }
    // The message date (milliseconds since 1970) in local time, Qt::TextDate.
    QString dateText() const;

    // The unread chat mark; setting it makes the model repaint its views.
    bool newMessage() const { return m_newMessage; }
    void setNewMessage(bool flag);

    // The client's metadata of the row's user; empty without a client.
    QString metaSource() override;

private:
    QString m_messageText;
    quint64 m_projectId = 0;
    quint64 m_messageId = 0;
    quint64 m_date = 0;
    int m_messageType = 0;
    ZuMediaProjectClient* m_client = nullptr;
    ZuTableModel* m_model = nullptr;
    bool m_newMessage = false;
};
