#pragma once

#include <QModelIndex>
#include <QStyleOptionViewItem>

class QPainter;

// The view's side of a ZuItemDelegate: what is drawn for each cell.
class IZuItemDelegateClient
{
public:
    virtual ~IZuItemDelegateClient() = default;

    // True when the client painted the whole cell; the delegate then draws
    // nothing.
    virtual bool paintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        Q_UNUSED(painter)
        Q_UNUSED(option)
        Q_UNUSED(index)
        return false;
    }
    // Extra content after the background; returns how far the text moves right.
    virtual int paintDecoration(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        Q_UNUSED(painter)
        Q_UNUSED(option)
        Q_UNUSED(index)
        return 0;
    }
    virtual bool drawsText(int row, int column)
    {
        Q_UNUSED(row)
        Q_UNUSED(column)
        return true;
    }
    virtual bool drawsBackground(int row, int column)
    {
        Q_UNUSED(row)
        Q_UNUSED(column)
        return true;
    }
    // Pixels kept free at the right end of the text.
    virtual int rightMargin(const QModelIndex& index)
    {
        Q_UNUSED(index)
        return 0;
    }
};
