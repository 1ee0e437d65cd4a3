#pragma once

#include "cova/shell/covadialogview.h"

class QTextEdit;

// The "send a message" dialog of the collaboration views: a notice of a
// type between two users, about a project or none, with an optional text.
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
    QTextEdit* textField() const { return m_textField; }

    // Hands the message to the client, emits messageSent and hides; nothing
    // without a client or a type.
    void actionTriggered() override;

signals:
    // After the client had the message, whatever came of it.
    void messageSent();

private:
    int m_messageType = 0;
    quint64 m_senderId = 0;
    quint64 m_receiverId = 0;
    quint64 m_projectId = 0;
    QTextEdit* m_textField = nullptr;
};
