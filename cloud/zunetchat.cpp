/*
 * Builds a chat room record by copying each constructor argument into its field.
 */
#include "cloud/zunetchat.h"

ZuNetChat::ZuNetChat(const QString& name, const QString& kind, quint64 chatId, quint64 projectId, quint64 ownerId)
    : m_name(name)
    , m_kind(kind)
    , m_chatId(chatId)
    , m_projectId(projectId)
    , m_ownerId(ownerId)
{
}
