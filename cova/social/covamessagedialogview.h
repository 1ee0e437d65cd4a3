#pragma once

#include "cova/shell/covadialogview.h"

// The "send a message" dialog of the collaboration views: what it will
// send (type, sender, receiver, project). It sends nothing yet.
class CovaMessageDialogView : public CovaDialogView
{
    Q_OBJECT

public:
    CovaMessageDialogView(const QString& title, QWidget* parent, ZuMediaProjectClient* client);

    // Store the value; nothing else happens.
    void setMessageType(int type) { m_messageType = type; }
    void setSenderId(quint64 id) { m_senderId = id; }
    void setReceiverId(quint64 id) { m_receiverId = id; }
    void setProjectId(quint64 id) { m_projectId = id; }

    int messageType() const { return m_messageType; }
    quint64 senderId() const { return m_senderId; }
    quint64 receiverId() const { return m_receiverId; }
    quint64 projectId() const { return m_projectId; }

    void actionTriggered() override;

private:
    int m_messageType = 0;
    quint64 m_senderId = 0;
    quint64 m_receiverId = 0;
    quint64 m_projectId = 0;
};
