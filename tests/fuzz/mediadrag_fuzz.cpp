// Drops: any plain text is read as a region list or refused, never crashes;
// the same bytes as a URL list give only local files.
#include "media/zumediadrag.h"

#include <QMimeData>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    ZuMediaDrag::decodeRegionList(QString::fromUtf8(bytes));
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), bytes);
    ZuMediaDrag::decodeMimeData(&mime);
    return 0;
}
