#pragma once

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

class ZuTableItem;

// One column of a ZuTableModel: its rows top to bottom, each held by one
// reference, and its header data.
class ZuTableModelColumn
{
public:
    ZuTableModelColumn() = default;
    virtual ~ZuTableModelColumn();

    ZuTableModelColumn(const ZuTableModelColumn&) = delete;
    ZuTableModelColumn& operator=(const ZuTableModelColumn&) = delete;

    // Releases every item once and leaves the column empty.
    void clear();

    QList<ZuTableItem*> m_items;
    QString m_title;
    QSize m_sizeHint{-1, -1};
    QColor m_color{255, 0, 0, 255};
};
