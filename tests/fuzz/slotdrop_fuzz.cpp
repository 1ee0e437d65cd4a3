// Slot drops: any "x-slot" data is parsed into the incoming document or
// refused, never crashes.
#include "framework/qguivalue.h"

#include <QMimeData>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QGuiValue value(1);
    QMimeData mime;
    mime.setData(QString::fromLatin1(QGuiValue::kSlotMimeType),
                 QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    if (value.dropSlotData(&mime)) {
        QGuiValue source(2);
        source.outgoingDocument() = value.incomingDocument();
        delete source.startSlotDrag();
    }
    return 0;
}
