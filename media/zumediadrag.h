#pragma once

#include "framework/zuobject.h"
#include "media/zumediadragitem.h"

#include <QList>
#include <QString>

class QDropEvent;
class QMimeData;

// Turns the data of a drop into media items: local audio files from a URL
// list, and regions from a region list ("mox-xml") carried as plain text.
class ZuMediaDrag : public ZuObject
{
public:
    explicit ZuMediaDrag(ZuObject* owner = nullptr);

    // Whether the drop offers plain text or a URL list.
    bool canDecode(const QDropEvent* event) const;
    // The items of every format the drop offers, in the order it lists them.
    QList<ZuMediaDragItem> decode(const QDropEvent* event) const;

    // The same for drag data alone.
    static QList<ZuMediaDragItem> decodeMimeData(const QMimeData* data);
    // The regions of a region list; nothing for other text.
    static QList<ZuMediaDragItem> decodeRegionList(const QString& text);
};
