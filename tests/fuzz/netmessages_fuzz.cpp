// The message store's readers: the "message" elements of a poll reply and
// the inbox and outbox cache documents. The first byte picks the reader.
// Whatever a cache yields must write and read back to the same messages
// (texts may differ in line ends, which XML normalises).
#include "cloud/zunetmessage.h"
#include "cloud/zunetmessages.h"

#include <QByteArray>
#include <QDomDocument>
#include <cstddef>
#include <cstdint>

namespace {

constexpr quint64 kReceiver = 42;
constexpr int kFirstReplyType = 1;
constexpr int kLastReplyType = 17;

bool sameMessage(const ZuNetMessage& a, const ZuNetMessage& b)
{
    return a.m_type == b.m_type && a.m_receiverId == b.m_receiverId
        && a.m_senderId == b.m_senderId && a.m_id == b.m_id && a.m_replyId == b.m_replyId
        && a.m_projectId == b.m_projectId && a.m_date == b.m_date;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    if (data[0] & 1) {
        QDomDocument document;
        if (!document.setContent(bytes))
            return 0;
        const QList<ZuNetMessage*> messages = ZuNetMessages::readReply(document.documentElement(), kReceiver);
        for (const ZuNetMessage* message : messages) {
            if (message->m_type < kFirstReplyType || message->m_type > kLastReplyType || message->m_receiverId != kReceiver)
                __builtin_trap();
        }
        qDeleteAll(messages);
        return 0;
    }
    QList<ZuNetMessage*> messages;
    if (!ZuNetMessages::readCache(bytes, &messages))
        return 0;
    QList<ZuNetMessage*> again;
    if (!ZuNetMessages::readCache(ZuNetMessages::cacheText(messages).toUtf8(), &again) || again.size() != messages.size())
        __builtin_trap();
    for (int i = 0; i < messages.size(); ++i) {
        if (messages.at(i)->m_type == 0 || !sameMessage(*messages.at(i), *again.at(i)))
            __builtin_trap();
    }
    qDeleteAll(messages);
    qDeleteAll(again);
    return 0;
}
