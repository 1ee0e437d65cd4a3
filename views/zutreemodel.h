#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>

class IZuTreeModelClient;
class ZuTreeModelItem;
class ZuTreeRootModelItem;

// Tree model over ZuTreeModelItems below an invisible root that also holds
// the column definitions. Every index's internal pointer is its row's item.
// Appends announce themselves as a layout change; whatever releases items
// or takes rows away does so inside a model reset or a row removal, and a
// sort moves the views' persistent indexes along with their items.
class ZuTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Makes a root with default columns "1", "2", ...; the client may be
    // null and is not owned.
    ZuTreeModel(QObject* parent, IZuTreeModelClient* client, int columnCount);
    // Releases the root and so the whole tree.
    ~ZuTreeModel() override;

    // Releases the current root and takes over the caller's reference.
    void setRootItem(ZuTreeRootModelItem* root);
    ZuTreeRootModelItem* rootItem() const { return m_root; }

    // Top-level rows.
    void addItem(ZuTreeModelItem* item);
    // Takes the item out without releasing it; with notify as a row removal.
    void removeItem(ZuTreeModelItem* item, bool notify);
    QList<ZuTreeModelItem*> items() const;
    ZuTreeModelItem* findItem(const QString& name, qint64 id) const;
    int itemRow(ZuTreeModelItem* item) const;
    // Releases every row inside a model reset.
    void clear();
    // For a caller that changes the tree in between.
    void beginReset();
    void endReset();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The client reorders the rows; the column keeps the order as its state.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    static ZuTreeModelItem* itemOf(const QModelIndex& index);
    QModelIndex indexOf(ZuTreeModelItem* item, int row, int column) const;
    bool signalsHeld() const { return m_signalsHeld > 0; }

    ZuTreeRootModelItem* m_root = nullptr;
    IZuTreeModelClient* m_client = nullptr;
    int m_columnCount = 0;
    // While the client sorts, the model's own signals wait for the one
    // layout change around it.
    int m_signalsHeld = 0;
};
