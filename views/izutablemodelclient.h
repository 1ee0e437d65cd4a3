#pragma once

#include <QVariant>

class ZuTableItem;

// The view's side of a ZuTableModel: the roles the model does not answer.
class IZuTableModelClient
{
public:
    virtual ~IZuTableModelClient() = default;

    // Any role of a cell the model leaves to its view.
    virtual QVariant data(ZuTableItem* item, int role)
    {
        Q_UNUSED(item)
        Q_UNUSED(role)
        return QVariant();
    }
};
