#pragma once

#include <QString>
#include <QVariant>

class ZuTreeModelItem;

// The view's side of a ZuTreeModel: further roles, per-column texts and the
// sorting.
class IZuTreeModelClient
{
public:
    virtual ~IZuTreeModelClient() = default;

    // Any role the model does not answer itself.
    virtual QVariant data(ZuTreeModelItem* item, int role, int column)
    {
        Q_UNUSED(item)
        Q_UNUSED(role)
        Q_UNUSED(column)
        return QVariant();
    }
    // True when the client wrote the column's text; false shows the item's.
    virtual bool displayText(ZuTreeModelItem* item, int column, QString& text)
    {
        Q_UNUSED(item)
        Q_UNUSED(column)
        Q_UNUSED(text)
        return false;
    }
    // Rearranges the rows (order: Qt's sort order).
    virtual void sort(int column, int order)
    {
        Q_UNUSED(column)
        Q_UNUSED(order)
    }
};
