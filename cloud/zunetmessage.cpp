/*
 * Holds one message as plain values and tells status records from messages between users by the
 * type number alone.
 */
#include "cloud/zunetmessage.h"

namespace {

constexpr int kFirstStatusType = 5;
constexpr int kLastStatusType = 8;

} // namespace

ZuNetMessage::ZuNetMessage(int type, quint64 senderId, const QString& text, quint64 receiverId, quint64 projectId)
    : m_text(text)
    , m_receiverId(receiverId)
    , m_senderId(senderId)
    , m_projectId(projectId)
    , m_type(type)
{
}

QString ZuNetMessage::text() const
{
    return m_text;
}

void ZuNetMessage::setText(const QString& text)
{
    m_text = text;
}

// Both bounds count as status: types 5 and 8 give true, 4 and 9 give false.
bool ZuNetMessage::isStatus() const
{
    return m_type >= kFirstStatusType && m_type <= kLastStatusType;
}
