#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class IZuItemDelegateClient;

// Paints the cells of the generic list and tree views in place of Qt's
// styled painting: background or selection fill, the client's decoration,
// then the display text shortened to the space left. Without a client it
// paints nothing.
class ZuItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The client may be null and is not owned.
    ZuItemDelegate(QObject* parent, IZuItemDelegateClient* client);

    // The fill of selected cells.
    void setSelectionColor(const QColor& color) { m_selectionColor = color; }
    const QColor& selectionColor() const { return m_selectionColor; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // An item's own size hint where it has one.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor m_selectionColor;
    IZuItemDelegateClient* m_client = nullptr;
};
