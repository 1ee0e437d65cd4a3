#include "views/zutablemodelcolumn.h"

#include "views/zutableitem.h"

ZuTableModelColumn::~ZuTableModelColumn()
{
    clear();
}

void ZuTableModelColumn::clear()
{
    // A release may delete the item; walk a copy.
    const QList<ZuTableItem*> items = m_items;
    m_items.clear();
    for (ZuTableItem* item : items) {
        if (item)
            item->release();
    }
}
