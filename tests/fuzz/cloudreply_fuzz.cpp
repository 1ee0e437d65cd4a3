// The cloud client's check of a reply body: the ladder from network state
// and bytes to the tag element, a message and the error count. The first
// byte picks the transport outcome and the tag.
#include "cloud/zucloudprotocol.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const bool networkOk = (mode & 1) != 0;
    const QString tag = (mode & 2) ? QStringLiteral("login") : QStringLiteral("getquota");
    const ZuCloudProtocol::ReplyCheck check = ZuCloudProtocol::checkReply(
        bytes, networkOk, QStringLiteral("fault"), QStringLiteral("cova"), tag, (mode & 4) != 0, (mode & 8) != 0);
    // A returned element is the tag element and holds "success" or "error".
    if (!check.element.isNull() && (check.element.tagName() != tag || (check.success.isNull() && check.error.isNull())))
        __builtin_trap();
    if (check.message.size() > 2 * ZuCloudProtocol::kMaxServerTextChars)
        __builtin_trap();
    ZuCloudProtocol::numberOf(check.success, QStringLiteral("userid"));
    return 0;
}
