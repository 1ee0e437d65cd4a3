#pragma once

#include <QString>
#include <QtGlobal>

// One dropped media item: a file, or a region of it in sample frames.
struct ZuMediaDragItem
{
    // Start and end of an item that stands for the whole file.
    static constexpr qint64 kWholeFile = -1;

    QString fileName;
    qint64 start = kWholeFile;
    qint64 end = kWholeFile;

    bool operator==(const ZuMediaDragItem& other) const
    {
        return fileName == other.fileName && start == other.start && end == other.end;
    }
};
