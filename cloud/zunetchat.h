#pragma once

#include <QString>
#include <QtGlobal>

// One chat room of the cloud service, as the chat list names it.
class ZuNetChat
{
public:
    ZuNetChat(const QString& name, const QString& kind, quint64 chatId, quint64 projectId, quint64 ownerId);

    QString m_name;
    QString m_kind;
    quint64 m_chatId = 0;
    quint64 m_projectId = 0;
    quint64 m_ownerId = 0;
};
