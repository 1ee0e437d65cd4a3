/*
 * Constructs a table cell, a ZuModelItem under its own name.
 */
#include "views/zutableitem.h"

ZuTableItem::ZuTableItem(QObject* parent)
    : ZuModelItem(parent)
{
    setName(QStringLiteral("ZuTableItem"));
}
