#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

class IZuTableModelClient;
class ZuTableItem;
class ZuTableModelColumn;

// Column-oriented table model: a set of independent columns, each a list of
// counted items; columns may differ in length and a row is the n-th item of
// each. Appends announce themselves as a layout change; clearing releases
// the items inside a model reset, so no view keeps an index to a freed item.
class ZuTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The client may be null and is not owned.
    ZuTableModel(QObject* parent, IZuTableModelClient* client, int columnCount);
    ~ZuTableModel() override;

    // Rows. addItem takes over the caller's reference when the column exists.
    void addItem(ZuTableItem* item, int column);
    // Releases every item; the selected row stays.
    void clear();
    ZuTableItem* item(int row, int column) const;
    QList<ZuTableItem*> columnItems(int column) const;

    // The row the view has selected; -1 for none.
    ZuTableItem* selectedItem(int column) const;
    // False when the row is the stored one.
    bool setSelectedRow(int row);
    int selectedRow() const { return m_selectedRow; }

    // Header data; an unknown column is ignored.
    void setColumnTitle(int column, const QString& title);
    void setColumnSize(int column, const QSize& size);
    void setColumnColor(int column, const QColor& color);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ZuTableModelColumn* column(int column) const;

    QList<ZuTableModelColumn*> m_columns;
    IZuTableModelClient* m_client = nullptr;
    int m_selectedRow = -1;
};
