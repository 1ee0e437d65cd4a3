#pragma once

#include <QString>
#include <QtGlobal>

// One message between users of the cloud service, or a status record.
class ZuNetMessage
{
public:
    ZuNetMessage(int type, quint64 senderId, const QString& text, quint64 receiverId, quint64 projectId);

    QString text() const;
    void setText(const QString& text);
    // Types 5 to 8: online, offline, project changed, nothing.
    bool isStatus() const;

    QString m_text;
    quint64 m_id = 0;
    quint64 m_replyId = 0;
    quint64 m_receiverId = 0;
    quint64 m_senderId = 0;
    quint64 m_projectId = 0;
    qint64 m_date = 0;
    int m_type = 0;
};
